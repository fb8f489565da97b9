// Syntax-tree nodes for a derive input: the struct, enum or union a derive is
// written on, with its fields and variants, and the entry points that parse
// token streams given by the caller (whole items, where predicates, a single
// identifier, a type).
#ifndef ZARN_SYNTAX_ITEM_H_
#define ZARN_SYNTAX_ITEM_H_

#include <optional>
#include "syntax/one_of.h"
#include <vector>

#include "syntax/ty.h"
#include "tokens/error.h"

namespace zarn::syntax {

// `#[attr] pub name: Type` (named) or `#[attr] pub Type` (tuple).
struct Field {
  std::vector<Attribute> attrs;
  Visibility vis;
  std::optional<Token> ident;
  std::optional<Token> colon;
  Type ty;
  bool operator==(const Field&) const = default;
};

// `{ a: A, b: B }`
struct FieldsNamed {
  Token brace;  // Group header.
  Punctuated<Field> named;
  bool operator==(const FieldsNamed&) const = default;
};

// `(A, B)`
struct FieldsUnnamed {
  Token paren;  // Group header.
  Punctuated<Field> unnamed;
  bool operator==(const FieldsUnnamed&) const = default;
};

// Named, tuple, or unit (monostate).
struct Fields {
  OneOf<Empty, FieldsNamed, FieldsUnnamed> kind;
  // The fields in order, whatever the kind (empty for unit).
  const std::vector<Field>& list() const;
  ZARN_NODE_DECLARE(Fields);
};

// `#[attr] Name`, `Name(A, B)`, `Name { a: A }`, `Name = 3`.
struct Variant {
  std::vector<Attribute> attrs;
  Token ident;
  Fields fields;
  std::optional<Token> eq;
  Box<Expr> discriminant;  // Set exactly when eq is.
  bool operator==(const Variant&) const = default;
};

// `struct` plus its fields and, for tuple and unit structs, the `;`.
struct DataStruct {
  Token struct_token;
  Fields fields;
  std::optional<Token> semi;
  bool operator==(const DataStruct&) const = default;
};

struct DataEnum {
  Token enum_token;
  Token brace;  // Group header.
  Punctuated<Variant> variants;
  bool operator==(const DataEnum&) const = default;
};

struct DataUnion {
  Token union_token;
  FieldsNamed fields;
  bool operator==(const DataUnion&) const = default;
};

struct Data {
  OneOf<DataStruct, DataEnum, DataUnion> kind;
  ZARN_NODE_DECLARE(Data);
};

// The item a derive is written on. Printing emits, in source order: attrs,
// vis, the keyword (inside data), ident, generics' parameter list, then for
// named fields the where clause before the braces, for tuple structs after the
// parentheses, for unit structs before the `;`.
struct DeriveInput {
  std::vector<Attribute> attrs;
  Visibility vis;
  Token ident;
  Generics generics;
  Data data;
  bool operator==(const DeriveInput&) const = default;
};

// The result of an entry point: a value, or the first parse error.
template <class T>
struct [[nodiscard]] Parsed {
  std::optional<T> value;
  tokens::Error error;
  bool ok() const { return value.has_value(); }
};

// The whole stream as one struct, enum or union; every token must be consumed.
Parsed<DeriveInput> parse_derive_input(const TokenStream& item);
// The whole stream as one where predicate (`T: 'static`, `for<'a> F: Fn(&'a
// u8)`, `'a: 'b`).
Parsed<WherePredicate> parse_where_predicate(const TokenStream& tokens);
// The tokens under the cursor as exactly one identifier (raw allowed).
Parsed<Token> parse_single_ident(tokens::Cursor args);
// The whole stream as one type.
Parsed<Type> parse_type_tokens(const TokenStream& tokens);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_ITEM_H_
