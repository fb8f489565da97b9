// Deep equality of the nodes that wrap a variant (the other nodes' == is
// defaulted inline and instantiated only where used). Only the tests
// compare whole trees, so build.rs does not compile this file (see the
// [tools] section of sources.txt).
#include "syntax/syntax.h"

namespace zarn::syntax {

bool PathArguments::operator==(const PathArguments& other) const {
  return kind == other.kind;
}

bool TypeParamBound::operator==(const TypeParamBound& other) const {
  return kind == other.kind;
}

bool GenericArgument::operator==(const GenericArgument& other) const {
  return kind == other.kind;
}

bool GenericParam::operator==(const GenericParam& other) const {
  return kind == other.kind;
}

bool WherePredicate::operator==(const WherePredicate& other) const {
  return kind == other.kind;
}

bool Fields::operator==(const Fields& other) const {
  return kind == other.kind;
}

bool Data::operator==(const Data& other) const {
  return kind == other.kind;
}

bool Expr::operator==(const Expr& other) const {
  return attrs == other.attrs && kind == other.kind;
}

bool Pat::operator==(const Pat& other) const {
  return kind == other.kind;
}

bool Stmt::operator==(const Stmt& other) const {
  return kind == other.kind;
}

bool Type::operator==(const Type& other) const {
  return kind == other.kind;
}

}  // namespace zarn::syntax
