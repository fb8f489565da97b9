// Parsing expressions, part two: atoms (literals, paths, groups, blocks and
// the keyword expressions; the control-flow ones are in parse_expr_control.cpp)
// and postfix operators (calls, method calls,
// fields, indexing, `?`, `.await`).
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_expr_internal.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax {

namespace internal {

namespace {

// `(a)`, `()`, `(a,)`, `(a, b)`
Expr parse_paren_or_tuple(Parser& p) {
  Expr out;
  Token paren = p.bump();
  Parser g = p.group(paren);
  if (g.at_end()) {
    out.kind = ExprTuple{paren, {}};
    return out;
  }
  Expr first = parse_expr(g);
  if (g.at_end() || g.failed()) {
    out.kind = ExprParen{paren, Box<Expr>(std::move(first))};
  } else {
    ExprTuple tuple{paren, {}};
    tuple.elems.push(std::move(first));
    tuple.elems.push_sep(g.expect_punct(','));
    while (!g.at_end() && !g.failed()) {
      tuple.elems.push(parse_expr(g));
      if (!g.peek_punct(',')) break;
      tuple.elems.push_sep(g.bump());
    }
    out.kind = std::move(tuple);
  }
  p.finish_group(g);
  return out;
}

// `[a, b]`, `[x; n]`
Expr parse_array_or_repeat(Parser& p) {
  Expr out;
  Token bracket = p.bump();
  Parser g = p.group(bracket);
  if (g.at_end()) {
    out.kind = ExprArray{bracket, {}};
    return out;
  }
  Expr first = parse_expr(g);
  if (g.peek_punct(';')) {
    ExprRepeat repeat;
    repeat.bracket = bracket;
    repeat.expr = Box<Expr>(std::move(first));
    repeat.semi = g.bump();
    repeat.len = Box<Expr>(parse_expr(g));
    out.kind = std::move(repeat);
  } else {
    ExprArray array{bracket, {}};
    array.elems.push(std::move(first));
    if (g.peek_punct(',')) {
      array.elems.push_sep(g.bump());
      Punctuated<Expr> rest = parse_comma_list(g, parse_expr);
      for (auto& e : rest.items) array.elems.items.push_back(std::move(e));
      for (auto& s : rest.seps) array.elems.seps.push_back(std::move(s));
    }
    out.kind = std::move(array);
  }
  p.finish_group(g);
  return out;
}

// `S { a, b: 1, 0: x, ..base }` after its path.
ExprStruct parse_struct_body(Parser& p, std::optional<QSelf> qself, Path path) {
  ExprStruct out;
  out.qself = std::move(qself);
  out.path = std::move(path);
  out.brace = p.bump();
  Parser g = p.group(out.brace);
  while (!g.at_end() && !g.failed()) {
    if (g.peek_puncts("..")) {
      out.dot2 = g.expect_puncts2("..");
      if (!g.at_end()) out.rest = Box<Expr>(parse_expr(g));
      break;
    }
    FieldValue field;
    field.attrs = parse_outer_attributes(g);
    const Token* t = g.peek();
    if (t && t->kind == tokens::Kind::Literal) {
      field.member = g.bump();
    } else {
      field.member = g.expect_ident();
    }
    if (g.peek_punct(':') && !g.peek_puncts("::")) {
      field.colon = g.bump();
      field.expr = Box<Expr>(parse_expr(g));
    }
    out.fields.push(std::move(field));
    if (!g.peek_punct(',')) break;
    out.fields.push_sep(g.bump());
  }
  p.finish_group(g);
  return out;
}

// `async { ... }` or `async move { ... }`. Anywhere else `async` is a name, an
// identifier of the 2015 edition (`[u8; async]`, `async::N`).
bool peek_async_block(const Parser& p) {
  return p.peek_word("async") &&
         (p.peek_group(Delimiter::Brace, 1) || p.peek_word("move", 1));
}

// A path, a macro invocation or a struct literal: `a::b::<T>`, `<T>::f`,
// `m!(...)`, `S { .. }`.
Expr parse_path_expr(Parser& p, AllowStruct allow) {
  Expr out;
  std::optional<QSelf> qself;
  Path path;
  parse_qpath(p, PathStyle::Expr, qself, path);
  if (p.failed()) return out;
  const Token* next = p.peek(1);
  if (!qself && p.peek_punct('!') && next && next->kind == tokens::Kind::Group &&
      next->delimiter != Delimiter::None) {
    out.kind = ExprMacro{parse_macro_after_path(p, std::move(path))};
  } else if (allow == AllowStruct::Yes && p.peek_group(Delimiter::Brace)) {
    out.kind = parse_struct_body(p, std::move(qself), std::move(path));
  } else {
    out.kind = ExprPath{std::move(qself), std::move(path)};
  }
  return out;
}

}  // namespace

bool is_block_like(const Expr& e) {
  if (holds_alternative<ExprBlock>(e.kind) ||
      holds_alternative<ExprIf>(e.kind) ||
      holds_alternative<ExprMatch>(e.kind) ||
      holds_alternative<ExprLoop>(e.kind) ||
      holds_alternative<ExprWhile>(e.kind) ||
      holds_alternative<ExprForLoop>(e.kind) ||
      holds_alternative<ExprUnsafe>(e.kind) ||
      holds_alternative<ExprConst>(e.kind)) {
    return true;
  }
  if (auto* mac = get_if<ExprMacro>(&e.kind)) {
    return mac->mac.delimiter.delimiter == Delimiter::Brace;
  }
  return false;
}

// Atom: `1`, `true`, `a::b`, `(a, b)`, `[a; 3]`, `{ ... }`, `if ...`,
// `match ...`, loops, `|x| x`, `return x`, `break 'a x`, `continue`, `_`,
// `let p = e` (in conditions), an invisible group.
Expr parse_atom(Parser& p, AllowStruct allow) {
  Expr out;
  if (p.failed()) return out;
  const Token* t = p.peek();
  if (!t) {
    p.fail_expected("expression");
    return out;
  }
  if (t->kind == tokens::Kind::Literal || t->is_word("true") ||
      t->is_word("false")) {
    out.kind = ExprLit{p.bump()};
  } else if (t->is_group(Delimiter::Parenthesis)) {
    out = parse_paren_or_tuple(p);
  } else if (t->is_group(Delimiter::Bracket)) {
    out = parse_array_or_repeat(p);
  } else if (t->is_group(Delimiter::Brace)) {
    out.kind = ExprBlock{std::nullopt, parse_block(p)};
  } else if (t->is_group(Delimiter::None)) {
    ExprGroup group;
    group.group = p.bump();
    Parser g = p.group(group.group);
    group.expr = Box<Expr>(parse_expr(g));
    p.finish_group(g);
    out.kind = std::move(group);
  } else if (p.peek_lifetime()) {
    std::optional<Label> label = parse_opt_label(p);
    if (!label) {
      p.fail_expected("expression");
      return out;
    }
    out = parse_labeled(p, std::move(label));
  } else if (peek_closure(p)) {
    out.kind = parse_closure(p, allow);
  } else if (peek_async_block(p) || t->is_word("unsafe") ||
             t->is_word("const")) {
    if (t->is_word("const") && p.peek_punct('|', 1)) {
      out.kind = parse_closure(p, allow);
    } else if (t->is_word("async")) {
      ExprAsync node;
      node.async_token = p.bump();
      if (p.peek_word("move")) node.capture = p.bump();
      node.block = parse_block(p);
      out.kind = std::move(node);
    } else if (t->is_word("unsafe")) {
      ExprUnsafe node{p.bump(), {}};
      node.block = parse_block(p);
      out.kind = std::move(node);
    } else {
      ExprConst node{p.bump(), {}};
      node.block = parse_block(p);
      out.kind = std::move(node);
    }
  } else if (t->is_word("if")) {
    out = parse_if(p);
  } else if (t->is_word("match")) {
    out.kind = parse_match(p);
  } else if (t->is_word("loop") || t->is_word("while") || t->is_word("for")) {
    out = parse_labeled(p, std::nullopt);
  } else if (t->is_word("return")) {
    ExprReturn node{p.bump(), {}};
    if (can_begin_expr(p, allow)) node.expr = Box<Expr>(parse_expr_ctx(p, allow));
    out.kind = std::move(node);
  } else if (t->is_word("break")) {
    ExprBreak node;
    node.break_token = p.bump();
    if (p.peek_lifetime()) node.label = p.expect_lifetime();
    if (can_begin_expr(p, allow)) node.expr = Box<Expr>(parse_expr_ctx(p, allow));
    out.kind = std::move(node);
  } else if (t->is_word("continue")) {
    ExprContinue node;
    node.continue_token = p.bump();
    if (p.peek_lifetime()) node.label = p.expect_lifetime();
    out.kind = std::move(node);
  } else if (t->is_word("let")) {
    ExprLet node;
    node.let_token = p.bump();
    node.pat = Box<Pat>(parse_pat(p));
    node.eq = p.expect_punct('=');
    node.expr = Box<Expr>(parse_let_scrutinee(p, allow));
    out.kind = std::move(node);
  } else if (t->is_word("_")) {
    out.kind = ExprInfer{p.bump()};
  } else if (peek_segment_ident(p) || p.peek_puncts("::") || p.peek_punct('<')) {
    out = parse_path_expr(p, allow);
  } else {
    p.fail_expected("expression");
  }
  return out;
}

// Postfix: `f(a)`, `a[i]`, `a.b`, `a.0.1`, `a.m::<T>(b)`, `a?`, `a.await`
Expr parse_postfix(Parser& p, Expr base) {
  DepthStack levels(p);
  while (!p.failed()) {
    bool call = p.peek_group(Delimiter::Parenthesis);
    bool index = p.peek_group(Delimiter::Bracket);
    bool question = p.peek_punct('?');
    bool dot = p.peek_punct('.') && !p.peek_puncts("..");
    if (!call && !index && !question && !dot) break;
    if (!levels.push()) break;
    Expr out;
    if (question) {
      out.kind = ExprTry{Box<Expr>(std::move(base)), p.bump()};
    } else if (call) {
      ExprCall node;
      node.func = Box<Expr>(std::move(base));
      node.paren = p.bump();
      Parser g = p.group(node.paren);
      node.args = parse_comma_list(g, parse_expr);
      p.finish_group(g);
      out.kind = std::move(node);
    } else if (index) {
      ExprIndex node;
      node.expr = Box<Expr>(std::move(base));
      node.bracket = p.bump();
      Parser g = p.group(node.bracket);
      node.index = Box<Expr>(parse_expr(g));
      p.finish_group(g);
      out.kind = std::move(node);
    } else {
      Token dot_token = p.bump();
      const Token* member = p.peek();
      if (p.peek_word("await")) {
        out.kind = ExprAwait{Box<Expr>(std::move(base)), dot_token, p.bump()};
      } else if (member && member->kind == tokens::Kind::Literal) {
        out.kind = ExprField{Box<Expr>(std::move(base)), dot_token, p.bump()};
      } else {
        Token name = p.expect_ident();
        bool turbofish = p.peek_puncts("::") && p.peek_punct('<', 2);
        if (turbofish || p.peek_group(Delimiter::Parenthesis)) {
          ExprMethodCall node;
          node.receiver = Box<Expr>(std::move(base));
          node.dot = dot_token;
          node.method = name;
          if (turbofish) {
            AngleBracketedGenericArguments args;
            args.colon2 = p.expect_puncts2("::");
            parse_angle_args_into(p, args);
            node.turbofish = Box<AngleBracketedGenericArguments>(std::move(args));
          }
          node.paren = p.expect_group(Delimiter::Parenthesis);
          Parser g = p.group(node.paren);
          node.args = parse_comma_list(g, parse_expr);
          p.finish_group(g);
          out.kind = std::move(node);
        } else {
          out.kind = ExprField{Box<Expr>(std::move(base)), dot_token, name};
        }
      }
    }
    base = std::move(out);
  }
  return base;
}

}  // namespace internal

}  // namespace zarn::syntax
