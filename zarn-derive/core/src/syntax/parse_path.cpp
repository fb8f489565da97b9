// Parsing paths, qualified paths, attributes, visibility, lifetimes, macro
// invocations and const arguments. Multi-character punctuation (`::`, `->`,
// `>>`) arrives as single characters, the leading ones joint; paths take
// `::` as two tokens and never split anything.
#include "syntax/parse_internal.h"

namespace zarn::syntax::internal {

bool peek_segment_ident(const Parser& p, std::size_t n) {
  const Token* t = n == 0 ? p.peek() : p.peek(n);
  if (!t || !t->is_ident()) return false;
  // `_` is a keyword, and a raw identifier is never `_`.
  if (t->raw || !is_keyword(t->text)) return true;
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

void parse_const_arg(Parser& p) {
  // A const argument ends at `,` or `>`, which an expression parser would
  // read as an operator; the argument's tokens are therefore parsed alone.
  std::size_t n = p.peek_punct('-') ? 2 : 1;
  Parser sub = p.take(n);
  parse_expr(sub);
  p.finish_group(sub);
}

namespace {

// ParenArgs: `(A, B) -> C` after a trait's name.
void parse_paren_args(Parser& p) {
  NodeId n = p.open(Kind::ParenArgs);
  const Token& paren = p.bump();
  Parser g = p.group(paren);
  while (!g.at_end() && !g.failed()) {
    parse_type(g, AllowPlus::Yes);
    if (!g.peek_punct(',')) break;
    g.bump();
  }
  p.finish_group(g);
  parse_return_type(p);
  p.close(n);
}

// PathSegment: `ident`, `ident::<T>`, and in types `Ident<T>` and
// `Fn(A) -> B`.
void parse_path_segment(Parser& p, PathStyle style) {
  if (!peek_segment_ident(p)) {
    p.fail_expected("identifier");
    return;
  }
  NodeId seg = p.open(Kind::PathSegment);
  p.bump();
  if (style != PathStyle::Mod) {
    if (p.peek_puncts("::") && p.peek_punct('<', 2)) {
      parse_angle_args(p);
    } else if (style == PathStyle::Type && p.peek_punct('<')) {
      parse_angle_args(p);
    } else if (style == PathStyle::Type &&
               p.peek_group(Delimiter::Parenthesis)) {
      parse_paren_args(p);
    }
  }
  p.close(seg);
}

}  // namespace

void parse_path_rest(Parser& p, PathStyle style) {
  while (!p.failed() && p.peek_puncts("::") && peek_segment_ident(p, 2)) {
    p.expect_puncts2("::");
    parse_path_segment(p, style);
  }
}

// Path: `::a::b<T>::c`, `a::<T>` (Expr), `Fn(A) -> B` (Type)
void parse_path(Parser& p, PathStyle style) {
  NodeId n = p.open(Kind::Path);
  if (p.peek_puncts("::")) {
    p.expect_puncts2("::");
    p.tree().set_flag(n, Flag::kLeadingColon);
  }
  parse_path_segment(p, style);
  parse_path_rest(p, style);
  p.close(n);
}

// QualifiedPath: `<T as a::Trait>::Out`, `<T>::Out`
bool parse_qpath(Parser& p, PathStyle style) {
  if (!p.peek_punct('<')) {
    parse_path(p, style);
    return false;
  }
  p.bump();
  parse_type(p, AllowPlus::Yes);
  if (p.peek_word("as")) {
    p.bump();
    parse_path(p, PathStyle::Type);
  }
  p.expect_punct('>');
  NodeId n = p.open(Kind::Path);
  p.tree().set_flag(n, Flag::kLeadingColon);
  p.expect_puncts2("::");
  parse_path_segment(p, style);
  parse_path_rest(p, style);
  p.close(n);
  return true;
}

// Lifetime: `'a`, or a macro_rules! `$l:lifetime`: the same two tokens in an
// invisible group, which peek_lifetime has checked to hold exactly them.
void parse_lifetime(Parser& p) {
  if (p.failed()) return;
  if (!p.peek_lifetime()) {
    p.fail_expected("lifetime");
    return;
  }
  NodeId n = p.open(Kind::Lifetime);
  if (p.peek_group(Delimiter::None)) {
    p.tree().set_flag(n, Flag::kGrouped);
    p.bump();
  } else {
    p.bump();
    p.bump();
  }
  p.close(n);
}

// ReturnType: `-> T` (no top-level `+`) or nothing.
void parse_return_type(Parser& p) {
  if (!p.peek_puncts("->")) return;
  NodeId n = p.open(Kind::ReturnType);
  p.expect_puncts2("->");
  parse_type(p, AllowPlus::No);
  p.close(n);
}

// MacroInvocation after its path: `! (tokens)`, `! [tokens]`, `! {tokens}`
void parse_macro_after_path(Parser& p) {
  p.expect_punct('!');
  const Token* t = p.peek();
  if (!p.failed() && (!t || t->kind != tokens::Kind::Group ||
                      t->delimiter == Delimiter::None)) {
    p.fail_expected("one of `(`, `[`, `{`");
    return;
  }
  if (p.failed()) return;
  p.bump();
}

namespace {

// An attribute's path: keywords are allowed as segments (`#[unsafe(...)]`),
// generic arguments are not.
void parse_attr_path(Parser& p) {
  NodeId n = p.open(Kind::Path);
  if (p.peek_puncts("::")) {
    p.expect_puncts2("::");
    p.tree().set_flag(n, Flag::kLeadingColon);
  }
  for (;;) {
    const Token* t = p.peek();
    if (!t || !t->is_ident()) {
      p.fail_expected("identifier");
      return;
    }
    NodeId seg = p.open(Kind::PathSegment);
    p.bump();
    p.close(seg);
    if (!p.peek_puncts("::")) break;
    const Token* next = p.peek(2);
    if (!next || !next->is_ident()) break;
    p.expect_puncts2("::");
  }
  p.close(n);
}

enum class AttrStyle { Outer, Inner };

// Attribute: `#[path]`, `#[path(tokens)]`, `#[path = expr]`, with `!` after
// `#` for inner attributes.
void parse_attribute(Parser& p, AttrStyle style) {
  NodeId n = p.open(Kind::Attribute);
  p.bump();
  if (style == AttrStyle::Inner) {
    p.tree().set_flag(n, Flag::kInner);
    p.bump();
  }
  const Token& bracket = p.expect_group(Delimiter::Bracket);
  Parser outer = p.group(bracket);
  // `#[$m]` with a macro_rules! `$m:meta`: the meta arrives in an invisible
  // group filling the brackets.
  Parser g = outer;
  const bool grouped = outer.peek_group(Delimiter::None) && !outer.peek(1);
  if (grouped) {
    p.tree().set_flag(n, Flag::kGrouped);
    const Token& meta = outer.bump();
    g = outer.group(meta);
  }
  parse_attr_path(g);
  if (g.peek_punct('=')) {
    g.bump();
    parse_expr(g);
  } else if (const Token* t = g.peek(); t && t->kind == tokens::Kind::Group &&
                                        t->delimiter != Delimiter::None) {
    g.bump();  // The arguments: one token tree, never parsed.
  }
  if (grouped) outer.finish_group(g);
  p.finish_group(grouped ? outer : g);
  p.close(n);
}

}  // namespace

// OuterAttributes: `#[a] #[b = 1]`
void parse_outer_attributes(Parser& p) {
  while (!p.failed() && p.peek_punct('#') &&
         p.peek_group(Delimiter::Bracket, 1)) {
    parse_attribute(p, AttrStyle::Outer);
  }
}

// InnerAttributes: `#![a]`
void parse_inner_attributes(Parser& p) {
  while (!p.failed() && p.peek_punct('#') && p.peek_punct('!', 1) &&
         p.peek_group(Delimiter::Bracket, 2)) {
    parse_attribute(p, AttrStyle::Inner);
  }
}

namespace {

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in a::b)`, at `pub`.
// `pub (u8, u16)` in a tuple struct is `pub` and a tuple type, which is why
// the group's contents decide.
void parse_pub(Parser& p) {
  p.bump();
  const Token* group = p.peek();
  if (!group || !group->is_group(Delimiter::Parenthesis)) return;
  Cursor inside(group + 1, group + 1 + group->extent, group->span_close);
  const Token* first = inside.peek();
  bool restricted = false;
  if (first && first->is_word("in")) {
    restricted = true;
  } else if (first && (first->is_word("crate") || first->is_word("self") ||
                       first->is_word("super"))) {
    restricted = inside.peek(1) == nullptr;
  }
  if (!restricted) return;
  const Token& paren = p.bump();
  Parser g = p.group(paren);
  if (g.peek_word("in")) g.bump();
  parse_path(g, PathStyle::Mod);
  p.finish_group(g);
}

}  // namespace

// Visibility: `pub`, `pub(crate)`, `pub(in a::b)`, or a macro_rules!
// `$vis:vis`: an invisible group holding a visibility, or nothing at all.
void parse_visibility(Parser& p) {
  const Token* t = p.peek();
  if (t && t->is_group(Delimiter::None)) {
    const Token* first = t->extent ? t + 1 : nullptr;
    if (first && !first->is_word("pub")) return;
    NodeId n = p.open(Kind::Visibility);
    p.tree().set_flag(n, Flag::kGrouped);
    const Token& header = p.bump();
    Parser inner = p.group(header);
    if (first) parse_pub(inner);
    p.finish_group(inner);
    p.close(n);
    return;
  }
  if (!p.peek_word("pub")) return;
  NodeId n = p.open(Kind::Visibility);
  parse_pub(p);
  p.close(n);
}

}  // namespace zarn::syntax::internal
