// The out-of-line construction, copy and destruction of Expr (see
// ZARN_NODE_DECLARE). Its moves are in nodes_expr_move.cpp and Pat's and
// Stmt's members in nodes_pat.cpp: together they were the slowest file of
// the library to compile, apart they compile in parallel.
#include "syntax/syntax.h"

namespace zarn::syntax {

Expr::Expr() = default;
Expr::Expr(const Expr&) = default;
Expr::~Expr() = default;

}  // namespace zarn::syntax
