// Parsing expressions, part two: atoms (literals, paths, groups, blocks and
// the keyword expressions; the control-flow ones are in
// parse_expr_control.cpp) and postfix operators (calls, method calls, fields,
// indexing, `?`, `.await`).
#include "syntax/parse_expr_internal.h"

namespace zarn::syntax::internal {

namespace {

// `a, b, c,` up to the end of the group: Expr*.
void parse_expr_list(Parser& g) {
  while (!g.at_end() && !g.failed()) {
    parse_expr(g);
    if (!g.peek_punct(',')) break;
    g.bump();
  }
}

// `(a)`, `()`, `(a,)`, `(a, b)`
void parse_paren_or_tuple(Parser& p, NodeId n) {
  const Token& paren = p.bump();
  Parser g = p.group(paren);
  set_form(p, n, ExprForm::Tuple);
  if (!g.at_end()) {
    parse_expr(g);
    if (g.at_end() || g.failed()) {
      set_form(p, n, ExprForm::Paren);
    } else {
      g.expect_punct(',');
      parse_expr_list(g);
    }
  }
  p.finish_group(g);
}

// `[a, b]`, `[x; n]`
void parse_array_or_repeat(Parser& p, NodeId n) {
  const Token& bracket = p.bump();
  Parser g = p.group(bracket);
  set_form(p, n, ExprForm::Array);
  if (!g.at_end()) {
    parse_expr(g);
    if (g.peek_punct(';')) {
      set_form(p, n, ExprForm::Repeat);
      g.bump();
      parse_expr(g);
    } else if (g.peek_punct(',')) {
      g.bump();
      parse_expr_list(g);
    }
  }
  p.finish_group(g);
}

// `S { a, b: 1, 0: x, ..base }` after its path.
void parse_struct_body(Parser& p) {
  const Token& brace = p.bump();
  Parser g = p.group(brace);
  while (!g.at_end() && !g.failed()) {
    if (g.peek_puncts("..")) {
      g.expect_puncts2("..");
      if (!g.at_end()) parse_expr(g);
      break;
    }
    parse_outer_attributes(g);
    const Token* t = g.peek();
    if (t && t->kind == tokens::Kind::Literal) {
      g.bump();
    } else {
      g.expect_ident();
    }
    if (g.peek_punct(':') && !g.peek_puncts("::")) {
      g.bump();
      parse_expr(g);
    }
    if (!g.peek_punct(',')) break;
    g.bump();
  }
  p.finish_group(g);
}

// `async { ... }` or `async move { ... }`. Anywhere else `async` is a name, an
// identifier of the 2015 edition (`[u8; async]`, `async::N`).
bool peek_async_block(const Parser& p) {
  return p.peek_word("async") &&
         (p.peek_group(Delimiter::Brace, 1) || p.peek_word("move", 1));
}

// A path, a macro invocation or a struct literal: `a::b::<T>`, `<T>::f`,
// `m!(...)`, `S { .. }`. Returns whether it is a brace-delimited macro.
bool parse_path_expr(Parser& p, NodeId n, AllowStruct allow) {
  set_form(p, n, ExprForm::Path);
  bool qself = parse_qpath(p, PathStyle::Expr);
  if (p.failed()) return false;
  const Token* next = p.peek(1);
  if (!qself && p.peek_punct('!') && next &&
      next->kind == tokens::Kind::Group && next->delimiter != Delimiter::None) {
    set_form(p, n, ExprForm::Macro);
    parse_macro_after_path(p);
    return next->delimiter == Delimiter::Brace;
  }
  if (allow == AllowStruct::Yes && p.peek_group(Delimiter::Brace)) {
    set_form(p, n, ExprForm::Struct);
    parse_struct_body(p);
  }
  return false;
}

// `break 'a`, `continue 'a`: the label.
void parse_opt_lifetime(Parser& p) {
  if (p.peek_lifetime()) parse_lifetime(p);
}

}  // namespace

// Atom: `1`, `true`, `a::b`, `(a, b)`, `[a; 3]`, `{ ... }`, `if ...`,
// `match ...`, loops, `|x| x`, `return x`, `break 'a x`, `continue`, `_`,
// `let p = e` (in conditions), an invisible group.
bool parse_atom(Parser& p, NodeId n, AllowStruct allow) {
  if (p.failed()) return false;
  const Token* t = p.peek();
  if (!t) {
    p.fail_expected("expression");
    return false;
  }
  bool block_like = false;
  if (t->kind == tokens::Kind::Literal || t->is_word("true") ||
      t->is_word("false")) {
    set_form(p, n, ExprForm::Lit);
    p.bump();
  } else if (t->is_group(Delimiter::Parenthesis)) {
    parse_paren_or_tuple(p, n);
  } else if (t->is_group(Delimiter::Bracket)) {
    parse_array_or_repeat(p, n);
  } else if (t->is_group(Delimiter::Brace)) {
    set_form(p, n, ExprForm::Block);
    parse_block(p);
    block_like = true;
  } else if (t->is_group(Delimiter::None)) {
    set_form(p, n, ExprForm::Group);
    const Token& header = p.bump();
    Parser g = p.group(header);
    parse_expr(g);
    p.finish_group(g);
  } else if (p.peek_lifetime()) {
    if (!parse_opt_label(p)) {
      p.fail_expected("expression");
      return false;
    }
    parse_labeled(p, n);
    block_like = true;
  } else if (peek_closure(p) || (t->is_word("const") && p.peek_punct('|', 1))) {
    parse_closure(p, n, allow);
  } else if (peek_async_block(p)) {
    set_form(p, n, ExprForm::Async);
    p.bump();
    if (p.peek_word("move")) p.bump();
    parse_block(p);
  } else if (t->is_word("unsafe") || t->is_word("const")) {
    set_form(p, n, ExprForm::Block);
    p.bump();
    parse_block(p);
    block_like = true;
  } else if (t->is_word("if")) {
    parse_if(p, n);
    block_like = true;
  } else if (t->is_word("match")) {
    parse_match(p, n);
    block_like = true;
  } else if (t->is_word("loop") || t->is_word("while") || t->is_word("for")) {
    parse_labeled(p, n);
    block_like = true;
  } else if (t->is_word("return")) {
    set_form(p, n, ExprForm::Return);
    p.bump();
    if (can_begin_expr(p, allow)) parse_expr_ctx(p, allow);
  } else if (t->is_word("break")) {
    set_form(p, n, ExprForm::Break);
    p.bump();
    parse_opt_lifetime(p);
    if (can_begin_expr(p, allow)) parse_expr_ctx(p, allow);
  } else if (t->is_word("continue")) {
    set_form(p, n, ExprForm::Continue);
    p.bump();
    parse_opt_lifetime(p);
  } else if (t->is_word("let")) {
    set_form(p, n, ExprForm::Let);
    p.bump();
    parse_pat(p);
    p.expect_punct('=');
    parse_let_scrutinee(p, allow);
  } else if (t->is_word("_")) {
    set_form(p, n, ExprForm::Infer);
    p.bump();
  } else if (peek_segment_ident(p) || p.peek_puncts("::") ||
             p.peek_punct('<')) {
    block_like = parse_path_expr(p, n, allow);
  } else {
    p.fail_expected("expression");
  }
  p.close(n);
  return block_like;
}

// Postfix: `f(a)`, `a[i]`, `a.b`, `a.0.1`, `a.m::<T>(b)`, `a?`, `a.await`
void parse_postfix(Parser& p, NodeId base) {
  bool wrapped = false;
  while (!p.failed()) {
    bool call = p.peek_group(Delimiter::Parenthesis);
    bool index = p.peek_group(Delimiter::Bracket);
    bool question = p.peek_punct('?');
    bool dot = p.peek_punct('.') && !p.peek_puncts("..");
    if (!call && !index && !question && !dot) break;
    if (!wrapped) {
      p.tree().insert_parent(base, Kind::Expr);
      set_form(p, base, ExprForm::Postfix);
      wrapped = true;
    }
    if (question) {
      p.bump();
    } else if (call || index) {
      const Token& group = p.bump();
      Parser g = p.group(group);
      if (call) {
        parse_expr_list(g);
      } else {
        parse_expr(g);
      }
      p.finish_group(g);
    } else {
      p.bump();
      const Token* member = p.peek();
      if (p.peek_word("await") ||
          (member && member->kind == tokens::Kind::Literal)) {
        p.bump();
        continue;
      }
      p.expect_ident();
      bool turbofish = p.peek_puncts("::") && p.peek_punct('<', 2);
      if (turbofish || p.peek_group(Delimiter::Parenthesis)) {
        if (turbofish) parse_angle_args(p);
        const Token& paren = p.expect_group(Delimiter::Parenthesis);
        Parser g = p.group(paren);
        parse_expr_list(g);
        p.finish_group(g);
      }
    }
  }
  if (wrapped) p.close(base);
}

}  // namespace zarn::syntax::internal
