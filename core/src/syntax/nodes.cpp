// The out-of-line special members of the nodes that wrap a variant of
// alternatives (see ZARN_NODE_DECLARE), for types, bounds and generics.
#include "syntax/syntax.h"

namespace zarn::syntax {

ZARN_NODE_DEFINE(PathArguments);
bool PathArguments::operator==(const PathArguments& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(TypeParamBound);
bool TypeParamBound::operator==(const TypeParamBound& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(GenericArgument);
bool GenericArgument::operator==(const GenericArgument& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(GenericParam);
bool GenericParam::operator==(const GenericParam& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(WherePredicate);
bool WherePredicate::operator==(const WherePredicate& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(Fields);
bool Fields::operator==(const Fields& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(Data);
bool Data::operator==(const Data& other) const {
  return kind == other.kind;
}

}  // namespace zarn::syntax
