// The structure description of a derive input: its variants in order (a
// struct is one variant), one binding per field named `__binding_<i>` (i
// restarting at 0 in every variant, the name carrying the field's span), and
// each variant's match pattern. Every field is bound by value with a plain
// name: no `ref`, `mut`, `_` or `..` appears in a pattern. A union has none.
#ifndef ZARN_SYNTAX_STRUCTURE_H_
#define ZARN_SYNTAX_STRUCTURE_H_

#include <utility>
#include <vector>

#include "syntax/item.h"
#include "tokens/token.h"

namespace zarn::syntax {

class BindingInfo {
 public:
  BindingInfo(const Field& field, Token binding)
      : field_(&field), binding_(binding) {}
  const Field& field() const { return *field_; }
  const Type& ty() const { return field_->ty; }
  // The identifier `__binding_<i>`: the field's span, resolving at the call
  // site (the host gives a field's span call-site hygiene).
  const Token& binding() const { return binding_; }

 private:
  const Field* field_;
  Token binding_;
};

class VariantInfo {
 public:
  VariantInfo(const DeriveInput& input, const Variant* variant,
              const Fields& fields, std::vector<BindingInfo> bindings)
      : input_(&input),
        variant_(variant),
        fields_(&fields),
        bindings_(std::move(bindings)) {}
  // The enum variant, or nullptr for a struct.
  const Variant* variant() const { return variant_; }
  const std::vector<BindingInfo>& bindings() const { return bindings_; }
  // Appends the match pattern: `Name { a: __binding_0, }`, `Name(__binding_0,
  // )`, `Name`, and for enums `Name::Variant` then the same. A `,` follows
  // every element including the last; fixed tokens carry the call-site span;
  // the input's name, the variant's and the fields' identifiers keep theirs.
  void pat(TokenStream& out) const;

 private:
  const DeriveInput* input_;
  const Variant* variant_;
  const Fields* fields_;
  std::vector<BindingInfo> bindings_;
};

// Borrows the derive input, which must outlive it.
class Structure {
 public:
  explicit Structure(std::vector<VariantInfo> variants)
      : variants_(std::move(variants)) {}
  const std::vector<VariantInfo>& variants() const { return variants_; }

 private:
  std::vector<VariantInfo> variants_;
};

// Builds the description; binding names are stored in `arena`. A union fails
// with the error "unexpected unsupported untagged union" at the `union`
// keyword.
Parsed<Structure> build_structure(const DeriveInput& input,
                                  tokens::Arena& arena);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_STRUCTURE_H_
