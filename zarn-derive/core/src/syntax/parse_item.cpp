// Parsing a derive input (struct, enum or union with its fields and variants)
// and the entry points that parse a whole token stream.
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax {

namespace {

using internal::AllowPlus;

enum class FieldStyle { Named, Unnamed };

// Field: `#[a] pub name: Type` or `#[a] pub Type`
void parse_field(Parser& p, FieldStyle style) {
  NodeId n = p.open(Kind::Field);
  internal::parse_outer_attributes(p);
  internal::parse_visibility(p);
  if (style == FieldStyle::Named) {
    p.tree().set_flag(n, Flag::kNamed);
    p.expect_ident();
    p.expect_punct(':');
  }
  internal::parse_type(p, AllowPlus::Yes);
  p.close(n);
}

// FieldsNamed `{ a: A, b: B, }` or FieldsUnnamed `(A, B,)`, at the group.
void parse_fields(Parser& p, FieldStyle style) {
  const bool named = style == FieldStyle::Named;
  NodeId n = p.open(named ? Kind::FieldsNamed : Kind::FieldsUnnamed);
  Token header =
      p.expect_group(named ? Delimiter::Brace : Delimiter::Parenthesis);
  Parser g = p.group(header);
  while (!g.failed() && !g.at_end()) {
    parse_field(g, style);
    if (g.at_end()) break;
    g.expect_punct(',');
  }
  p.finish_group(g);
  p.close(n);
}

// Variant: `#[a] Name`, `Name(A)`, `Name { a: A }`, `Name = 3`
void parse_variant(Parser& p) {
  NodeId n = p.open(Kind::Variant);
  internal::parse_outer_attributes(p);
  p.expect_ident();
  if (p.peek_group(Delimiter::Brace)) {
    parse_fields(p, FieldStyle::Named);
  } else if (p.peek_group(Delimiter::Parenthesis)) {
    parse_fields(p, FieldStyle::Unnamed);
  }
  if (p.peek_punct('=')) {
    p.tree().set_flag(n, Flag::kHasDiscriminant);
    p.bump();
    internal::parse_expr(p);
  }
  p.close(n);
}

// StructBody: `where ... { fields }`, `(fields) where ... ;`, `where ... ;`
void parse_struct_body(Parser& p) {
  const bool where = internal::parse_where_clause(p);
  if (p.peek_group(Delimiter::Brace)) {
    parse_fields(p, FieldStyle::Named);
  } else if (!where && p.peek_group(Delimiter::Parenthesis)) {
    parse_fields(p, FieldStyle::Unnamed);
    internal::parse_where_clause(p);
    p.expect_punct(';');
  } else if (p.peek_punct(';')) {
    p.bump();
  } else {
    p.fail_expected(where ? "one of `{`, `;`"
                          : "one of `where`, `{`, `(`, `;`");
  }
}

// EnumBody: `where ... { variants }`
void parse_enum_body(Parser& p) {
  internal::parse_where_clause(p);
  NodeId n = p.open(Kind::Variants);
  const Token& brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(brace);
  while (!g.failed() && !g.at_end()) {
    parse_variant(g);
    if (g.at_end()) break;
    g.expect_punct(',');
  }
  p.finish_group(g);
  p.close(n);
}

// DeriveInput: `#[a] pub struct Name<T> where ... { ... }`, likewise `enum`
// and `union`.
void parse_derive_input_at(Parser& p) {
  NodeId n = p.open(Kind::DeriveInput);
  internal::parse_outer_attributes(p);
  internal::parse_visibility(p);
  enum class Keyword { Struct, Enum, Union } keyword;
  if (p.peek_word("struct")) {
    keyword = Keyword::Struct;
  } else if (p.peek_word("enum")) {
    keyword = Keyword::Enum;
  } else if (p.peek_word("union")) {
    // Elsewhere `union` is also a name, but nothing else can follow an
    // item's visibility here: `union _ {}` lacks a name, like `struct _ {}`.
    keyword = Keyword::Union;
  } else {
    p.fail_expected("one of `struct`, `enum`, `union`");
    return;
  }
  p.bump();
  p.expect_ident();
  internal::parse_generics(p);
  switch (keyword) {
    case Keyword::Struct:
      parse_struct_body(p);
      break;
    case Keyword::Enum:
      p.tree().set_flag(n, Flag::kEnum);
      parse_enum_body(p);
      break;
    case Keyword::Union:
      p.tree().set_flag(n, Flag::kUnion);
      internal::parse_where_clause(p);
      parse_fields(p, FieldStyle::Named);
      break;
  }
  p.close(n);
}

enum class Production { DeriveInput, WherePredicate, Type };

// Parses the whole of `stream` as one production into `tree`, requiring
// every token consumed. The node array is reserved once: about two nodes per
// token covers real items (a lone `T` is three nodes, but takes a separator
// or a bracket with it), and the tree grows past that if it must.
bool parse_all(const TokenStream& stream, Production what, Tree& tree,
               Error& error) {
  const std::size_t reserve = 2 * stream.size() + 8;
  tree.reset(stream.tokens.data(), reserve < 0x7fffffffu
                                       ? static_cast<std::uint32_t>(reserve)
                                       : 0x7fffffffu);
  ParseState state;
  state.tree = &tree;
  Parser p(Cursor(stream), &state);
  switch (what) {
    case Production::DeriveInput:
      parse_derive_input_at(p);
      break;
    case Production::WherePredicate:
      internal::parse_where_predicate(p);
      break;
    case Production::Type:
      internal::parse_type(p, AllowPlus::Yes);
      break;
  }
  p.expect_end();
  if (!p.failed()) return true;
  error = p.take_error();
  return false;
}

}  // namespace

bool parse_derive_input(const TokenStream& item, Tree& tree, Error& error) {
  return parse_all(item, Production::DeriveInput, tree, error);
}

bool parse_where_predicate(const TokenStream& tokens, Tree& tree,
                           Error& error) {
  return parse_all(tokens, Production::WherePredicate, tree, error);
}

bool parse_type_tokens(const TokenStream& tokens, Tree& tree, Error& error) {
  return parse_all(tokens, Production::Type, tree, error);
}

const Token* parse_single_ident(Cursor args) {
  const Token* t = args.peek();
  if (!t || !t->is_ident() || (!t->raw && is_keyword(t->text))) return nullptr;
  return args.peek(1) ? nullptr : t;
}

}  // namespace zarn::syntax
