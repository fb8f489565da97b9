// Printing expressions, patterns, statements and blocks: every stored token is
// emitted in source order, groups through open_group/close_group so their
// extents match the printed contents.
#include <string>

#include "syntax/print.h"

namespace zarn::syntax {

namespace {

// Turns expression, statement and pattern nodes back into tokens by a recursive walk, so the order
// of calls in an overload is the order of the output. Expr, Stmt and Pat dispatch through visit to
// the overload for the kind they hold, which pushes its own tokens and prints its children.
// Optional parts go through print_opt or print_box, which write nothing when empty, while a child
// reached with a plain `*` must be set. Separators and parentheses are not invented here: what the
// node lacks, the output lacks.
template <class T>
void print_box(const Box<T>& node, TokenStream& out) {
  if (node) print(*node, out);
}

// Shared by range expressions and range patterns. `..` pushes two tokens; a three-character form
// such as `..=` keeps its third character in `last`.
void print_limits(const RangeLimits& limits, TokenStream& out) {
  out.push(limits.dot1);
  out.push(limits.dot2);
  print_opt(limits.last, out);
}

}  // namespace

// Joins the first `len` tokens, as an operator is stored one character per token: `<<=` has len 3
// and gives "<<=". Entries from `len` on are not read.
std::string BinOp::text() const {
  std::string out;
  for (std::uint8_t i = 0; i < len; ++i) out += tokens[i].text;
  return out;
}

// --- Expressions -------------------------------------------------------------

void print(const Expr& node, TokenStream& out) {
  // Outer attributes come before the whole expression, whatever its kind, so the overloads for the
  // kinds must not print them again.
  print_attrs(node.attrs, out);
  visit([&](const auto& kind) { print(kind, out); }, node.kind);
}

void print(const ExprArray& node, TokenStream& out) {
  print_group(node.bracket, out, [&] { print(node.elems, out); });
}

void print(const ExprAssign& node, TokenStream& out) {
  print(*node.left, out);
  out.push(node.eq);
  print(*node.right, out);
}

// The order is fixed by the grammar: `async`, then an optional `move`, then the block.
void print(const ExprAsync& node, TokenStream& out) {
  out.push(node.async_token);
  print_opt(node.capture, out);
  print(node.block, out);
}

void print(const ExprAwait& node, TokenStream& out) {
  print(*node.base, out);
  out.push(node.dot);
  out.push(node.await_token);
}

// Writes the operands as they stand, without regard to precedence. The tree for `(a + b) * c`
// needs an ExprParen as its left operand; with a bare ExprBinary there the output would be `a + b
// * c`, which parses differently.
void print(const ExprBinary& node, TokenStream& out) {
  print(*node.left, out);
  for (std::uint8_t i = 0; i < node.op.len; ++i) out.push(node.op.tokens[i]);
  print(*node.right, out);
}

void print(const ExprBlock& node, TokenStream& out) {
  print_opt(node.label, out);
  print(node.block, out);
}

void print(const ExprBreak& node, TokenStream& out) {
  out.push(node.break_token);
  print_opt(node.label, out);
  print_box(node.expr, out);
}

void print(const ExprCall& node, TokenStream& out) {
  print(*node.func, out);
  print_group(node.paren, out, [&] { print(node.args, out); });
}

void print(const ExprCast& node, TokenStream& out) {
  print(*node.expr, out);
  out.push(node.as_token);
  print(*node.ty, out);
}

// Modifiers come out in grammar order, as in `for<'a> const static async move |x| body`. The two
// bars are plain tokens, not a group, so `||` is or1 and or2 with an empty input list between
// them. The output prints nothing when the closure has no `->`.
void print(const ExprClosure& node, TokenStream& out) {
  print_box(node.lifetimes, out);
  print_opt(node.constness, out);
  print_opt(node.movability, out);
  print_opt(node.asyncness, out);
  print_opt(node.capture, out);
  out.push(node.or1);
  print(node.inputs, out);
  out.push(node.or2);
  print(node.output, out);
  print(*node.body, out);
}

void print(const ExprConst& node, TokenStream& out) {
  out.push(node.const_token);
  print(node.block, out);
}

void print(const ExprContinue& node, TokenStream& out) {
  out.push(node.continue_token);
  print_opt(node.label, out);
}

void print(const ExprField& node, TokenStream& out) {
  print(*node.base, out);
  out.push(node.dot);
  out.push(node.member);
}

void print(const ExprForLoop& node, TokenStream& out) {
  print_opt(node.label, out);
  out.push(node.for_token);
  print(*node.pat, out);
  out.push(node.in_token);
  print(*node.expr, out);
  print(node.body, out);
}

// The group must be written again even when its delimiters are invisible: if a macro passes `1 +
// 2` as `$e`, then `$e * 2` keeps its meaning because the group holds the sum together.
void print(const ExprGroup& node, TokenStream& out) {
  print_group(node.group, out, [&] { print(*node.expr, out); });
}

void print(const ExprIf& node, TokenStream& out) {
  out.push(node.if_token);
  print(*node.cond, out);
  print(node.then_branch, out);
  // The token and the branch are tested separately, so a node must have both or neither; one alone
  // would print a broken `else`.
  print_opt(node.else_token, out);
  print_box(node.else_branch, out);
}

void print(const ExprIndex& node, TokenStream& out) {
  print(*node.expr, out);
  print_group(node.bracket, out, [&] { print(*node.index, out); });
}

void print(const ExprInfer& node, TokenStream& out) {
  out.push(node.underscore);
}

void print(const ExprLet& node, TokenStream& out) {
  out.push(node.let_token);
  print(*node.pat, out);
  out.push(node.eq);
  print(*node.expr, out);
}

void print(const ExprLit& node, TokenStream& out) { out.push(node.lit); }

void print(const ExprLoop& node, TokenStream& out) {
  print_opt(node.label, out);
  out.push(node.loop_token);
  print(node.body, out);
}

void print(const ExprMacro& node, TokenStream& out) { print(node.mac, out); }

// The guard's `if` and its condition are separate fields that must be set together. The comma
// belongs to the arm and is optional, because an arm with a block body may omit it: `A => {} B =>
// 1,`.
void print(const Arm& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  print(*node.pat, out);
  print_opt(node.if_token, out);
  print_box(node.guard, out);
  print(node.fat_arrow, out);
  print(*node.body, out);
  print_opt(node.comma, out);
}

void print(const ExprMatch& node, TokenStream& out) {
  out.push(node.match_token);
  print(*node.expr, out);
  print_group(node.brace, out, [&] {
    // Inner attributes (`#![...]`) stand inside the braces ahead of the first arm, so they are
    // printed here and not before `match`.
    print_attrs(node.attrs, out);
    for (const Arm& arm : node.arms) print(arm, out);
  });
}

// The receiver is printed first, so a chain `a.b().c()` recurses down to `a` and emits its links
// from left to right. The turbofish brings its own leading `::`, as in `x.collect::<T>()`.
void print(const ExprMethodCall& node, TokenStream& out) {
  print(*node.receiver, out);
  out.push(node.dot);
  out.push(node.method);
  print_box(node.turbofish, out);
  print_group(node.paren, out, [&] { print(node.args, out); });
}

void print(const ExprParen& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(*node.expr, out); });
}

void print(const ExprPath& node, TokenStream& out) {
  print_qpath(node.qself, node.path, out);
}

// Either bound may be empty: `..` prints the limits alone, `a..` the start and limits, `..=b` the
// limits and end.
void print(const ExprRange& node, TokenStream& out) {
  print_box(node.start, out);
  print_limits(node.limits, out);
  print_box(node.end, out);
}

void print(const ExprRawAddr& node, TokenStream& out) {
  out.push(node.and_token);
  // `raw` and the mutability are pushed without a test, since `&raw` needs `const` or `mut` after
  // it. In ExprReference a missing `mut` is a valid form, hence the optional there.
  out.push(node.raw);
  out.push(node.mutability);
  print(*node.expr, out);
}

void print(const ExprReference& node, TokenStream& out) {
  out.push(node.and_token);
  print_opt(node.mut_token, out);
  print(*node.expr, out);
}

void print(const ExprRepeat& node, TokenStream& out) {
  print_group(node.bracket, out, [&] {
    print(*node.expr, out);
    // The `;` is what tells `[x; n]` from an array list, and it has to go inside the bracket group
    // between the two expressions.
    out.push(node.semi);
    print(*node.len, out);
  });
}

void print(const ExprReturn& node, TokenStream& out) {
  out.push(node.return_token);
  print_box(node.expr, out);
}

// In the shorthand `S { x }` both colon and expr must be empty; a stored expr would print the name
// a second time.
void print(const FieldValue& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  out.push(node.member);
  print_opt(node.colon, out);
  print_box(node.expr, out);
}

void print(const ExprStruct& node, TokenStream& out) {
  print_qpath(node.qself, node.path, out);
  print_group(node.brace, out, [&] {
    // In `S { a: 1, ..base }` the comma before `..` is the trailing separator of `fields`: one
    // item and one separator. Nothing here adds it.
    print(node.fields, out);
    print_opt(node.dot2, out);
    print_box(node.rest, out);
  });
}

void print(const ExprTry& node, TokenStream& out) {
  print(*node.expr, out);
  out.push(node.question);
}

// The trailing comma in `elems` matters for a single element: `(a,)` has one item and one
// separator, and without the separator it would read as the parenthesised `(a)`.
void print(const ExprTuple& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(node.elems, out); });
}

void print(const ExprUnary& node, TokenStream& out) {
  out.push(node.op);
  print(*node.expr, out);
}

void print(const ExprUnsafe& node, TokenStream& out) {
  out.push(node.unsafe_token);
  print(node.block, out);
}

void print(const ExprWhile& node, TokenStream& out) {
  print_opt(node.label, out);
  out.push(node.while_token);
  print(*node.cond, out);
  print(node.body, out);
}

// --- Blocks and statements -------------------------------------------------------

void print(const Label& node, TokenStream& out) {
  print(node.name, out);
  out.push(node.colon);
}

void print(const Block& node, TokenStream& out) {
  print_group(node.brace, out, [&] {
    // Inner attributes open the block, so they follow the `{` and precede the first statement.
    print_attrs(node.attrs, out);
    for (const Stmt& stmt : node.stmts) print(stmt, out);
  });
}

void print(const Stmt& node, TokenStream& out) {
  visit([&](const auto& kind) { print(kind, out); }, node.kind);
}

void print(const LocalInit& node, TokenStream& out) {
  out.push(node.eq);
  print(*node.expr, out);
  // For `let P = e else { ... };` the `else` token and the diverging branch must both be set; for
  // a plain initialiser both are empty.
  print_opt(node.else_token, out);
  print_box(node.diverge, out);
}

// Covers `let x;`, `let x: T;` and `let x: T = e;`: the type needs its colon set with it, and the
// `=` comes from the initialiser. The closing `;` is required in every form.
void print(const Local& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  out.push(node.let_token);
  print(*node.pat, out);
  print_opt(node.colon, out);
  print_box(node.ty, out);
  print_opt(node.init, out);
  out.push(node.semi);
}

void print(const StmtItem& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  // The item is kept as raw tokens rather than as a tree. They must not include the attributes,
  // which have just been printed.
  out.append(node.tokens);
}

void print(const StmtExpr& node, TokenStream& out) {
  print(node.expr, out);
  // The optional `;` changes meaning: `x` at the end of a block is its value, while `x;` discards
  // it.
  print_opt(node.semi, out);
}

// A stray `;` is a statement of its own, so that it survives printing.
void print(const StmtEmpty& node, TokenStream& out) { out.push(node.semi); }

// --- Patterns -------------------------------------------------------------------

void print(const Pat& node, TokenStream& out) {
  visit([&](const auto& kind) { print(kind, out); }, node.kind);
}

// Follows the order of `ref mut x @ sub`; the `@` and the subpattern must be set together.
void print(const PatIdent& node, TokenStream& out) {
  print_opt(node.by_ref, out);
  print_opt(node.mutability, out);
  out.push(node.ident);
  print_opt(node.at, out);
  print_box(node.subpat, out);
}

// A negative literal is two tokens, so the `-` of `-1` is held apart from the literal.
void print(const PatLit& node, TokenStream& out) {
  print_opt(node.minus, out);
  out.push(node.lit);
}

void print(const PatMacro& node, TokenStream& out) { print(node.mac, out); }

// A leading `|` is kept apart from the cases, because the list holds separators after items, not
// before the first: `| A | B` has two items and one separator.
void print(const PatOr& node, TokenStream& out) {
  print_opt(node.leading_vert, out);
  print(node.cases, out);
}

void print(const PatParen& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(*node.pat, out); });
}

void print(const PatPath& node, TokenStream& out) {
  print_qpath(node.qself, node.path, out);
}

void print(const PatRange& node, TokenStream& out) {
  print_box(node.start, out);
  print_limits(node.limits, out);
  print_box(node.end, out);
}

void print(const PatReference& node, TokenStream& out) {
  out.push(node.and_token);
  print_opt(node.mutability, out);
  print(*node.pat, out);
}

void print(const PatRest& node, TokenStream& out) { print(node.dot2, out); }

void print(const PatSlice& node, TokenStream& out) {
  print_group(node.bracket, out, [&] { print(node.elems, out); });
}

// Unlike FieldValue, the shorthand leaves `member` and `colon` empty and keeps the binding in the
// pattern, which is required: `S { ref x }` prints all of `ref x` from `pat`, while `S { a: x }`
// sets all three.
void print(const FieldPat& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  print_opt(node.member, out);
  print_opt(node.colon, out);
  print(*node.pat, out);
}

void print(const PatStruct& node, TokenStream& out) {
  print_qpath(node.qself, node.path, out);
  print_group(node.brace, out, [&] {
    print(node.fields, out);
    // The `..` comes after the fields, and the comma before it is their trailing separator.
    print_opt(node.rest, out);
  });
}

void print(const PatTuple& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(node.elems, out); });
}

void print(const PatTupleStruct& node, TokenStream& out) {
  print_qpath(node.qself, node.path, out);
  print_group(node.paren, out, [&] { print(node.elems, out); });
}

void print(const PatType& node, TokenStream& out) {
  print(*node.pat, out);
  out.push(node.colon);
  print(*node.ty, out);
}

void print(const PatWild& node, TokenStream& out) { out.push(node.underscore); }

}  // namespace zarn::syntax
