// Productions shared by the parse files of expressions, patterns and
// statements; not part of the facility's interface. An expression is one Expr
// node (syntax/expr_form.def lists its forms); a function that continues an
// expression already parsed takes the index of its node, and leaves the
// whole expression's node at that index (wrapping it when an operator
// follows).
#ifndef ZARN_SYNTAX_PARSE_EXPR_INTERNAL_H_
#define ZARN_SYNTAX_PARSE_EXPR_INTERNAL_H_

#include "syntax/expr_form.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax::internal {

// Whether `path {` at this position is a struct literal. It is not in the
// head of `if`, `while`, `match` and `for`, where `{` opens the body. Every
// group starts afresh with Yes.
enum class AllowStruct { No, Yes };

inline void set_form(Parser& p, NodeId n, ExprForm form) {
  p.tree().set_aux(n, static_cast<std::uint16_t>(form));
}

// parse_expr.cpp
void parse_expr_ctx(Parser& p, AllowStruct allow);
// An operand: outer attributes, prefix operators, an atom and its postfix
// operators.
void parse_unary(Parser& p, AllowStruct allow);
// Everything after the operand at `lhs`: binary operators, casts, ranges and
// assignment.
void parse_expr_after_operand(Parser& p, NodeId lhs, AllowStruct allow);
// The scrutinee of `let pat = expr` in a condition: binds tighter than `&&`.
void parse_let_scrutinee(Parser& p, AllowStruct allow);
// Whether the next token can start an expression (for optional operands of
// `break`, `return` and ranges).
bool can_begin_expr(const Parser& p, AllowStruct allow);

// parse_expr_atom.cpp
// Parses an atom into `n`, an Expr node opened by the caller (its outer
// attributes already parsed), and closes it. Returns whether the atom is
// block-like: a block-like expression ends an expression statement or a
// match arm without `;` or `,`. Blocks (but not `async` ones), `if`,
// `match`, loops and brace-delimited macro invocations are.
bool parse_atom(Parser& p, NodeId n, AllowStruct allow);
// The postfix operators after the expression at `base`.
void parse_postfix(Parser& p, NodeId base);

// parse_expr_control.cpp: the control-flow atoms, each into the open node
// `n` (closed by the caller): an optional `'label:` (a Lifetime node; false
// when none starts here), `if` (at the keyword), `match`, a closure
// (peek_closure says whether one starts here) and what follows a label: a
// loop or a block.
bool parse_opt_label(Parser& p);
void parse_if(Parser& p, NodeId n);
void parse_match(Parser& p, NodeId n);
void parse_closure(Parser& p, NodeId n, AllowStruct allow);
bool peek_closure(const Parser& p);
void parse_labeled(Parser& p, NodeId n);

// parse_stmt.cpp
// An expression in statement position: a block-like expression ends it
// unless `.` or `?` follows. Returns whether it ended that way.
bool parse_expr_early(Parser& p);

// parse_pat.cpp: one Pat node each.
// Pattern: `A | B`, `| A | B`, or one pattern without alternatives.
void parse_pat(Parser& p);
// A pattern without top-level `|` (closure parameters, reference and
// struct-field shorthand patterns).
void parse_pat_no_top_alt(Parser& p);
// `..` or `..=` at the parser's position (which must hold one).
void parse_range_limits(Parser& p);
inline bool peek_range_limits(const Parser& p) { return p.peek_puncts(".."); }

}  // namespace zarn::syntax::internal

#endif  // ZARN_SYNTAX_PARSE_EXPR_INTERNAL_H_
