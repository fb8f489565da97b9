// The out-of-line special members of Expr, Pat and Stmt (see
// ZARN_NODE_DECLARE).
#include "syntax/syntax.h"

namespace zarn::syntax {

ZARN_NODE_DEFINE(Expr);
bool Expr::operator==(const Expr& other) const {
  return attrs == other.attrs && kind == other.kind;
}
ZARN_NODE_DEFINE(Pat);
bool Pat::operator==(const Pat& other) const {
  return kind == other.kind;
}
ZARN_NODE_DEFINE(Stmt);
bool Stmt::operator==(const Stmt& other) const {
  return kind == other.kind;
}

}  // namespace zarn::syntax
