// Read-only walks over expressions, patterns, statements and blocks. Each walk
// calls the hooks of the node's children in source order: sub-expressions,
// types, generic arguments, closure binders, labels (as lifetimes) and
// attributes. A path in expression or pattern position goes to the path hook,
// never to the type-path hook. Macro tokens and item statements are never
// examined.
#include "syntax/visit.h"

namespace zarn::syntax {

namespace {

// A null box means the optional child was not written, such as the value of a bare `return`; no
// hook is called then. Children that the walks dereference without a test must be set before
// traversal.
void visit_opt_expr(Visit& v, const Box<Expr>& node) {
  if (node) v.visit_expr(*node);
}

void visit_exprs(Visit& v, const Punctuated<Expr>& list) {
  for (const Expr& e : list.items) v.visit_expr(e);
}

void visit_pats(Visit& v, const Punctuated<Pat>& list) {
  for (const Pat& pat : list.items) v.visit_pat(pat);
}

// Goes through visit_label, whose default walk hands the name to visit_lifetime, so an override of
// visit_lifetime also sees the labels declared on loops and blocks.
void visit_opt_label(Visit& v, const std::optional<Label>& label) {
  if (label) v.visit_label(*label);
}

// The qualified self is written first, so it is visited first: `<T>::N` gives visit_qself for `T`,
// then visit_path. Expression and pattern walks share this helper so that both report paths the
// same way.
void visit_qpath(Visit& v, const std::optional<QSelf>& qself,
                 const Path& path) {
  if (qself) v.visit_qself(*qself);
  v.visit_path(path);
}

}  // namespace

// --- Expressions -------------------------------------------------------------

void walk_expr(Visit& v, const Expr& node) {
  // Attributes stored on the Expr are walked here, once for every kind, so the per-kind walks do
  // not repeat them. An override of visit_expr that skips walk_expr skips these attributes too.
  walk_attrs(v, node.attrs);
  // An overload set over the expression kinds. It has no catch-all, so a kind added to node.kind
  // needs its own entry for the dispatch to resolve.
  struct {
    Visit& v;
#define ZARN_EXPR_KIND(TypeName, snake_name) \
  void operator()(const TypeName& n) { v.visit_##snake_name(n); }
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
  } dispatch{v};
  // Recursion alternates between hooks and walks. For `a + b`, this calls visit_expr_binary, whose
  // default walk calls visit_expr for `a` and then for `b`, each coming back through walk_expr.
  visit(dispatch, node.kind);
}

void walk_expr_array(Visit& v, const ExprArray& node) {
  visit_exprs(v, node.elems);
}

void walk_expr_assign(Visit& v, const ExprAssign& node) {
  v.visit_expr(*node.left);
  v.visit_expr(*node.right);
}

void walk_expr_async(Visit& v, const ExprAsync& node) {
  v.visit_block(node.block);
}

void walk_expr_await(Visit& v, const ExprAwait& node) {
  v.visit_expr(*node.base);
}

void walk_expr_binary(Visit& v, const ExprBinary& node) {
  v.visit_expr(*node.left);
  v.visit_expr(*node.right);
}

void walk_expr_block(Visit& v, const ExprBlock& node) {
  visit_opt_label(v, node.label);
  v.visit_block(node.block);
}

// The target label is a bare lifetime here, not a Label, so visit_label sees only declarations
// while visit_lifetime sees declarations and uses. `break 'a x` visits `'a`, then `x`.
void walk_expr_break(Visit& v, const ExprBreak& node) {
  if (node.label) v.visit_lifetime(*node.label);
  visit_opt_expr(v, node.expr);
}

void walk_expr_call(Visit& v, const ExprCall& node) {
  v.visit_expr(*node.func);
  visit_exprs(v, node.args);
}

void walk_expr_cast(Visit& v, const ExprCast& node) {
  v.visit_expr(*node.expr);
  v.visit_type(*node.ty);
}

// For `for<'a> |x: &'a T| -> U { .. }` the order is binder, inputs, return type, body. The
// binder's hook has returned before the inputs are visited, so an override that keeps a lifetime
// scope open must wrap this whole walk in visit_expr_closure.
void walk_expr_closure(Visit& v, const ExprClosure& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  visit_pats(v, node.inputs);
  v.visit_return_type(node.output);
  v.visit_expr(*node.body);
}

void walk_expr_const(Visit& v, const ExprConst& node) {
  v.visit_block(node.block);
}

void walk_expr_continue(Visit& v, const ExprContinue& node) {
  if (node.label) v.visit_lifetime(*node.label);
}

// Only the base is descended into; the member after the dot reaches a visitor only through an
// override of visit_expr_field.
void walk_expr_field(Visit& v, const ExprField& node) {
  v.visit_expr(*node.base);
}

// This is source order, not scope order: the pattern is visited before the iterated expression,
// although its bindings are visible only in the body.
void walk_expr_for_loop(Visit& v, const ExprForLoop& node) {
  visit_opt_label(v, node.label);
  v.visit_pat(*node.pat);
  v.visit_expr(*node.expr);
  v.visit_block(node.body);
}

void walk_expr_group(Visit& v, const ExprGroup& node) {
  v.visit_expr(*node.expr);
}

// The else branch is an expression, so `else if` needs no loop: the nested `if` comes back through
// visit_expr, and a missing else ends the chain.
void walk_expr_if(Visit& v, const ExprIf& node) {
  v.visit_expr(*node.cond);
  v.visit_block(node.then_branch);
  visit_opt_expr(v, node.else_branch);
}

void walk_expr_index(Visit& v, const ExprIndex& node) {
  v.visit_expr(*node.expr);
  v.visit_expr(*node.index);
}

// A leaf has nothing to descend into, but its walk must exist because the generated default hook
// calls it.
void walk_expr_infer(Visit&, const ExprInfer&) {}

void walk_expr_let(Visit& v, const ExprLet& node) {
  v.visit_pat(*node.pat);
  v.visit_expr(*node.expr);
}

void walk_expr_lit(Visit&, const ExprLit&) {}

void walk_expr_loop(Visit& v, const ExprLoop& node) {
  visit_opt_label(v, node.label);
  v.visit_block(node.body);
}

void walk_expr_macro(Visit& v, const ExprMacro& node) { v.visit_macro(node.mac); }

void walk_arm(Visit& v, const Arm& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
  visit_opt_expr(v, node.guard);
  v.visit_expr(*node.body);
}

void walk_expr_match(Visit& v, const ExprMatch& node) {
  v.visit_expr(*node.expr);
  // These belong to the match itself and sit between the scrutinee and the arms. They are separate
  // from the attributes on the enclosing Expr, which walk_expr has already visited.
  walk_attrs(v, node.attrs);
  for (const Arm& arm : node.arms) v.visit_arm(arm);
}

// `x.parse::<T>(a)` visits `x`, the generic arguments, then `a`. The method name is not passed to
// any hook.
void walk_expr_method_call(Visit& v, const ExprMethodCall& node) {
  v.visit_expr(*node.receiver);
  if (node.turbofish) {
    v.visit_angle_bracketed_generic_arguments(*node.turbofish);
  }
  visit_exprs(v, node.args);
}

void walk_expr_paren(Visit& v, const ExprParen& node) {
  v.visit_expr(*node.expr);
}

void walk_expr_path(Visit& v, const ExprPath& node) {
  visit_qpath(v, node.qself, node.path);
}

// Either end may be absent: `..5` visits only `5`, and `..` visits nothing.
void walk_expr_range(Visit& v, const ExprRange& node) {
  visit_opt_expr(v, node.start);
  visit_opt_expr(v, node.end);
}

void walk_expr_raw_addr(Visit& v, const ExprRawAddr& node) {
  v.visit_expr(*node.expr);
}

void walk_expr_reference(Visit& v, const ExprReference& node) {
  v.visit_expr(*node.expr);
}

// The length is an ordinary expression, so in `[x; N]` the name `N` is visited just as `x` is.
void walk_expr_repeat(Visit& v, const ExprRepeat& node) {
  v.visit_expr(*node.expr);
  v.visit_expr(*node.len);
}

void walk_expr_return(Visit& v, const ExprReturn& node) {
  visit_opt_expr(v, node.expr);
}

// When no expression is stored, only the attributes are visited, and the field name does not show
// up as a path.
void walk_field_value(Visit& v, const FieldValue& node) {
  walk_attrs(v, node.attrs);
  visit_opt_expr(v, node.expr);
}

// The base after `..` is written last, so it is visited after the field values.
void walk_expr_struct(Visit& v, const ExprStruct& node) {
  visit_qpath(v, node.qself, node.path);
  for (const FieldValue& field : node.fields.items) v.visit_field_value(field);
  visit_opt_expr(v, node.rest);
}

void walk_expr_try(Visit& v, const ExprTry& node) { v.visit_expr(*node.expr); }

void walk_expr_tuple(Visit& v, const ExprTuple& node) {
  visit_exprs(v, node.elems);
}

void walk_expr_unary(Visit& v, const ExprUnary& node) {
  v.visit_expr(*node.expr);
}

void walk_expr_unsafe(Visit& v, const ExprUnsafe& node) {
  v.visit_block(node.block);
}

void walk_expr_while(Visit& v, const ExprWhile& node) {
  visit_opt_label(v, node.label);
  v.visit_expr(*node.cond);
  v.visit_block(node.body);
}

// --- Blocks and statements -------------------------------------------------------

void walk_label(Visit& v, const Label& node) { v.visit_lifetime(node.name); }

void walk_block(Visit& v, const Block& node) {
  walk_attrs(v, node.attrs);
  for (const Stmt& stmt : node.stmts) v.visit_stmt(stmt);
}

// No attributes are walked at this level: walk_local visits those of a `let`, and an expression
// statement's are reached through walk_expr.
void walk_stmt(Visit& v, const Stmt& node) {
  struct {
    Visit& v;
    void operator()(const Local& n) { v.visit_local(n); }
    void operator()(const StmtItem& n) { v.visit_stmt_item(n); }
    void operator()(const StmtExpr& n) { v.visit_stmt_expr(n); }
    void operator()(const StmtEmpty& n) { v.visit_stmt_empty(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

void walk_local_init(Visit& v, const LocalInit& node) {
  v.visit_expr(*node.expr);
  // The block of `let .. else { .. }`, which follows the initializer in the source.
  if (node.diverge) v.visit_block(*node.diverge);
}

// In `let x: T = x;` the new binding is visited before the initializer, whose `x` still means the
// outer one. Code that resolves names must allow for this.
void walk_local(Visit& v, const Local& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
  if (node.ty) v.visit_type(*node.ty);
  if (node.init) v.visit_local_init(*node.init);
}

// An item inside a block cannot name the generics of the derived item, so
// its tokens are not examined; its attributes are not either.
void walk_stmt_item(Visit&, const StmtItem&) {}

void walk_stmt_expr(Visit& v, const StmtExpr& node) { v.visit_expr(node.expr); }

void walk_stmt_empty(Visit&, const StmtEmpty&) {}

// --- Patterns -------------------------------------------------------------------

void walk_pat(Visit& v, const Pat& node) {
  // The same overload dispatch as in walk_expr, but with no attribute list walked before it.
  struct {
    Visit& v;
    void operator()(const PatIdent& n) { v.visit_pat_ident(n); }
    void operator()(const PatLit& n) { v.visit_pat_lit(n); }
    void operator()(const PatMacro& n) { v.visit_pat_macro(n); }
    void operator()(const PatOr& n) { v.visit_pat_or(n); }
    void operator()(const PatParen& n) { v.visit_pat_paren(n); }
    void operator()(const PatPath& n) { v.visit_pat_path(n); }
    void operator()(const PatRange& n) { v.visit_pat_range(n); }
    void operator()(const PatReference& n) { v.visit_pat_reference(n); }
    void operator()(const PatRest& n) { v.visit_pat_rest(n); }
    void operator()(const PatSlice& n) { v.visit_pat_slice(n); }
    void operator()(const PatStruct& n) { v.visit_pat_struct(n); }
    void operator()(const PatTuple& n) { v.visit_pat_tuple(n); }
    void operator()(const PatTupleStruct& n) { v.visit_pat_tuple_struct(n); }
    void operator()(const PatType& n) { v.visit_pat_type(n); }
    void operator()(const PatWild& n) { v.visit_pat_wild(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

// The bound name has no hook of its own, so collecting bindings means overriding visit_pat_ident.
// In `n @ 1..=9` only the range is descended into.
void walk_pat_ident(Visit& v, const PatIdent& node) {
  if (node.subpat) v.visit_pat(*node.subpat);
}

void walk_pat_lit(Visit&, const PatLit&) {}

void walk_pat_macro(Visit& v, const PatMacro& node) { v.visit_macro(node.mac); }

void walk_pat_or(Visit& v, const PatOr& node) { visit_pats(v, node.cases); }

void walk_pat_paren(Visit& v, const PatParen& node) { v.visit_pat(*node.pat); }

void walk_pat_path(Visit& v, const PatPath& node) {
  visit_qpath(v, node.qself, node.path);
}

// The ends are patterns, so they go to visit_pat and not straight to visit_expr; an open end is
// skipped.
void walk_pat_range(Visit& v, const PatRange& node) {
  if (node.start) v.visit_pat(*node.start);
  if (node.end) v.visit_pat(*node.end);
}

void walk_pat_reference(Visit& v, const PatReference& node) {
  v.visit_pat(*node.pat);
}

void walk_pat_rest(Visit&, const PatRest&) {}

void walk_pat_slice(Visit& v, const PatSlice& node) {
  visit_pats(v, node.elems);
}

// The pattern is dereferenced without a test, so each field entry must carry one, even where the
// source wrote only a name.
void walk_field_pat(Visit& v, const FieldPat& node) {
  walk_attrs(v, node.attrs);
  v.visit_pat(*node.pat);
}

void walk_pat_struct(Visit& v, const PatStruct& node) {
  visit_qpath(v, node.qself, node.path);
  for (const FieldPat& field : node.fields.items) v.visit_field_pat(field);
}

void walk_pat_tuple(Visit& v, const PatTuple& node) {
  visit_pats(v, node.elems);
}

// `Some(x)` visits the path `Some`, then the pattern `x`.
void walk_pat_tuple_struct(Visit& v, const PatTupleStruct& node) {
  visit_qpath(v, node.qself, node.path);
  visit_pats(v, node.elems);
}

// In a closure parameter such as `x: T`, this is how the written type reaches visit_type.
void walk_pat_type(Visit& v, const PatType& node) {
  v.visit_pat(*node.pat);
  v.visit_type(*node.ty);
}

void walk_pat_wild(Visit&, const PatWild&) {}

}  // namespace zarn::syntax
