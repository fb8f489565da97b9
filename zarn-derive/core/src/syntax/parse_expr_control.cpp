// Parsing expressions, part three: the control-flow atoms (`if`, `match`,
// closures and the loops, with their labels).
#include <optional>
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_expr_internal.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax::internal {

namespace {

// Arm: `#[attr] A | B if guard => body,`
Arm parse_arm(Parser& g) {
  Arm arm;
  arm.attrs = parse_outer_attributes(g);
  arm.pat = Box<Pat>(parse_pat(g));
  if (g.peek_word("if")) {
    arm.if_token = g.bump();
    arm.guard = Box<Expr>(parse_expr(g));
  }
  arm.fat_arrow = g.expect_puncts2("=>");
  bool block_like = false;
  arm.body = Box<Expr>(parse_expr_early(g, block_like));
  if (g.peek_punct(',')) {
    arm.comma = g.bump();
  } else if (!block_like && !g.at_end()) {
    g.expect_punct(',');
  }
  return arm;
}

}  // namespace

std::optional<Label> parse_opt_label(Parser& p) {
  // A lifetime is two token trees, or one invisible group from macro_rules!.
  std::size_t colon = p.peek_group(Delimiter::None) ? 1 : 2;
  if (!p.peek_lifetime() || !p.peek_punct(':', colon) ||
      p.peek_puncts("::", colon)) {
    return std::nullopt;
  }
  Label label;
  label.name = p.expect_lifetime();
  label.colon = p.bump();
  return label;
}

// If: `if cond { ... } else if cond { ... } else { ... }`
Expr parse_if(Parser& p) {
  Parser::DepthGuard guard(p);
  Expr out;
  if (p.failed()) return out;
  ExprIf node;
  node.if_token = p.bump();
  node.cond = Box<Expr>(parse_expr_ctx(p, AllowStruct::No));
  node.then_branch = parse_block(p);
  if (p.peek_word("else")) {
    node.else_token = p.bump();
    if (p.peek_word("if")) {
      node.else_branch = Box<Expr>(parse_if(p));
    } else {
      Expr block;
      block.kind = ExprBlock{std::nullopt, parse_block(p)};
      node.else_branch = Box<Expr>(std::move(block));
    }
  }
  out.kind = std::move(node);
  return out;
}

// Match: `match expr { arms }`
ExprMatch parse_match(Parser& p) {
  ExprMatch node;
  node.match_token = p.bump();
  node.expr = Box<Expr>(parse_expr_ctx(p, AllowStruct::No));
  node.brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(node.brace);
  node.attrs = parse_inner_attributes(g);
  while (!g.at_end() && !g.failed()) node.arms.push_back(parse_arm(g));
  p.finish_group(g);
  return node;
}

// Closure: `for<'a> static async move |a, b: u8| -> R { ... }`, `|| x`
ExprClosure parse_closure(Parser& p, AllowStruct allow) {
  ExprClosure node;
  if (p.peek_word("for")) {
    node.lifetimes = Box<BoundLifetimes>(parse_bound_lifetimes(p));
  }
  if (p.peek_word("const")) node.constness = p.bump();
  if (p.peek_word("static")) node.movability = p.bump();
  if (p.peek_word("async")) node.asyncness = p.bump();
  if (p.peek_word("move")) node.capture = p.bump();
  node.or1 = p.expect_punct('|');
  if (p.failed()) return node;
  // `||` is two tokens, the first joint: no parameters.
  if (node.or1.spacing != tokens::Spacing::Joint || !p.peek_punct('|')) {
    while (!p.failed() && !p.peek_punct('|')) {
      Pat pat = parse_pat_no_top_alt(p);
      if (p.peek_punct(':') && !p.peek_puncts("::")) {
        PatType typed;
        typed.pat = Box<Pat>(std::move(pat));
        typed.colon = p.bump();
        typed.ty = Box<Type>(parse_type(p));
        pat.kind = std::move(typed);
      }
      node.inputs.push(std::move(pat));
      if (!p.peek_punct(',')) break;
      node.inputs.push_sep(p.bump());
    }
  }
  node.or2 = p.expect_punct('|');
  node.output = parse_return_type(p);
  if (node.output.arrow) {
    Expr body;
    body.kind = ExprBlock{std::nullopt, parse_block(p)};
    node.body = Box<Expr>(std::move(body));
  } else {
    node.body = Box<Expr>(parse_expr_ctx(p, allow));
  }
  return node;
}

bool peek_closure(const Parser& p) {
  std::size_t i = 0;
  if (p.peek_word("for") && p.peek_punct('<', 1)) return true;
  while (p.peek_word("static", i) || p.peek_word("async", i) ||
         p.peek_word("move", i)) {
    ++i;
  }
  return p.peek_punct('|', i);
}

// A labelled loop or block, or one without a label: `'a: loop { ... }`.
Expr parse_labeled(Parser& p, std::optional<Label> label) {
  Expr out;
  if (p.peek_word("loop")) {
    ExprLoop node{std::move(label), p.bump(), {}};
    node.body = parse_block(p);
    out.kind = std::move(node);
  } else if (p.peek_word("while")) {
    ExprWhile node{std::move(label), p.bump(), {}, {}};
    node.cond = Box<Expr>(parse_expr_ctx(p, AllowStruct::No));
    node.body = parse_block(p);
    out.kind = std::move(node);
  } else if (p.peek_word("for")) {
    ExprForLoop node;
    node.label = std::move(label);
    node.for_token = p.bump();
    node.pat = Box<Pat>(parse_pat(p));
    node.in_token = p.expect_word("in");
    node.expr = Box<Expr>(parse_expr_ctx(p, AllowStruct::No));
    node.body = parse_block(p);
    out.kind = std::move(node);
  } else if (p.peek_group(Delimiter::Brace)) {
    out.kind = ExprBlock{std::move(label), parse_block(p)};
  } else {
    p.fail_expected("one of `loop`, `while`, `for`, `{`");
  }
  return out;
}

}  // namespace zarn::syntax::internal
