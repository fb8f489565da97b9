// Parsing paths, qualified paths, attributes, visibility, lifetimes, macro
// invocations and const arguments. Multi-character punctuation (`::`, `->`,
// `>>`) arrives as single characters, the leading ones joint; paths take
// `::` as two tokens and never split anything.
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_internal.h"
#include "syntax/ty.h"

namespace zarn::syntax {

using internal::AllowPlus;

namespace internal {

bool peek_segment_ident(const Parser& p, std::size_t n) {
  const Token* t = p.peek(n);
  if (!t || !t->is_ident()) return false;
  if (t->raw || !is_keyword(t->text)) return t->text != "_";
  return t->text == "self" || t->text == "super" || t->text == "crate" ||
         t->text == "Self";
}

bool peek_const_arg(const Parser& p) {
  const Token* t = p.peek();
  if (!t) return false;
  if (t->kind == tokens::Kind::Literal) return true;
  if (t->is_punct('-')) {
    const Token* next = p.peek(1);
    return next && next->kind == tokens::Kind::Literal;
  }
  return t->is_word("true") || t->is_word("false") ||
         t->is_group(Delimiter::Brace);
}

Box<Expr> parse_const_arg(Parser& p) {
  // A const argument ends at `,` or `>`, which an expression parser would
  // read as an operator; the argument's tokens are therefore parsed alone.
  std::size_t n = p.peek_punct('-') ? 2 : 1;
  Parser sub = p.take(n);
  Box<Expr> out(parse_expr(sub));
  p.finish_group(sub);
  return out;
}

void parse_path_segment_into(Parser& p, PathStyle style, PathSegment& seg) {
  if (!peek_segment_ident(p)) {
    p.fail_expected("identifier");
    return;
  }
  seg.ident = p.bump();
  if (style == PathStyle::Mod) return;
  if (p.peek_puncts("::") && p.peek_punct('<', 2)) {
    auto& args = seg.arguments.kind.emplace<AngleBracketedGenericArguments>();
    args.colon2 = p.expect_puncts2("::");
    parse_angle_args_into(p, args);
  } else if (style == PathStyle::Type && p.peek_punct('<')) {
    parse_angle_args_into(
        p, seg.arguments.kind.emplace<AngleBracketedGenericArguments>());
  } else if (style == PathStyle::Type && p.peek_group(Delimiter::Parenthesis)) {
    // `Fn(A, B) -> C`
    auto& args = seg.arguments.kind.emplace<ParenthesizedGenericArguments>();
    args.paren = p.bump();
    Parser g = p.group(args.paren);
    while (!g.at_end() && !g.failed()) {
      parse_type_into(g, AllowPlus::Yes, args.inputs.items.emplace_back());
      if (!g.peek_punct(',')) break;
      args.inputs.push_sep(g.bump());
    }
    p.finish_group(g);
    args.output = parse_return_type(p);
  }
}

void parse_path_rest(Parser& p, PathStyle style, Path& path) {
  while (!p.failed() && p.peek_puncts("::") && peek_segment_ident(p, 2)) {
    path.segments.push_sep(p.expect_puncts2("::"));
    parse_path_segment_into(p, style, path.segments.items.emplace_back());
  }
}

void parse_path_into(Parser& p, PathStyle style, Path& path) {
  if (p.peek_puncts("::")) path.leading_colon = p.expect_puncts2("::");
  parse_path_segment_into(p, style, path.segments.items.emplace_back());
  parse_path_rest(p, style, path);
}

}  // namespace internal

// Path: `::a::b<T>::c`, `a::<T>` (Expr), `Fn(A) -> B` (Type)
Path parse_path(Parser& p, PathStyle style) {
  Path path;
  internal::parse_path_into(p, style, path);
  return path;
}

// QualifiedPath: `<T as a::Trait>::Out`, `<T>::Out`
void parse_qpath(Parser& p, PathStyle style, std::optional<QSelf>& qself,
                 Path& path) {
  if (!p.peek_punct('<')) {
    internal::parse_path_into(p, style, path);
    return;
  }
  QSelf& q = qself.emplace();
  q.lt = p.bump();
  q.ty = internal::parse_boxed_type(p, AllowPlus::Yes);
  if (p.peek_word("as")) {
    q.as_token = p.bump();
    internal::parse_path_into(p, PathStyle::Type, path);
    q.position = path.segments.size();
  }
  q.gt = p.expect_punct('>');
  Punct2 colons = p.expect_puncts2("::");
  if (q.position == 0) {
    path.leading_colon = colons;
  } else {
    path.segments.push_sep(colons);
  }
  internal::parse_path_segment_into(p, style, path.segments.items.emplace_back());
  internal::parse_path_rest(p, style, path);
}

// Lifetime: `'a`
Lifetime parse_lifetime(Parser& p) { return p.expect_lifetime(); }

// ReturnType: `-> T` (no top-level `+`) or nothing.
ReturnType parse_return_type(Parser& p) {
  ReturnType out;
  if (p.peek_puncts("->")) {
    out.arrow = p.expect_puncts2("->");
    out.ty = internal::parse_boxed_type(p, AllowPlus::No);
  }
  return out;
}

// MacroInvocation after its path: `! (tokens)`, `! [tokens]`, `! {tokens}`
Macro parse_macro_after_path(Parser& p, Path path) {
  Macro mac;
  mac.path = std::move(path);
  mac.bang = p.expect_punct('!');
  const Token* t = p.peek();
  if (!p.failed() && (!t || t->kind != tokens::Kind::Group ||
                      t->delimiter == Delimiter::None)) {
    p.fail_expected("one of `(`, `[`, `{`");
    return mac;
  }
  if (p.failed()) return mac;
  mac.delimiter = p.bump();
  Parser g = p.group(mac.delimiter);
  mac.tokens.append(g.cursor().position(), g.cursor().end());
  return mac;
}

namespace {

// An attribute's path: keywords are allowed as segments (`#[unsafe(...)]`),
// generic arguments are not.
Path parse_attr_path(Parser& p) {
  Path path;
  if (p.peek_puncts("::")) path.leading_colon = p.expect_puncts2("::");
  for (;;) {
    const Token* t = p.peek();
    if (!t || !t->is_ident()) {
      p.fail_expected("identifier");
      return path;
    }
    path.segments.push(PathSegment{p.bump(), {}});
    const Token* next = p.peek(2);
    if (!p.peek_puncts("::") || !next || !next->is_ident()) return path;
    path.segments.push_sep(p.expect_puncts2("::"));
  }
}

// Attribute: `#[path]`, `#[path(tokens)]`, `#[path = expr]`, with `!` after
// `#` for inner attributes.
void parse_attribute_into(Parser& p, bool inner, Attribute& attr) {
  attr.pound = p.bump();
  if (inner) attr.bang = p.bump();
  attr.bracket = p.expect_group(Delimiter::Bracket);
  Parser outer = p.group(attr.bracket);
  // `#[$m]` with a macro_rules! `$m:meta`: the meta arrives in an invisible
  // group filling the brackets.
  Parser g = outer;
  if (outer.peek_group(Delimiter::None) && !outer.peek(1)) {
    attr.meta_group = outer.bump();
    g = outer.group(*attr.meta_group);
  }
  attr.path = parse_attr_path(g);
  if (g.peek_punct('=')) {
    AttrNameValue nv;
    nv.eq = g.bump();
    nv.value = Box<Expr>(parse_expr(g));
    attr.args = std::move(nv);
  } else if (const Token* t = g.peek();
             t && t->kind == tokens::Kind::Group &&
             t->delimiter != Delimiter::None) {
    AttrList list;
    list.delimiter = g.bump();
    Parser inside = g.group(list.delimiter);
    list.tokens.append(inside.cursor().position(), inside.cursor().end());
    attr.args = std::move(list);
  }
  if (attr.meta_group) outer.finish_group(g);
  p.finish_group(attr.meta_group ? outer : g);
}

// How many attributes start at the parser's position (`#` then a bracket
// group, after `!` for inner ones), so that the list is allocated once.
std::size_t count_attributes(const Parser& p, bool inner) {
  std::size_t n = 0;
  for (Cursor c = p.cursor();; ++n) {
    const Token* pound = c.peek();
    if (!pound || !pound->is_punct('#')) return n;
    c.advance();
    if (inner) {
      const Token* bang = c.peek();
      if (!bang || !bang->is_punct('!')) return n;
      c.advance();
    }
    const Token* bracket = c.peek();
    if (!bracket || !bracket->is_group(Delimiter::Bracket)) return n;
    c.advance();
  }
}

}  // namespace

// OuterAttributes: `#[a] #[b = 1]`
std::vector<Attribute> parse_outer_attributes(Parser& p) {
  std::vector<Attribute> attrs;
  const std::size_t n = count_attributes(p, false);
  if (p.failed() || n == 0) return attrs;
  attrs.reserve(internal::reserved_entries(n));
  for (std::size_t i = 0; i < n && !p.failed(); ++i) {
    parse_attribute_into(p, false, attrs.emplace_back());
  }
  return attrs;
}

// InnerAttributes: `#![a]`
std::vector<Attribute> parse_inner_attributes(Parser& p) {
  std::vector<Attribute> attrs;
  const std::size_t n = count_attributes(p, true);
  if (p.failed() || n == 0) return attrs;
  attrs.reserve(internal::reserved_entries(n));
  for (std::size_t i = 0; i < n && !p.failed(); ++i) {
    parse_attribute_into(p, true, attrs.emplace_back());
  }
  return attrs;
}

// Visibility: `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in a::b)`.
// `pub (u8, u16)` in a tuple struct is `pub` and a tuple type, which is why
// the group's contents decide.
Visibility parse_visibility(Parser& p) {
  Visibility vis;
  if (const Token* g = p.peek(); g && g->is_group(Delimiter::None)) {
    // `$vis:vis` from macro_rules!: an invisible group holding a visibility,
    // or nothing at all.
    const Token* first = g->extent ? g + 1 : nullptr;
    if (first && !first->is_word("pub")) return vis;
    Token header = p.bump();
    Parser inner = p.group(header);
    vis = parse_visibility(inner);
    p.finish_group(inner);
    vis.group = header;
    return vis;
  }
  if (!p.peek_word("pub")) return vis;
  vis.pub_token = p.bump();
  const Token* group = p.peek();
  if (!group || !group->is_group(Delimiter::Parenthesis)) return vis;
  Cursor inside(group + 1, group + 1 + group->extent, group->span_close);
  const Token* first = inside.peek();
  bool restricted = false;
  if (first && first->is_word("in")) {
    restricted = true;
  } else if (first && (first->is_word("crate") || first->is_word("self") ||
                       first->is_word("super"))) {
    restricted = inside.peek(1) == nullptr;
  }
  if (!restricted) return vis;
  vis.paren = p.bump();
  Parser g = p.group(*vis.paren);
  if (g.peek_word("in")) vis.in_token = g.bump();
  vis.path = parse_path(g, PathStyle::Mod);
  p.finish_group(g);
  return vis;
}

}  // namespace zarn::syntax
