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

// A type or const parameter as the impl declares it after the impl lifetime:
// exactly one of the two is set.
struct ImplParam {
  const syntax::TypeParam* type = nullptr;
  const syntax::ConstParam* const_param = nullptr;
};

// Everything the shapes read, computed once per call. Nodes of the input are
// borrowed, not copied, unless they name the item lifetime: the parameter list
// points at the input's parameters and is printed without their defaults (see
// print_type_param_entry), the static bounds are emitted from the names.
struct Prepared {
  const syntax::DeriveInput* input = nullptr;
  // The type and const parameters in source order (lifetime ones skipped).
  std::vector<ImplParam> params;
  // Their identifiers as written, raw prefix included: the arguments after
  // the lifetime in the self type and in `Output`.
  std::vector<tokens::Token> param_names;
  // The type parameters' identifiers as written: one static bound each.
  std::vector<tokens::Token> type_param_names;
  // The where clause's predicates other than lifetime predicates.
  std::vector<const syntax::WherePredicate*> where_predicates;
  // A single-lifetime item's type parameters and predicates with bounds that
  // name the item lifetime stand in the impl without those bounds: these are
  // the copies that `params` and `where_predicates` then point at.
  std::vector<syntax::TypeParam> trimmed_type_params;
  std::vector<syntax::WherePredicate> trimmed_predicates;
  // Those bounds, each written once for every lifetime in that place, each
  // followed by `,`: `for<'_zarn> K: '_zarn,` for `K: Clone + 'a`,
  // `for<'_zarn> &'_zarn T: Debug,` for `&'a T: Debug`. Emitted after the
  // carried predicates.
  tokens::TokenStream lifetime_predicates;
  // An enum with a variant named `Output`: `Self::Output` would be ambiguous,
  // so the shapes spell the associated type with the trait.
  bool output_variant = false;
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
