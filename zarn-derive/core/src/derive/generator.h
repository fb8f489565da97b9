// The generator: the values prepared from a derive input before the dispatch
// (shared by the three impl shapes), the preparation and dispatch entry
// `zarnable_derive_impl`, and the three shapes it dispatches to.
#ifndef ZARN_DERIVE_GENERATOR_H_
#define ZARN_DERIVE_GENERATOR_H_

#include <cstddef>
#include <cstdint>

#include "derive/expansion.h"
#include "derive/ident_set.h"
#include "derive/lifetimes.h"
#include "derive/structure.h"
#include "quote/builder.h"
#include "syntax/tree.h"
#include "syntax/views.h"
#include "tokens/str.h"

namespace zarn::derive {

// What the usage walk found in one field's type.
struct FieldParamUsage {
  bool uses_lifetime = false;     // The type mentions the item lifetime.
  bool uses_type_params = false;  // The type names one of the type parameters.
  bool operator==(const FieldParamUsage&) const = default;
};

// A type parameter or where predicate that stands in the impl without its
// bounds that name the item lifetime: node `node` is written as the tokens
// [first, last) of Prepared::trimmed instead of its own (no tokens: a
// predicate left out).
struct Trimmed {
  syntax::NodeId node = syntax::kNone;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
};

// Everything the shapes read, computed once per call. The input's nodes are
// read where they stand in the tree, never copied: the impl's parameter list
// is printed from the type and const parameters without their defaults (see
// print_type_param_entry), the static bounds from their names, and the
// carried where predicates from the where clause.
struct Prepared {
  const syntax::Tree* tree = nullptr;
  syntax::DeriveInputView input;
  // The generic parameters (lifetime, type and const) in source order.
  syntax::Range params;
  // The first lifetime parameter's Lifetime node, or kNone.
  syntax::NodeId item_lifetime_node = syntax::kNone;
  // A single-lifetime item's type parameters and predicates with bounds that
  // name the item lifetime stand in the impl without those bounds: these are
  // their tokens, in source order (see Trimmed).
  tokens::Buffer<Trimmed> trimmed_params;
  tokens::Buffer<Trimmed> trimmed_predicates;
  tokens::TokenStream trimmed;
  // The type parameters whose shorthand projections (`T::Output`) resolve
  // through a trait bound that names the item lifetime, with that bound: a
  // bound or predicate that holds one is written with the ones that name the
  // lifetime, the projection qualified (`<T as Decode<'_zarn>>::Output`).
  tokens::Buffer<Shorthand> shorthands;
  // The item's `#[zarn(prove_covariance_manually)]`, or kNone: the manual
  // shape is chosen, and it spells field types in its predicates.
  syntax::NodeId manual_attribute = syntax::kNone;
  // Those bounds, each written once for every lifetime in that place, each
  // followed by `,`: `for<'_zarn> K: '_zarn,` for `K: Clone + 'a`,
  // `for<'_zarn> &'_zarn T: Debug,` for `&'a T: Debug`. Emitted after the
  // carried predicates.
  tokens::TokenStream lifetime_predicates;
  // The type of a struct's last field when it names a type parameter, in an
  // item with a lifetime and a type parameter that may be unsized
  // (`T: ?Sized`, in its bounds or in the where clause); else kNone. The
  // impl then asks that the item be sized, so that it holds where the item
  // is sized: `T: Sized` for a field `body: T` (`sized_tail_param`), else
  // both forms of the item and the field's type (the manual shape's checks
  // name it), at every lifetime where it names the item lifetime
  // (`sized_tail_lifetime`).
  syntax::NodeId sized_tail = syntax::kNone;
  bool sized_tail_param = false;
  bool sized_tail_lifetime = false;
  // An enum with a variant named `Output`: `Self::Output` would be ambiguous,
  // so the shapes spell the associated type with the trait.
  bool output_variant = false;
  // The first lifetime parameter's plain name, else `_does_not_matter`.
  tokens::Str item_lifetime;
  // Plain forms of the type parameters; owned by zarnable_derive_impl.
  const syntax::IdentSet* type_param_set = nullptr;
  std::size_t underscores = 0;
  syntax::Structure structure;
  // One entry per field binding, variant by variant.
  tokens::Buffer<FieldParamUsage> field_usage;
  quote::Lifetime impl_lt;      // `'` + underscores + `zarn`.
  quote::Lifetime callback_lt;  // `'_` + underscores + `zarn`.
  // The callback type parameter of `transform_mut`: `F` with the fewest
  // leading underscores that keep it apart from every type parameter.
  tokens::Str callback_param;
};

// Prepares the derive input at node 0 of `tree` and returns one impl, the
// multiple-lifetime error's compile-error tokens, or a panic (a union, a
// broken internal invariant). Made-up texts go to `arena`, which must
// outlive the result.
Expansion zarnable_derive_impl(const syntax::Tree& tree, tokens::Arena& arena);

// The three shapes. Each appends exactly one impl to `out`.
void emit_lifetime_free_impl(const Prepared& prepared,
                             tokens::TokenStream& out);
void emit_covariant_impl(const Prepared& prepared, tokens::TokenStream& out);
// Takes over the field usage list; the names it numbers are stored in
// `arena`. Returns false, with `panic_message` set and `out` unusable, when
// the list runs out before the fields do.
bool emit_manual_impl(const Prepared& prepared,
                      tokens::Buffer<FieldParamUsage> field_usage,
                      tokens::TokenStream& out, tokens::Arena& arena,
                      tokens::Text& panic_message);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_GENERATOR_H_
