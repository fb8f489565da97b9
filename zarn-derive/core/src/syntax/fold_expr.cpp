// Rewriting walks over expressions, patterns, statements and blocks: each
// child is replaced by what its hook returns, in the order the read-only walk
// visits them. Tokens are kept; macro tokens and item statements are copied
// through unchanged.
#include <utility>

#include "syntax/fold.h"

namespace zarn::syntax {

namespace {

// A null box means the optional child is absent. It is skipped without a hook call, so the child's
// own hook can neither add a missing child nor drop a present one; that takes an override on the
// parent's hook. The value is moved into the hook's parameter and the result assigned back, so the
// slot is moved-from while the hook runs.
void fold_box(Fold& f, Box<Expr>& node) {
  if (node) *node = f.fold_expr(std::move(*node));
}

void fold_box(Fold& f, Box<Pat>& node) {
  if (node) *node = f.fold_pat(std::move(*node));
}

void fold_box(Fold& f, Box<Type>& node) {
  if (node) *node = f.fold_type(std::move(*node));
}

// Items are replaced one for one: a hook cannot change the length of the list, and only `items` is
// touched, so the separators still match. An empty list makes no hook call.
void fold_exprs(Fold& f, Punctuated<Expr>& list) {
  for (Expr& e : list.items) e = f.fold_expr(std::move(e));
}

void fold_pats(Fold& f, Punctuated<Pat>& list) {
  for (Pat& pat : list.items) pat = f.fold_pat(std::move(pat));
}

// The inner call is the member hook, reached through `f`, not this helper. An unlabelled loop or
// block leaves the optional empty and calls nothing.
void fold_label(Fold& f, std::optional<Label>& label) {
  if (label) *label = f.fold_label(std::move(*label));
}

void fold_lifetime(Fold& f, std::optional<Lifetime>& lifetime) {
  if (lifetime) *lifetime = f.fold_lifetime(std::move(*lifetime));
}

// The self type comes first because it is written first: in `<T as Trait>::Name`, `T` goes through
// fold_qself before the path goes through fold_path. A plain path has no `qself`, so only
// fold_path runs.
void fold_qpath(Fold& f, std::optional<QSelf>& qself, Path& path) {
  if (qself) *qself = f.fold_qself(std::move(*qself));
  path = f.fold_path(std::move(path));
}

// Blocks are held by value here, so there is no null case and fold_block runs even for an empty
// `{}`.
void fold_block(Fold& f, Block& block) {
  block = f.fold_block(std::move(block));
}

}  // namespace

// --- Expressions -------------------------------------------------------------

Expr walk_expr(Fold& f, Expr node) {
  // Attributes common to all expression kinds are folded here, ahead of the kind's own hook. An
  // override of fold_expr that does not call walk_expr therefore skips them along with the
  // children.
  fold_attrs(f, node.attrs);
  // One overload per expression kind. Each assigns the hook's result back to the same alternative,
  // so a per-kind hook such as fold_expr_paren can change the contents but not the kind. To turn
  // `(x)` into `x`, override fold_expr, which returns a whole Expr.
  struct {
    Fold& f;
#define ZARN_EXPR_KIND(TypeName, snake_name) \
  void operator()(TypeName& n) { n = f.fold_##snake_name(std::move(n)); }
    ZARN_EXPR_KIND(ExprArray, expr_array)
    ZARN_EXPR_KIND(ExprAssign, expr_assign)
    ZARN_EXPR_KIND(ExprAsync, expr_async)
    ZARN_EXPR_KIND(ExprAwait, expr_await)
    ZARN_EXPR_KIND(ExprBinary, expr_binary)
    ZARN_EXPR_KIND(ExprBlock, expr_block)
    ZARN_EXPR_KIND(ExprBreak, expr_break)
    ZARN_EXPR_KIND(ExprCall, expr_call)
    ZARN_EXPR_KIND(ExprCast, expr_cast)
    ZARN_EXPR_KIND(ExprClosure, expr_closure)
    ZARN_EXPR_KIND(ExprConst, expr_const)
    ZARN_EXPR_KIND(ExprContinue, expr_continue)
    ZARN_EXPR_KIND(ExprField, expr_field)
    ZARN_EXPR_KIND(ExprForLoop, expr_for_loop)
    ZARN_EXPR_KIND(ExprGroup, expr_group)
    ZARN_EXPR_KIND(ExprIf, expr_if)
    ZARN_EXPR_KIND(ExprIndex, expr_index)
    ZARN_EXPR_KIND(ExprInfer, expr_infer)
    ZARN_EXPR_KIND(ExprLet, expr_let)
    ZARN_EXPR_KIND(ExprLit, expr_lit)
    ZARN_EXPR_KIND(ExprLoop, expr_loop)
    ZARN_EXPR_KIND(ExprMacro, expr_macro)
    ZARN_EXPR_KIND(ExprMatch, expr_match)
    ZARN_EXPR_KIND(ExprMethodCall, expr_method_call)
    ZARN_EXPR_KIND(ExprParen, expr_paren)
    ZARN_EXPR_KIND(ExprPath, expr_path)
    ZARN_EXPR_KIND(ExprRange, expr_range)
    ZARN_EXPR_KIND(ExprRawAddr, expr_raw_addr)
    ZARN_EXPR_KIND(ExprReference, expr_reference)
    ZARN_EXPR_KIND(ExprRepeat, expr_repeat)
    ZARN_EXPR_KIND(ExprReturn, expr_return)
    ZARN_EXPR_KIND(ExprStruct, expr_struct)
    ZARN_EXPR_KIND(ExprTry, expr_try)
    ZARN_EXPR_KIND(ExprTuple, expr_tuple)
    ZARN_EXPR_KIND(ExprUnary, expr_unary)
    ZARN_EXPR_KIND(ExprUnsafe, expr_unsafe)
    ZARN_EXPR_KIND(ExprWhile, expr_while)
#undef ZARN_EXPR_KIND
  } dispatch{f};
  visit(dispatch, node.kind);
  // The node was taken by value, so returning it moves it out; the caller stores it in the place
  // the original came from.
  return node;
}

ExprArray walk_expr_array(Fold& f, ExprArray node) {
  fold_exprs(f, node.elems);
  return node;
}

ExprAssign walk_expr_assign(Fold& f, ExprAssign node) {
  fold_box(f, node.left);
  fold_box(f, node.right);
  return node;
}

ExprAsync walk_expr_async(Fold& f, ExprAsync node) {
  fold_block(f, node.block);
  return node;
}

ExprAwait walk_expr_await(Fold& f, ExprAwait node) {
  fold_box(f, node.base);
  return node;
}

ExprBinary walk_expr_binary(Fold& f, ExprBinary node) {
  fold_box(f, node.left);
  fold_box(f, node.right);
  return node;
}

ExprBlock walk_expr_block(Fold& f, ExprBlock node) {
  fold_label(f, node.label);
  fold_block(f, node.block);
  return node;
}

// The label here is a use, held as a bare Lifetime, so it goes straight to fold_lifetime;
// fold_label sees only the labels that loops and blocks declare. Both paths end in fold_lifetime
// by default, so renaming there keeps `'a: loop` and `break 'a` in step. A `break` without a value
// has a null `expr`.
ExprBreak walk_expr_break(Fold& f, ExprBreak node) {
  fold_lifetime(f, node.label);
  fold_box(f, node.expr);
  return node;
}

ExprCall walk_expr_call(Fold& f, ExprCall node) {
  fold_box(f, node.func);
  fold_exprs(f, node.args);
  return node;
}

ExprCast walk_expr_cast(Fold& f, ExprCast node) {
  fold_box(f, node.expr);
  fold_box(f, node.ty);
  return node;
}

// Follows `for<'a> |inputs| -> Output body`. The return type is held by value, so its hook runs
// even when no `->` was written; walk_return_type then finds a null type and does nothing.
ExprClosure walk_expr_closure(Fold& f, ExprClosure node) {
  if (node.lifetimes) {
    *node.lifetimes = f.fold_bound_lifetimes(std::move(*node.lifetimes));
  }
  fold_pats(f, node.inputs);
  node.output = f.fold_return_type(std::move(node.output));
  fold_box(f, node.body);
  return node;
}

ExprConst walk_expr_const(Fold& f, ExprConst node) {
  fold_block(f, node.block);
  return node;
}

ExprContinue walk_expr_continue(Fold& f, ExprContinue node) {
  fold_lifetime(f, node.label);
  return node;
}

// Only the base is handed to a hook. A Fold that renames fields has to override fold_expr_field,
// since the member after the dot gets no hook of its own.
ExprField walk_expr_field(Fold& f, ExprField node) {
  fold_box(f, node.base);
  return node;
}

// For `'a: for pat in expr { body }` the hooks run as label, pattern, iterated expression, body.
// An override that tracks scopes must note that the pattern's names are seen before `expr`,
// although they are not in scope there.
ExprForLoop walk_expr_for_loop(Fold& f, ExprForLoop node) {
  fold_label(f, node.label);
  fold_box(f, node.pat);
  fold_box(f, node.expr);
  fold_block(f, node.body);
  return node;
}

ExprGroup walk_expr_group(Fold& f, ExprGroup node) {
  fold_box(f, node.expr);
  return node;
}

// The else branch is an expression, not a Block, so it goes through fold_expr, and an `else if`
// chain is handled by recursion. Without an `else` the box is null and is skipped.
ExprIf walk_expr_if(Fold& f, ExprIf node) {
  fold_box(f, node.cond);
  fold_block(f, node.then_branch);
  fold_box(f, node.else_branch);
  return node;
}

ExprIndex walk_expr_index(Fold& f, ExprIndex node) {
  fold_box(f, node.expr);
  fold_box(f, node.index);
  return node;
}

ExprInfer walk_expr_infer(Fold&, ExprInfer node) { return node; }

// The pattern is written before the matched expression, as in `let Some(x) = e`, and the hooks
// keep that order.
ExprLet walk_expr_let(Fold& f, ExprLet node) {
  fold_box(f, node.pat);
  fold_box(f, node.expr);
  return node;
}

ExprLit walk_expr_lit(Fold&, ExprLit node) { return node; }

ExprLoop walk_expr_loop(Fold& f, ExprLoop node) {
  fold_label(f, node.label);
  fold_block(f, node.body);
  return node;
}

// Only the macro's path can change, through walk_macro. Expressions inside the macro's tokens
// never reach the expression hooks.
ExprMacro walk_expr_macro(Fold& f, ExprMacro node) {
  node.mac = f.fold_macro(std::move(node.mac));
  return node;
}

// A missing `if` guard is a null box, so an unguarded arm calls only the attribute, pattern and
// body hooks.
Arm walk_arm(Fold& f, Arm node) {
  fold_attrs(f, node.attrs);
  fold_box(f, node.pat);
  fold_box(f, node.guard);
  fold_box(f, node.body);
  return node;
}

// These attributes are folded after the matched expression, unlike those in walk_expr, because
// they are the ones written inside the braces, ahead of the arms.
ExprMatch walk_expr_match(Fold& f, ExprMatch node) {
  fold_box(f, node.expr);
  fold_attrs(f, node.attrs);
  for (Arm& arm : node.arms) arm = f.fold_arm(std::move(arm));
  return node;
}

// The receiver goes first, so in `a.f(x).g(y)` the hooks reach `a`, then `x`, then `y`. The method
// name is passed to no hook, and the generic arguments of `::<T>` are folded only when present.
ExprMethodCall walk_expr_method_call(Fold& f, ExprMethodCall node) {
  fold_box(f, node.receiver);
  if (node.turbofish) {
    *node.turbofish =
        f.fold_angle_bracketed_generic_arguments(std::move(*node.turbofish));
  }
  fold_exprs(f, node.args);
  return node;
}

ExprParen walk_expr_paren(Fold& f, ExprParen node) {
  fold_box(f, node.expr);
  return node;
}

ExprPath walk_expr_path(Fold& f, ExprPath node) {
  fold_qpath(f, node.qself, node.path);
  return node;
}

// Either end may be null: `a..` calls fold_expr once and `..` not at all.
ExprRange walk_expr_range(Fold& f, ExprRange node) {
  fold_box(f, node.start);
  fold_box(f, node.end);
  return node;
}

ExprRawAddr walk_expr_raw_addr(Fold& f, ExprRawAddr node) {
  fold_box(f, node.expr);
  return node;
}

ExprReference walk_expr_reference(Fold& f, ExprReference node) {
  fold_box(f, node.expr);
  return node;
}

ExprRepeat walk_expr_repeat(Fold& f, ExprRepeat node) {
  fold_box(f, node.expr);
  fold_box(f, node.len);
  return node;
}

ExprReturn walk_expr_return(Fold& f, ExprReturn node) {
  fold_box(f, node.expr);
  return node;
}

// The member name gets no hook of its own, so an override of fold_field_value is the place to
// change it.
FieldValue walk_field_value(Fold& f, FieldValue node) {
  fold_attrs(f, node.attrs);
  fold_box(f, node.expr);
  return node;
}

// The base expression of `..rest` is written last, so it is folded after the listed fields; it is
// null when there is none.
ExprStruct walk_expr_struct(Fold& f, ExprStruct node) {
  fold_qpath(f, node.qself, node.path);
  for (FieldValue& field : node.fields.items) {
    field = f.fold_field_value(std::move(field));
  }
  fold_box(f, node.rest);
  return node;
}

ExprTry walk_expr_try(Fold& f, ExprTry node) {
  fold_box(f, node.expr);
  return node;
}

ExprTuple walk_expr_tuple(Fold& f, ExprTuple node) {
  fold_exprs(f, node.elems);
  return node;
}

ExprUnary walk_expr_unary(Fold& f, ExprUnary node) {
  fold_box(f, node.expr);
  return node;
}

ExprUnsafe walk_expr_unsafe(Fold& f, ExprUnsafe node) {
  fold_block(f, node.block);
  return node;
}

ExprWhile walk_expr_while(Fold& f, ExprWhile node) {
  fold_label(f, node.label);
  fold_box(f, node.cond);
  fold_block(f, node.body);
  return node;
}

// --- Blocks and statements -------------------------------------------------------

Label walk_label(Fold& f, Label node) {
  node.name = f.fold_lifetime(std::move(node.name));
  return node;
}

// Each statement is replaced by exactly one statement. To insert or remove statements, override
// fold_block and edit `stmts` there.
Block walk_block(Fold& f, Block node) {
  fold_attrs(f, node.attrs);
  for (Stmt& stmt : node.stmts) stmt = f.fold_stmt(std::move(stmt));
  return node;
}

// As in walk_expr, each overload writes back to the same alternative, so changing a statement's
// kind takes an override of fold_stmt.
Stmt walk_stmt(Fold& f, Stmt node) {
  struct {
    Fold& f;
    void operator()(Local& n) { n = f.fold_local(std::move(n)); }
    void operator()(StmtItem& n) { n = f.fold_stmt_item(std::move(n)); }
    void operator()(StmtExpr& n) { n = f.fold_stmt_expr(std::move(n)); }
    void operator()(StmtEmpty& n) { n = f.fold_stmt_empty(std::move(n)); }
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

// `diverge` is the `else` block of `let pat = expr else { ... }`. It is folded after the
// initializer and only when present.
LocalInit walk_local_init(Fold& f, LocalInit node) {
  fold_box(f, node.expr);
  if (node.diverge) *node.diverge = f.fold_block(std::move(*node.diverge));
  return node;
}

// For `let x: T = e;` the order is attributes, `x`, `T`, then the initializer through
// fold_local_init. A missing type or initializer is skipped.
Local walk_local(Fold& f, Local node) {
  fold_attrs(f, node.attrs);
  fold_box(f, node.pat);
  fold_box(f, node.ty);
  if (node.init) *node.init = f.fold_local_init(std::move(*node.init));
  return node;
}

// Item statements are copied through: see walk_stmt_item in visit_expr.cpp.
StmtItem walk_stmt_item(Fold&, StmtItem node) { return node; }

// The expression is held by value, so fold_expr runs unconditionally here, without the null test
// that fold_box makes.
StmtExpr walk_stmt_expr(Fold& f, StmtExpr node) {
  node.expr = f.fold_expr(std::move(node.expr));
  return node;
}

StmtEmpty walk_stmt_empty(Fold&, StmtEmpty node) { return node; }

// --- Patterns -------------------------------------------------------------------

Pat walk_pat(Fold& f, Pat node) {
  struct {
    Fold& f;
#define ZARN_PAT_KIND(TypeName, snake_name) \
  void operator()(TypeName& n) { n = f.fold_##snake_name(std::move(n)); }
    ZARN_PAT_KIND(PatIdent, pat_ident)
    ZARN_PAT_KIND(PatLit, pat_lit)
    ZARN_PAT_KIND(PatMacro, pat_macro)
    ZARN_PAT_KIND(PatOr, pat_or)
    ZARN_PAT_KIND(PatParen, pat_paren)
    ZARN_PAT_KIND(PatPath, pat_path)
    ZARN_PAT_KIND(PatRange, pat_range)
    ZARN_PAT_KIND(PatReference, pat_reference)
    ZARN_PAT_KIND(PatRest, pat_rest)
    ZARN_PAT_KIND(PatSlice, pat_slice)
    ZARN_PAT_KIND(PatStruct, pat_struct)
    ZARN_PAT_KIND(PatTuple, pat_tuple)
    ZARN_PAT_KIND(PatTupleStruct, pat_tuple_struct)
    ZARN_PAT_KIND(PatType, pat_type)
    ZARN_PAT_KIND(PatWild, pat_wild)
#undef ZARN_PAT_KIND
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

// Only the part after `@` is folded, and only if present. The bound name itself is passed to no
// hook, so renaming bindings means overriding fold_pat_ident.
PatIdent walk_pat_ident(Fold& f, PatIdent node) {
  fold_box(f, node.subpat);
  return node;
}

// A leaf: no expression hook is called for a literal in a pattern, so a Fold that rewrites
// literals through fold_expr_lit does not see these.
PatLit walk_pat_lit(Fold&, PatLit node) { return node; }

PatMacro walk_pat_macro(Fold& f, PatMacro node) {
  node.mac = f.fold_macro(std::move(node.mac));
  return node;
}

PatOr walk_pat_or(Fold& f, PatOr node) {
  fold_pats(f, node.cases);
  return node;
}

PatParen walk_pat_paren(Fold& f, PatParen node) {
  fold_box(f, node.pat);
  return node;
}

PatPath walk_pat_path(Fold& f, PatPath node) {
  fold_qpath(f, node.qself, node.path);
  return node;
}

// A null bound marks an open end, as in `1..`, and is skipped.
PatRange walk_pat_range(Fold& f, PatRange node) {
  fold_box(f, node.start);
  fold_box(f, node.end);
  return node;
}

PatReference walk_pat_reference(Fold& f, PatReference node) {
  fold_box(f, node.pat);
  return node;
}

PatRest walk_pat_rest(Fold&, PatRest node) { return node; }

PatSlice walk_pat_slice(Fold& f, PatSlice node) {
  fold_pats(f, node.elems);
  return node;
}

// The member name stays as it is; only the attributes and the pattern bound to it go through
// hooks.
FieldPat walk_field_pat(Fold& f, FieldPat node) {
  fold_attrs(f, node.attrs);
  fold_box(f, node.pat);
  return node;
}

// The path is folded before the fields, matching `Path { a: p, b: q }`: first the path, then one
// fold_field_pat call each for `a` and `b`.
PatStruct walk_pat_struct(Fold& f, PatStruct node) {
  fold_qpath(f, node.qself, node.path);
  for (FieldPat& field : node.fields.items) {
    field = f.fold_field_pat(std::move(field));
  }
  return node;
}

PatTuple walk_pat_tuple(Fold& f, PatTuple node) {
  fold_pats(f, node.elems);
  return node;
}

PatTupleStruct walk_pat_tuple_struct(Fold& f, PatTupleStruct node) {
  fold_qpath(f, node.qself, node.path);
  fold_pats(f, node.elems);
  return node;
}

// The pattern precedes its type, as in the closure parameter `x: T`.
PatType walk_pat_type(Fold& f, PatType node) {
  fold_box(f, node.pat);
  fold_box(f, node.ty);
  return node;
}

PatWild walk_pat_wild(Fold&, PatWild node) { return node; }

}  // namespace zarn::syntax
