// Printing derive inputs, their fields and variants. A struct's where clause
// sits before named fields but after tuple fields, so DeriveInput places it.
#include "syntax/print.h"

namespace zarn::syntax {

namespace {

// Rebuilds a struct, enum or union item from its parts. print(DeriveInput) does not go through
// print(Data): the keyword is stored in the data node, and the name and generics have to come
// between it and the body. A change to how a body prints may therefore be needed both there and in
// the overloads for the data kinds. print_where writes nothing for an item without the clause.
void print_where(const Generics& generics, TokenStream& out) {
  if (generics.where_clause) print(*generics.where_clause, out);
}

}  // namespace

// A tuple field has neither name nor colon, so `pub u8` prints just the visibility and type, while
// `pub a: u8` prints all four parts.
void print(const Field& node, TokenStream& out) {
  for (const Attribute& attr : node.attrs) print(attr, out);
  print(node.vis, out);
  if (node.ident) out.push(*node.ident);
  if (node.colon) out.push(*node.colon);
  print(node.ty, out);
}

void print(const FieldsNamed& node, TokenStream& out) {
  print_group(node.brace, out, [&] { print(node.named, out); });
}

void print(const FieldsUnnamed& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(node.unnamed, out); });
}

// The variant holds one alternative, so at most one test matches; a unit struct or variant matches
// neither and prints nothing.
void print(const Fields& node, TokenStream& out) {
  if (auto* named = get_if<FieldsNamed>(&node.kind)) print(*named, out);
  if (auto* unnamed = get_if<FieldsUnnamed>(&node.kind)) {
    print(*unnamed, out);
  }
}

void print(const Variant& node, TokenStream& out) {
  for (const Attribute& attr : node.attrs) print(attr, out);
  out.push(node.ident);
  print(node.fields, out);
  if (node.eq) {
    out.push(*node.eq);
    // The discriminant is read just when `=` is present, so a node with `eq` set must have one
    // too, as for `A = 3`.
    print(*node.discriminant, out);
  }
}

// The body without the item's name, generics or where clause.
void print(const DataStruct& node, TokenStream& out) {
  out.push(node.struct_token);
  print(node.fields, out);
  if (node.semi) out.push(*node.semi);
}

void print(const DataEnum& node, TokenStream& out) {
  out.push(node.enum_token);
  print_group(node.brace, out, [&] { print(node.variants, out); });
}

void print(const DataUnion& node, TokenStream& out) {
  out.push(node.union_token);
  print(node.fields, out);
}

void print(const Data& node, TokenStream& out) {
  visit([&](const auto& data) { print(data, out); }, node.kind);
}

void print(const DeriveInput& node, TokenStream& out) {
  for (const Attribute& attr : node.attrs) print(attr, out);
  print(node.vis, out);
  const Generics& generics = node.generics;
  if (auto* data = get_if<DataStruct>(&node.data.kind)) {
    out.push(data->struct_token);
    out.push(node.ident);
    print(generics, out);
    // `struct S<T>(T) where T: Copy;` takes this branch. Named and unit structs take the other, as
    // in `struct S<T> where T: Copy { a: T }`; for a unit struct the fields add nothing.
    if (holds_alternative<FieldsUnnamed>(data->fields.kind)) {
      print(data->fields, out);
      print_where(generics, out);
    } else {
      print_where(generics, out);
      print(data->fields, out);
    }
    // The `;` ends the item in either order, after the where clause of a tuple struct too.
    if (data->semi) out.push(*data->semi);
  } else if (auto* data = get_if<DataEnum>(&node.data.kind)) {
    out.push(data->enum_token);
    out.push(node.ident);
    print(generics, out);
    print_where(generics, out);
    // Opens the group directly, as print(DataEnum) would write the `enum` keyword again.
    print_group(data->brace, out, [&] { print(data->variants, out); });
  } else if (auto* data = get_if<DataUnion>(&node.data.kind)) {
    out.push(data->union_token);
    out.push(node.ident);
    print(generics, out);
    print_where(generics, out);
    print(data->fields, out);
  }
}

}  // namespace zarn::syntax
