// Parsing a derive input (struct, enum or union with its fields and variants)
// and the entry points that parse a whole token stream.
#include <utility>

#include "syntax/expr.h"
#include "syntax/item.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax {

namespace {

enum class FieldStyle { Named, Unnamed };

// Field: `#[a] pub name: Type` or `#[a] pub Type`, read into a field already
// in its list.
void parse_field_into(Parser& p, FieldStyle style, Field& field) {
  field.attrs = parse_outer_attributes(p);
  field.vis = parse_visibility(p);
  if (style == FieldStyle::Named) {
    field.ident = p.expect_ident();
    field.colon = p.expect_punct(':');
  }
  internal::parse_type_into(p, internal::AllowPlus::Yes, field.ty);
}

// How many comma-separated entries the run under `g` holds at its top level:
// the capacity a list of its fields or variants needs, so that the list is
// allocated once and its large entries are never moved.
std::size_t count_entries(const Parser& g) {
  Cursor c = g.cursor();
  if (c.at_end()) return 0;
  std::size_t n = 1;
  for (; !c.at_end(); c.advance()) {
    if (c.position()->is_punct(',')) ++n;
  }
  return n;
}

// `{ a: A, b: B, }` or `(A, B,)`: the fields of the group `header`.
void parse_field_list(Parser& p, const Token& header, FieldStyle style,
                      Punctuated<Field>& list) {
  Parser g = p.group(header);
  const std::size_t n = internal::reserved_entries(count_entries(g));
  list.items.reserve(n);
  list.seps.reserve(n);
  while (!g.failed() && !g.at_end()) {
    parse_field_into(g, style, list.items.emplace_back());
    if (g.at_end()) break;
    list.push_sep(g.expect_punct(','));
  }
  p.finish_group(g);
}

// `{ a: A, b: B, }`
FieldsNamed parse_fields_named(Parser& p) {
  FieldsNamed fields;
  fields.brace = p.expect_group(Delimiter::Brace);
  parse_field_list(p, fields.brace, FieldStyle::Named, fields.named);
  return fields;
}

// `(A, B,)`
FieldsUnnamed parse_fields_unnamed(Parser& p) {
  FieldsUnnamed fields;
  fields.paren = p.expect_group(Delimiter::Parenthesis);
  parse_field_list(p, fields.paren, FieldStyle::Unnamed, fields.unnamed);
  return fields;
}

// Variant: `#[a] Name`, `Name(A)`, `Name { a: A }`, `Name = 3`
Variant parse_variant(Parser& p) {
  Variant variant;
  variant.attrs = parse_outer_attributes(p);
  variant.ident = p.expect_ident();
  if (p.peek_group(Delimiter::Brace)) {
    variant.fields.kind = parse_fields_named(p);
  } else if (p.peek_group(Delimiter::Parenthesis)) {
    variant.fields.kind = parse_fields_unnamed(p);
  }
  if (p.peek_punct('=')) {
    variant.eq = p.bump();
    variant.discriminant = Box<Expr>(parse_expr(p));
  }
  return variant;
}

// StructBody: `where ... { fields }`, `(fields) where ... ;`, `where ... ;`
DataStruct parse_struct_body(Parser& p, Token struct_token,
                             Generics& generics) {
  DataStruct data;
  data.struct_token = struct_token;
  generics.where_clause = parse_where_clause(p);
  if (p.peek_group(Delimiter::Brace)) {
    data.fields.kind = parse_fields_named(p);
  } else if (!generics.where_clause && p.peek_group(Delimiter::Parenthesis)) {
    data.fields.kind = parse_fields_unnamed(p);
    generics.where_clause = parse_where_clause(p);
    data.semi = p.expect_punct(';');
  } else if (p.peek_punct(';')) {
    data.semi = p.bump();
  } else {
    p.fail_expected(generics.where_clause ? "one of `{`, `;`"
                                          : "one of `where`, `{`, `(`, `;`");
  }
  return data;
}

// EnumBody: `where ... { variants }`
DataEnum parse_enum_body(Parser& p, Token enum_token, Generics& generics) {
  DataEnum data;
  data.enum_token = enum_token;
  generics.where_clause = parse_where_clause(p);
  data.brace = p.expect_group(Delimiter::Brace);
  Parser g = p.group(data.brace);
  data.variants.items.reserve(internal::reserved_entries(count_entries(g)));
  while (!g.failed() && !g.at_end()) {
    data.variants.push(parse_variant(g));
    if (g.at_end()) break;
    data.variants.push_sep(g.expect_punct(','));
  }
  p.finish_group(g);
  return data;
}

// DeriveInput: `#[a] pub struct Name<T> where ... { ... }`, likewise `enum`
// and `union`.
DeriveInput parse_derive_input_at(Parser& p) {
  DeriveInput input;
  input.attrs = parse_outer_attributes(p);
  input.vis = parse_visibility(p);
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
    return input;
  }
  Token keyword_token = p.bump();
  input.ident = p.expect_ident();
  input.generics = parse_generics(p);
  switch (keyword) {
    case Keyword::Struct:
      input.data.kind = parse_struct_body(p, keyword_token, input.generics);
      break;
    case Keyword::Enum:
      input.data.kind = parse_enum_body(p, keyword_token, input.generics);
      break;
    case Keyword::Union: {
      DataUnion data;
      data.union_token = keyword_token;
      input.generics.where_clause = parse_where_clause(p);
      data.fields = parse_fields_named(p);
      input.data.kind = std::move(data);
      break;
    }
  }
  return input;
}

// Runs `parse` over the whole of `cursor`, requiring every token consumed.
template <class T, class F>
Parsed<T> parse_all(Cursor cursor, F parse) {
  ParseState state;
  Parser p(cursor, &state);
  T value = parse(p);
  p.expect_end();
  Parsed<T> out;
  if (p.failed()) {
    out.error = p.take_error();
  } else {
    out.value = std::move(value);
  }
  return out;
}

}  // namespace

const std::vector<Field>& Fields::list() const {
  static const std::vector<Field> kNone;
  if (auto* named = get_if<FieldsNamed>(&kind)) return named->named.items;
  if (auto* unnamed = get_if<FieldsUnnamed>(&kind)) {
    return unnamed->unnamed.items;
  }
  return kNone;
}

Parsed<DeriveInput> parse_derive_input(const TokenStream& item) {
  return parse_all<DeriveInput>(Cursor(item), parse_derive_input_at);
}

Parsed<WherePredicate> parse_where_predicate(const TokenStream& tokens) {
  return parse_all<WherePredicate>(
      Cursor(tokens), [](Parser& p) { return parse_where_predicate(p); });
}

Parsed<Token> parse_single_ident(Cursor args) {
  return parse_all<Token>(args, [](Parser& p) { return p.expect_ident(); });
}

Parsed<Type> parse_type_tokens(const TokenStream& tokens) {
  return parse_all<Type>(Cursor(tokens),
                         [](Parser& p) { return parse_type(p); });
}

}  // namespace zarn::syntax
