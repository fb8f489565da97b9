// The out-of-line special members of Pat and Stmt (see ZARN_NODE_DECLARE).
#include "syntax/syntax.h"

namespace zarn::syntax {

ZARN_NODE_DEFINE(Pat);
ZARN_NODE_DEFINE(Stmt);

}  // namespace zarn::syntax
