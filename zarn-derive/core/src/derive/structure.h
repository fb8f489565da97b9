// The structure description of a derive input: its variants in order (a
// struct is one variant), one binding per field, numbered from 0 in every
// variant and carrying the field's position, and each variant's match
// pattern. Every field is bound by value with a plain name: no `ref`, `mut`,
// `_` or `..` appears in a pattern. A union has none.
#ifndef ZARN_DERIVE_STRUCTURE_H_
#define ZARN_DERIVE_STRUCTURE_H_

#include <cstdint>

#include "syntax/tree.h"
#include "tokens/buffer.h"
#include "tokens/str.h"
#include "tokens/token.h"

namespace zarn::tokens {
class Error;
}  // namespace zarn::tokens

namespace zarn::syntax {

struct BindingInfo {
  NodeId field = kNone;  // The Field node.
  NodeId ty = kNone;     // Its type.
  // Where the field stands: its identifier for a named field, else the
  // first token of its type.
  tokens::Span span = tokens::kCallSite;
};

// `prefix` followed by `i` in decimal, in the arena.
tokens::Str numbered(tokens::Str prefix, std::size_t i, tokens::Arena& arena);

// A user identifier (the item's name, a variant's, a field's) placed in
// generated code: the same name, raw so that it reads as an identifier by
// the derive's edition whatever the user's (`async` and `try` are names in
// 2015), with the derive's resolution located at it, so that no lint
// (`deprecated`) takes the use for the user's own.
tokens::Token user_name(const tokens::Token& name, tokens::Arena& arena);

struct VariantInfo {
  NodeId variant = kNone;  // The Variant node, or kNone for a struct.
  NodeId fields = kNone;   // FieldsNamed, FieldsUnnamed, or kNone (unit).
  // The variant's bindings: [first_binding, end_binding) of the structure's.
  std::uint32_t first_binding = 0;
  std::uint32_t end_binding = 0;
};

// Borrows the tree, which must outlive it.
class Structure {
 public:
  const tokens::Buffer<VariantInfo>& variants() const { return variants_; }
  // Every variant's bindings, variant by variant.
  const tokens::Buffer<BindingInfo>& all_bindings() const { return bindings_; }
  const BindingInfo* bindings_begin(const VariantInfo& v) const {
    return bindings_.data() + v.first_binding;
  }
  const BindingInfo* bindings_end(const VariantInfo& v) const {
    return bindings_.data() + v.end_binding;
  }
  // Appends the match pattern, its bindings named `prefix` and the field's
  // index: `Name { a: __binding_0, }`, `Name(__binding_0, )`, `Name`, and for
  // enums `Name::Variant` then the same. A `,` follows every element
  // including the last; fixed tokens carry the call-site span; the input's
  // name, the variant's and the fields' are user names (above), and the
  // bindings are mixed-site names located at their fields, out of reach of
  // the user's tokens. Names are written into `arena`.
  void pat(const VariantInfo& variant, tokens::Str prefix, TokenStream& out,
           tokens::Arena& arena) const;

 private:
  friend bool build_structure(const Tree& tree, Structure& out,
                              tokens::Error& error);
  const Tree* tree_ = nullptr;
  tokens::Buffer<VariantInfo> variants_;
  tokens::Buffer<BindingInfo> bindings_;
};

// Describes the derive input at node 0 of `tree` in `out`. A union fails
// with the error "unexpected unsupported untagged union" at the `union`
// keyword.
[[nodiscard]] bool build_structure(const Tree& tree, Structure& out,
                                   tokens::Error& error);

}  // namespace zarn::syntax

#endif  // ZARN_DERIVE_STRUCTURE_H_
