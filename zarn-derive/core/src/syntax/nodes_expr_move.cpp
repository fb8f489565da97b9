// The out-of-line moves of Expr (see nodes_expr.cpp).
#include "syntax/syntax.h"

namespace zarn::syntax {

Expr::Expr(Expr&&) noexcept = default;
Expr& Expr::operator=(Expr&&) noexcept = default;

}  // namespace zarn::syntax
