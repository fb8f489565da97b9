// Helpers shared by the parse files of expressions, patterns and statements;
// not part of the facility's interface.
#ifndef ZARN_SYNTAX_PARSE_EXPR_INTERNAL_H_
#define ZARN_SYNTAX_PARSE_EXPR_INTERNAL_H_

#include <memory>
#include <vector>

#include "syntax/expr.h"

namespace zarn::syntax::internal {

// Whether `path {` at this position is a struct literal. It is not in the
// head of `if`, `while`, `match` and `for`, where `{` opens the body. Every
// group starts afresh with Yes.
enum class AllowStruct { No, Yes };

// Holds one nesting level per node that a loop wraps around the tree built so
// far (`a.b.c`, `a + b + c`): those trees grow deeper without the parser
// recursing, and the nesting bound must still cover them.
class DepthStack {
 public:
  explicit DepthStack(Parser& p) : p_(p) {}
  // Enters one more level; false (with the error recorded) past the bound.
  bool push() {
    levels_.push_back(std::make_unique<Parser::DepthGuard>(p_));
    return !p_.failed();
  }

 private:
  Parser& p_;
  std::vector<std::unique_ptr<Parser::DepthGuard>> levels_;
};

// parse_expr.cpp
Expr parse_expr_ctx(Parser& p, AllowStruct allow);
// An operand: outer attributes, prefix operators, an atom and its postfix
// operators.
Expr parse_unary(Parser& p, AllowStruct allow);
// Everything after an operand that has been parsed: binary operators, casts,
// ranges and assignment.
Expr parse_expr_after_operand(Parser& p, Expr lhs, AllowStruct allow);
// The scrutinee of `let pat = expr` in a condition: binds tighter than `&&`.
Expr parse_let_scrutinee(Parser& p, AllowStruct allow);
// Whether the next token can start an expression (for optional operands of
// `break`, `return` and ranges).
bool can_begin_expr(const Parser& p, AllowStruct allow);

// parse_expr_atom.cpp
// The control-flow atoms (parse_expr_control.cpp): an optional `'label:`,
// `if` (at the keyword), `match`, a closure (peek_closure says whether one
// starts here) and what follows a label: a loop or a block.
std::optional<Label> parse_opt_label(Parser& p);
Expr parse_if(Parser& p);
ExprMatch parse_match(Parser& p);
ExprClosure parse_closure(Parser& p, AllowStruct allow);
bool peek_closure(const Parser& p);
Expr parse_labeled(Parser& p, std::optional<Label> label);

Expr parse_atom(Parser& p, AllowStruct allow);
Expr parse_postfix(Parser& p, Expr base);
// Block-like expressions end an expression statement or a match arm without
// `;` or `,`: blocks, `if`, `match`, loops, `unsafe`/`const` blocks and
// brace-delimited macro invocations.
bool is_block_like(const Expr& e);

// parse_stmt.cpp
// An expression in statement position: a block-like expression ends it
// unless `.` or `?` follows. `block_like` tells whether it ended that way.
Expr parse_expr_early(Parser& p, bool& block_like);

// parse_pat.cpp
// A pattern without top-level `|` (closure parameters, reference and
// struct-field shorthand patterns).
Pat parse_pat_no_top_alt(Parser& p);
// `..` or `..=` at the parser's position (which must hold one).
RangeLimits parse_range_limits(Parser& p);
bool peek_range_limits(const Parser& p);

}  // namespace zarn::syntax::internal

#endif  // ZARN_SYNTAX_PARSE_EXPR_INTERNAL_H_
