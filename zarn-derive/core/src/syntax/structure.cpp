// Building the structure description and writing match patterns.
#include "syntax/structure.h"

#include <string_view>

#include "syntax/print.h"
#include "syntax/syntax.h"

namespace zarn::syntax {

namespace {

using tokens::Spacing;

// The span a field's binding carries: its identifier's for a named field,
// else the first token of its type.
Span field_span(const Field& field) {
  if (field.ident) return field.ident->span;
  // A type node is not asked for its span directly: it is printed to a throwaway stream and the
  // first token is read back. For `x: &'a str` the name is used instead; for a tuple field `&'a
  // str` it is the span of `&`.
  TokenStream ty;
  print(field.ty, ty);
  return ty.empty() ? tokens::kCallSite : ty.tokens[0].span;
}

// `__binding_<i>`, written straight into the arena.
std::string_view binding_name(std::size_t i, tokens::Arena& arena) {
  constexpr std::string_view kPrefix = "__binding_";
  // Twenty digits hold the largest 64-bit index.
  char digits[20];
  std::size_t n = 0;
  // Digits come out lowest first, so 12 is stored as `2`, `1` and the copy below reverses it to
  // give `__binding_12`. Testing after the body makes index 0 yield one digit.
  do {
    digits[n++] = static_cast<char>('0' + i % 10);
    i /= 10;
  } while (i != 0);
  char* out = arena.allocate(kPrefix.size() + n);
  kPrefix.copy(out, kPrefix.size());
  for (std::size_t k = 0; k < n; ++k) {
    out[kPrefix.size() + k] = digits[n - 1 - k];
  }
  // The view has no terminating null and is valid only as long as the arena's memory.
  return std::string_view(out, kPrefix.size() + n);
}

std::vector<BindingInfo> bind_fields(const Fields& fields,
                                     tokens::Arena& arena) {
  std::vector<BindingInfo> bindings;
  const std::vector<Field>& list = fields.list();
  bindings.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Each binding keeps a pointer to its field, and its position equals the field's index, which
    // pat() relies on.
    bindings.emplace_back(list[i], tokens::make_ident(binding_name(i, arena),
                                                      field_span(list[i])));
  }
  return bindings;
}

}  // namespace

void VariantInfo::pat(TokenStream& out) const {
  out.push(input_->ident);
  if (variant_) {
    // Joint spacing ties the two colons into one `::`.
    out.push(tokens::make_punct(':', Spacing::Joint));
    out.push(tokens::make_punct(':', Spacing::Alone));
    out.push(variant_->ident);
  }
  const auto& list = fields_->list();
  if (holds_alternative<FieldsNamed>(fields_->kind)) {
    // A named list without fields still prints its empty braces, whereas a unit struct or variant
    // matches neither branch and ends after its name.
    std::size_t at = out.open_group(tokens::make_group(Delimiter::Brace));
    for (std::size_t i = 0; i < list.size(); ++i) {
      out.push(*list[i].ident);
      out.push(tokens::make_punct(':', Spacing::Alone));
      out.push(bindings_[i].binding());
      out.push(tokens::make_punct(',', Spacing::Alone));
    }
    out.close_group(at);
  } else if (holds_alternative<FieldsUnnamed>(fields_->kind)) {
    std::size_t at =
        out.open_group(tokens::make_group(Delimiter::Parenthesis));
    for (std::size_t i = 0; i < list.size(); ++i) {
      out.push(bindings_[i].binding());
      out.push(tokens::make_punct(',', Spacing::Alone));
    }
    out.close_group(at);
  }
}

Parsed<Structure> build_structure(const DeriveInput& input,
                                  tokens::Arena& arena) {
  Parsed<Structure> out;
  std::vector<VariantInfo> variants;
  if (auto* data = get_if<DataStruct>(&input.data.kind)) {
    variants.emplace_back(input, nullptr, data->fields,
                          bind_fields(data->fields, arena));
  } else if (auto* data = get_if<DataEnum>(&input.data.kind)) {
    // An enum without variants is no error: it gives a structure with an empty list.
    variants.reserve(data->variants.size());
    for (const Variant& variant : data->variants.items) {
      variants.emplace_back(input, &variant, variant.fields,
                            bind_fields(variant.fields, arena));
    }
  } else {
    // Only a union remains here. Returning before the value is filled leaves just the error in the
    // result.
    const auto& data_union = get<DataUnion>(input.data.kind);
    out.error = tokens::Error(data_union.union_token.span,
                              "unexpected unsupported untagged union");
    return out;
  }
  out.value.emplace(std::move(variants));
  return out;
}

}  // namespace zarn::syntax
