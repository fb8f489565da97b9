// The out-of-line special members of Type (see ZARN_NODE_DECLARE).
#include "syntax/syntax.h"

namespace zarn::syntax {

ZARN_NODE_DEFINE(Type);

}  // namespace zarn::syntax
