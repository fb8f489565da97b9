// The out-of-line special members of the nodes that wrap a variant of
// alternatives (see ZARN_NODE_DECLARE), for types, bounds and generics.
#include <stdexcept>

#include "syntax/syntax.h"

namespace zarn::syntax {

void one_of_detail::bad_access() {
  throw std::logic_error("syntax tree: get<T> on a node of another kind");
}

ZARN_NODE_DEFINE(PathArguments);
ZARN_NODE_DEFINE(TypeParamBound);
ZARN_NODE_DEFINE(GenericArgument);
ZARN_NODE_DEFINE(GenericParam);
ZARN_NODE_DEFINE(WherePredicate);
ZARN_NODE_DEFINE(Fields);
ZARN_NODE_DEFINE(Data);

}  // namespace zarn::syntax
