// Parsing patterns: wildcards, bindings, literals, ranges, paths, tuple and
// struct patterns, slices, references, alternatives, rest patterns, macro
// invocations and parenthesised or invisible-group patterns. Each pattern is
// one Pat node; its sub-patterns are Pat children, and the paths, types and
// expressions in it (a range's bounds included) are children as well.
#include "syntax/parse_expr_internal.h"

namespace zarn::syntax::internal {

namespace {

bool peek_literal(const Parser& p, std::size_t n = 0) {
  const Token* t = p.peek(n);
  return t && (t->kind == tokens::Kind::Literal || t->is_word("true") ||
               t->is_word("false"));
}

// `1`, `-1`, `'a'`, `true`
void parse_pat_lit(Parser& p) {
  if (p.peek_punct('-')) p.bump();
  if (!peek_literal(p)) {
    p.fail_expected("literal");
    return;
  }
  p.bump();
}

bool peek_range_end(const Parser& p) {
  return peek_literal(p) || (p.peek_punct('-') && peek_literal(p, 1)) ||
         peek_segment_ident(p) || p.peek_puncts("::") || p.peek_punct('<');
}

// A range bound: a literal, a negative literal or a path.
void parse_range_bound(Parser& p) {
  if (peek_literal(p) || p.peek_punct('-')) {
    parse_pat_lit(p);
  } else {
    parse_qpath(p, PathStyle::Expr);
  }
}

// `start..`, `start..end`, `start..=end`, `start...end` once the start is
// known; `...` is the inclusive range of editions before 2021.
void finish_range(Parser& p) {
  if (p.peek_puncts("...")) {
    p.bump();
    p.bump();
    p.bump();
  } else {
    parse_range_limits(p);
  }
  if (peek_range_end(p)) parse_range_bound(p);
}

// `a, b, c,` up to the end of the group: Pat*.
void parse_pat_list(Parser& g) {
  while (!g.at_end() && !g.failed()) {
    parse_pat(g);
    if (!g.peek_punct(',')) break;
    g.bump();
  }
}

// A group of patterns: `(a, b)`, `[a, ..]`, `S(a, b)`.
void parse_pat_group(Parser& p) {
  const Token& group = p.bump();
  Parser g = p.group(group);
  parse_pat_list(g);
  p.finish_group(g);
}

// `S { a, ref b, c: pat, 0: pat, .. }` after its path.
void parse_pat_struct(Parser& p) {
  const Token& brace = p.bump();
  Parser g = p.group(brace);
  while (!g.at_end() && !g.failed()) {
    if (g.peek_puncts("..")) {
      g.expect_puncts2("..");
      break;
    }
    parse_outer_attributes(g);
    const Token* t = g.peek();
    bool named = t && (t->kind == tokens::Kind::Literal || g.peek_ident()) &&
                 g.peek_punct(':', 1) && !g.peek_puncts("::", 1);
    if (named) {
      g.bump();
      g.bump();
      parse_pat(g);
    } else {
      parse_pat_no_top_alt(g);
    }
    if (!g.peek_punct(',')) break;
    g.bump();
  }
  p.finish_group(g);
}

// A pattern that starts with a path: `None`, `a::B(x)`, `S { .. }`, `m!()`,
// `A..=B`.
void parse_pat_path(Parser& p) {
  bool qself = parse_qpath(p, PathStyle::Expr);
  if (p.failed()) return;
  const Token* next = p.peek(1);
  if (!qself && p.peek_punct('!') && next &&
      next->kind == tokens::Kind::Group && next->delimiter != Delimiter::None) {
    parse_macro_after_path(p);
  } else if (p.peek_group(Delimiter::Parenthesis)) {
    parse_pat_group(p);
  } else if (p.peek_group(Delimiter::Brace)) {
    parse_pat_struct(p);
  } else if (peek_range_limits(p)) {
    finish_range(p);
  }
}

// `ref mut x @ subpattern`
void parse_pat_ident(Parser& p) {
  if (p.peek_word("ref")) p.bump();
  if (p.peek_word("mut")) p.bump();
  p.expect_ident();
  if (p.peek_punct('@')) {
    p.bump();
    parse_pat_no_top_alt(p);
  }
}

}  // namespace

void parse_range_limits(Parser& p) {
  p.bump();
  const Token& dot2 = p.bump();
  if (dot2.spacing == tokens::Spacing::Joint && p.peek_punct('=')) p.bump();
}

// PatternNoTopAlt: `_`, `x`, `ref x`, `1`, `-1`, `1..=9`, `..=9`, `..`,
// `&p`, `(a, b)`, `[a, ..]`, `a::B`, `S(a)`, `S { a }`, `m!()`
void parse_pat_no_top_alt(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  const Token* t = p.peek();
  if (!t) {
    p.fail_expected("pattern");
    return;
  }
  NodeId n = p.open(Kind::Pat);
  if (t->is_word("_")) {
    p.bump();
  } else if (peek_range_limits(p)) {
    if (!p.peek_puncts("..=")) {
      p.expect_puncts2("..");
    } else {
      parse_range_limits(p);
      parse_range_bound(p);
    }
  } else if (t->is_punct('&')) {
    p.bump();
    if (p.peek_word("mut")) p.bump();
    parse_pat_no_top_alt(p);
  } else if (t->is_group(Delimiter::Parenthesis) ||
             t->is_group(Delimiter::Bracket)) {
    parse_pat_group(p);
  } else if (t->is_group(Delimiter::None)) {
    const Token& header = p.bump();
    Parser g = p.group(header);
    parse_pat(g);
    p.finish_group(g);
  } else if (peek_literal(p) || (t->is_punct('-') && peek_literal(p, 1))) {
    parse_pat_lit(p);
    if (peek_range_limits(p)) finish_range(p);
  } else if (t->is_word("ref") || t->is_word("mut")) {
    parse_pat_ident(p);
  } else if (p.peek_ident() && !p.peek_puncts("::", 1) &&
             !p.peek_punct('!', 1) &&
             !p.peek_group(Delimiter::Parenthesis, 1) &&
             !p.peek_group(Delimiter::Brace, 1) && !p.peek_puncts("..", 1)) {
    parse_pat_ident(p);
  } else if (peek_segment_ident(p) || p.peek_puncts("::") ||
             p.peek_punct('<')) {
    parse_pat_path(p);
  } else {
    p.fail_expected("pattern");
  }
  p.close(n);
}

// Pattern: `A | B`, `| A | B`, or one PatternNoTopAlt; with alternatives,
// a Pat over one Pat per alternative.
void parse_pat(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  NodeId n = p.tree().end();
  bool leading_vert = p.peek_punct('|');
  if (leading_vert) {
    p.open(Kind::Pat);
    p.bump();
  }
  parse_pat_no_top_alt(p);
  if (!leading_vert) {
    if (p.failed() || !p.peek_punct('|')) return;
    p.tree().insert_parent(n, Kind::Pat);
  }
  while (!p.failed() && p.peek_punct('|')) {
    p.bump();
    parse_pat_no_top_alt(p);
  }
  p.close(n);
}

}  // namespace zarn::syntax::internal
