// Parsing expressions, part three: the control-flow atoms (`if`, `match`,
// closures and the loops, with their labels).
#include "syntax/parse_expr_internal.h"

namespace zarn::syntax::internal {

namespace {

// Arm: `#[attr] A | B if guard => body,`
void parse_arm(Parser& g) {
  parse_outer_attributes(g);
  parse_pat(g);
  if (g.peek_word("if")) {
    g.bump();
    parse_expr(g);
  }
  g.expect_puncts2("=>");
  bool block_like = parse_expr_early(g);
  if (g.peek_punct(',')) {
    g.bump();
  } else if (!block_like && !g.at_end()) {
    g.expect_punct(',');
  }
}

// A body that must be a block, as an Expr of the Block form: an `else`
// branch, a closure body after a return type.
void parse_block_expr(Parser& p) {
  NodeId n = p.open(Kind::Expr);
  set_form(p, n, ExprForm::Block);
  parse_block(p);
  p.close(n);
}

}  // namespace

bool parse_opt_label(Parser& p) {
  // A lifetime is two token trees, or one invisible group from macro_rules!.
  std::size_t colon = p.peek_group(Delimiter::None) ? 1 : 2;
  if (!p.peek_lifetime() || !p.peek_punct(':', colon) ||
      p.peek_puncts("::", colon)) {
    return false;
  }
  parse_lifetime(p);
  p.bump();
  return true;
}

// If: `if cond { ... } else if cond { ... } else { ... }`
void parse_if(Parser& p, NodeId n) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  set_form(p, n, ExprForm::If);
  p.bump();
  parse_expr_ctx(p, AllowStruct::No);
  parse_block(p);
  if (!p.peek_word("else")) return;
  p.bump();
  if (!p.peek_word("if")) {
    parse_block_expr(p);
    return;
  }
  NodeId branch = p.open(Kind::Expr);
  parse_if(p, branch);
  p.close(branch);
}

// Match: `match expr { arms }`
void parse_match(Parser& p, NodeId n) {
  set_form(p, n, ExprForm::Match);
  p.bump();
  parse_expr_ctx(p, AllowStruct::No);
  const Token& brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(brace);
  parse_inner_attributes(g);
  while (!g.at_end() && !g.failed()) parse_arm(g);
  p.finish_group(g);
}

// Closure: `for<'a> static async move |a, b: u8| -> R { ... }`, `|| x`
void parse_closure(Parser& p, NodeId n, AllowStruct allow) {
  set_form(p, n, ExprForm::Closure);
  if (p.peek_word("for")) parse_bound_lifetimes(p);
  if (p.peek_word("const")) p.bump();
  if (p.peek_word("static")) p.bump();
  if (p.peek_word("async")) p.bump();
  if (p.peek_word("move")) p.bump();
  const Token& or1 = p.expect_punct('|');
  if (p.failed()) return;
  // `||` is two tokens, the first joint: no parameters.
  if (or1.spacing != tokens::Spacing::Joint || !p.peek_punct('|')) {
    while (!p.failed() && !p.peek_punct('|')) {
      parse_pat_no_top_alt(p);
      if (p.peek_punct(':') && !p.peek_puncts("::")) {
        p.bump();
        parse_type(p, AllowPlus::Yes);
      }
      if (!p.peek_punct(',')) break;
      p.bump();
    }
  }
  p.expect_punct('|');
  if (p.peek_puncts("->")) {
    parse_return_type(p);
    parse_block_expr(p);
  } else {
    parse_expr_ctx(p, allow);
  }
}

bool peek_closure(const Parser& p) {
  if (p.peek_word("for") && p.peek_punct('<', 1)) return true;
  Parser look(p.cursor(), &p.state());
  while (look.peek_word("static") || look.peek_word("async") ||
         look.peek_word("move")) {
    look.bump();
  }
  return look.peek_punct('|');
}

// A labelled loop or block, or one without a label: `'a: loop { ... }`.
void parse_labeled(Parser& p, NodeId n) {
  set_form(p, n, ExprForm::Loop);
  if (p.peek_word("loop")) {
    p.bump();
  } else if (p.peek_word("while")) {
    p.bump();
    parse_expr_ctx(p, AllowStruct::No);
  } else if (p.peek_word("for")) {
    p.bump();
    parse_pat(p);
    p.expect_word("in");
    parse_expr_ctx(p, AllowStruct::No);
  } else if (p.peek_group(Delimiter::Brace)) {
    set_form(p, n, ExprForm::Block);
  } else {
    p.fail_expected("one of `loop`, `while`, `for`, `{`");
    return;
  }
  parse_block(p);
}

}  // namespace zarn::syntax::internal
