// Parsing patterns: wildcards, bindings, literals, ranges, paths, tuple and
// struct patterns, slices, references, alternatives, rest patterns, macro
// invocations and parenthesised or invisible-group patterns.
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_expr_internal.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax {

namespace internal {

namespace {

bool peek_literal(const Parser& p, std::size_t n = 0) {
  const Token* t = p.peek(n);
  return t && (t->kind == tokens::Kind::Literal || t->is_word("true") ||
               t->is_word("false"));
}

// `1`, `-1`, `'a'`, `true`
Pat parse_pat_lit(Parser& p) {
  PatLit lit;
  if (p.peek_punct('-')) lit.minus = p.bump();
  if (!peek_literal(p)) {
    p.fail_expected("literal");
    return {};
  }
  lit.lit = p.bump();
  return Pat{std::move(lit)};
}

bool peek_range_end(const Parser& p) {
  return peek_literal(p) || (p.peek_punct('-') && peek_literal(p, 1)) ||
         peek_segment_ident(p) || p.peek_puncts("::") || p.peek_punct('<');
}

// A range bound: a literal, a negative literal or a path.
Pat parse_range_bound(Parser& p) {
  if (peek_literal(p) || p.peek_punct('-')) return parse_pat_lit(p);
  PatPath path;
  parse_qpath(p, PathStyle::Expr, path.qself, path.path);
  return Pat{std::move(path)};
}

// `...` in a pattern: the inclusive range of editions before 2021.
RangeLimits parse_pat_range_limits(Parser& p) {
  if (!p.peek_puncts("...")) return parse_range_limits(p);
  RangeLimits limits;
  limits.dot1 = p.bump();
  limits.dot2 = p.bump();
  limits.last = p.bump();
  return limits;
}

// `start..`, `start..end`, `start..=end`, `start...end` once the start is
// known.
Pat finish_range(Parser& p, Pat start) {
  PatRange range;
  range.start = Box<Pat>(std::move(start));
  range.limits = parse_pat_range_limits(p);
  if (peek_range_end(p)) range.end = Box<Pat>(parse_range_bound(p));
  return Pat{std::move(range)};
}

// `S { a, ref b, c: pat, 0: pat, .. }` after its path.
PatStruct parse_pat_struct(Parser& p, std::optional<QSelf> qself, Path path) {
  PatStruct out;
  out.qself = std::move(qself);
  out.path = std::move(path);
  out.brace = p.bump();
  Parser g = p.group(out.brace);
  while (!g.at_end() && !g.failed()) {
    if (g.peek_puncts("..")) {
      out.rest = g.expect_puncts2("..");
      break;
    }
    FieldPat field;
    field.attrs = parse_outer_attributes(g);
    const Token* t = g.peek();
    bool named = t && (t->kind == tokens::Kind::Literal || g.peek_ident()) &&
                 g.peek_punct(':', 1) && !g.peek_puncts("::", 1);
    if (named) {
      field.member = g.bump();
      field.colon = g.bump();
      field.pat = Box<Pat>(parse_pat(g));
    } else {
      field.pat = Box<Pat>(parse_pat_no_top_alt(g));
    }
    out.fields.push(std::move(field));
    if (!g.peek_punct(',')) break;
    out.fields.push_sep(g.bump());
  }
  p.finish_group(g);
  return out;
}

// A pattern that starts with a path: `None`, `a::B(x)`, `S { .. }`, `m!()`,
// `A..=B`.
Pat parse_pat_path(Parser& p) {
  std::optional<QSelf> qself;
  Path path;
  parse_qpath(p, PathStyle::Expr, qself, path);
  if (p.failed()) return {};
  const Token* next = p.peek(1);
  if (!qself && p.peek_punct('!') && next &&
      next->kind == tokens::Kind::Group && next->delimiter != Delimiter::None) {
    return Pat{PatMacro{parse_macro_after_path(p, std::move(path))}};
  }
  if (p.peek_group(Delimiter::Parenthesis)) {
    PatTupleStruct out;
    out.qself = std::move(qself);
    out.path = std::move(path);
    out.paren = p.bump();
    Parser g = p.group(out.paren);
    out.elems = parse_comma_list(g, parse_pat);
    p.finish_group(g);
    return Pat{std::move(out)};
  }
  if (p.peek_group(Delimiter::Brace)) {
    return Pat{parse_pat_struct(p, std::move(qself), std::move(path))};
  }
  Pat out{PatPath{std::move(qself), std::move(path)}};
  if (peek_range_limits(p)) return finish_range(p, std::move(out));
  return out;
}

// `ref mut x @ subpattern`
Pat parse_pat_ident(Parser& p) {
  PatIdent out;
  if (p.peek_word("ref")) out.by_ref = p.bump();
  if (p.peek_word("mut")) out.mutability = p.bump();
  out.ident = p.expect_ident();
  if (p.peek_punct('@')) {
    out.at = p.bump();
    out.subpat = Box<Pat>(parse_pat_no_top_alt(p));
  }
  return Pat{std::move(out)};
}

}  // namespace

bool peek_range_limits(const Parser& p) { return p.peek_puncts(".."); }

RangeLimits parse_range_limits(Parser& p) {
  RangeLimits limits;
  limits.dot1 = p.bump();
  limits.dot2 = p.bump();
  if (limits.dot2.spacing == tokens::Spacing::Joint && p.peek_punct('=')) {
    limits.last = p.bump();
  }
  return limits;
}


// PatternNoTopAlt: `_`, `x`, `ref x`, `1`, `-1`, `1..=9`, `..=9`, `..`,
// `&p`, `(a, b)`, `[a, ..]`, `a::B`, `S(a)`, `S { a }`, `m!()`
Pat parse_pat_no_top_alt(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return {};
  const Token* t = p.peek();
  if (!t) {
    p.fail_expected("pattern");
    return {};
  }
  if (t->is_word("_")) return Pat{PatWild{p.bump()}};
  if (peek_range_limits(p)) {
    bool closed = p.peek_puncts("..=");
    if (!closed) return Pat{PatRest{p.expect_puncts2("..")}};
    PatRange range;
    range.limits = parse_range_limits(p);
    range.end = Box<Pat>(parse_range_bound(p));
    return Pat{std::move(range)};
  }
  if (t->is_punct('&')) {
    PatReference out;
    out.and_token = p.bump();
    if (p.peek_word("mut")) out.mutability = p.bump();
    out.pat = Box<Pat>(parse_pat_no_top_alt(p));
    return Pat{std::move(out)};
  }
  if (t->is_group(Delimiter::Parenthesis)) {
    Token paren = p.bump();
    Parser g = p.group(paren);
    Pat out;
    if (g.at_end()) {
      out.kind = PatTuple{paren, {}};
    } else {
      Punctuated<Pat> elems = parse_comma_list(g, parse_pat);
      if (elems.size() == 1 && !elems.trailing() &&
          !holds_alternative<PatRest>(elems.items[0].kind)) {
        out.kind = PatParen{paren, Box<Pat>(std::move(elems.items[0]))};
      } else {
        out.kind = PatTuple{paren, std::move(elems)};
      }
    }
    p.finish_group(g);
    return out;
  }
  if (t->is_group(Delimiter::Bracket)) {
    PatSlice out;
    out.bracket = p.bump();
    Parser g = p.group(out.bracket);
    out.elems = parse_comma_list(g, parse_pat);
    p.finish_group(g);
    return Pat{std::move(out)};
  }
  if (t->is_group(Delimiter::None)) {
    PatParen out;
    out.paren = p.bump();
    Parser g = p.group(out.paren);
    out.pat = Box<Pat>(parse_pat(g));
    p.finish_group(g);
    return Pat{std::move(out)};
  }
  if (peek_literal(p) || (t->is_punct('-') && peek_literal(p, 1))) {
    Pat lit = parse_pat_lit(p);
    if (peek_range_limits(p)) return finish_range(p, std::move(lit));
    return lit;
  }
  if (t->is_word("ref") || t->is_word("mut")) return parse_pat_ident(p);
  if (p.peek_ident() && !p.peek_puncts("::", 1) &&
      !p.peek_punct('!', 1) && !p.peek_group(Delimiter::Parenthesis, 1) &&
      !p.peek_group(Delimiter::Brace, 1) && !p.peek_puncts("..", 1)) {
    return parse_pat_ident(p);
  }
  if (peek_segment_ident(p) || p.peek_puncts("::") || p.peek_punct('<')) {
    return parse_pat_path(p);
  }
  p.fail_expected("pattern");
  return {};
}

}  // namespace internal

// Pattern: `A | B`, `| A | B`, or one PatternNoTopAlt.
Pat parse_pat(Parser& p) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return {};
  std::optional<Token> leading_vert;
  if (p.peek_punct('|')) leading_vert = p.bump();
  Pat first = internal::parse_pat_no_top_alt(p);
  if (!leading_vert && !p.peek_punct('|')) return first;
  PatOr out;
  out.leading_vert = leading_vert;
  out.cases.push(std::move(first));
  while (!p.failed() && p.peek_punct('|')) {
    out.cases.push_sep(p.bump());
    out.cases.push(internal::parse_pat_no_top_alt(p));
  }
  return Pat{std::move(out)};
}

}  // namespace zarn::syntax
