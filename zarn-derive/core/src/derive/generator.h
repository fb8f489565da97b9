// The generator: the values prepared from a derive input before the dispatch
// (shared by the three impl shapes), the preparation and dispatch entry
// `zarnable_derive_impl`, and the three shapes it dispatches to.
#ifndef ZARN_DERIVE_GENERATOR_H_
#define ZARN_DERIVE_GENERATOR_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "derive/derive.h"
#include "syntax/ident_set.h"
#include "syntax/structure.h"
#include "syntax/syntax.h"

namespace zarn::derive {

// What the usage walk found in one field's type.
struct FieldParamUsage {
  bool uses_lifetime = false;     // The type mentions the item lifetime.
  bool uses_type_params = false;  // The type names one of the type parameters.
  bool operator==(const FieldParamUsage&) const = default;
};

// Everything the shapes read, computed once per call. Nodes of the input are
// borrowed, never copied: the type-parameter list points at the input's type
// parameters and is printed without their defaults (see
// print_type_param_entry), the static bounds are emitted from the names.
struct Prepared {
  const syntax::DeriveInput* input = nullptr;
  // The type parameters in source order (lifetime and const ones skipped).
  std::vector<const syntax::TypeParam*> type_params;
  // Their identifiers as written, raw prefix included.
  std::vector<tokens::Token> type_param_names;
  // The where clause's predicates other than lifetime predicates.
  std::vector<const syntax::WherePredicate*> where_predicates;
  // The first lifetime parameter's plain name, else `_does_not_matter`.
  std::string_view item_lifetime;
  syntax::IdentSet type_param_set;  // Plain forms of the type parameters.
  std::size_t underscores = 0;
  std::optional<syntax::Structure> structure;
  // One entry per field binding, variant by variant.
  std::vector<FieldParamUsage> field_usage;
  syntax::Lifetime impl_lt;      // `'` + underscores + `zarn`.
  syntax::Lifetime callback_lt;  // `'_` + underscores + `zarn`.
  // The callback type parameter of `transform_mut`: `F` with the fewest
  // leading underscores that keep it apart from every type parameter.
  std::string_view callback_param;
};

// Prepares the input and returns one impl, the multiple-lifetime error's
// compile-error tokens, or a panic (a union, a broken internal invariant).
// Made-up texts go to `arena`, which must outlive the result.
Expansion zarnable_derive_impl(const syntax::DeriveInput& input,
                               tokens::Arena& arena);

// The three shapes. Each appends exactly one impl to `out`.
void emit_lifetime_free_impl(const Prepared& prepared, tokens::TokenStream& out);
void emit_covariant_impl(const Prepared& prepared, tokens::TokenStream& out);
// Takes over the field usage list. Returns false, with `panic_message` set and
// `out` unusable, when the list runs out before the fields do.
bool emit_manual_impl(const Prepared& prepared,
                      std::vector<FieldParamUsage> field_usage,
                      tokens::TokenStream& out, std::string& panic_message);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_GENERATOR_H_
