// The parameter-usage walk: whether a type mentions the item lifetime or one
// of the item's type parameters, and how many underscores the generated
// lifetime names need to stay clear of every lifetime bound by a `for<...>`.
#ifndef ZARN_DERIVE_VISITOR_H_
#define ZARN_DERIVE_VISITOR_H_

#include <cstddef>
#include <string_view>

#include "syntax/ident_set.h"
#include "syntax/syntax.h"

namespace zarn::derive {

// A read-only walk with three hooks overridden; every other node kind is
// descended into by the default traversal. Identifiers are compared by plain
// form. The flags only ever turn true and min_underscores only ever grows.
class Visitor : public syntax::Visit {
 public:
  Visitor(std::string_view lifetime, const syntax::IdentSet& type_params)
      : lifetime(lifetime), type_params(type_params) {}

  // Raises min_underscores for every bound lifetime of the form underscores
  // then `zarn`, then walks the bound parameters.
  void visit_bound_lifetimes(const syntax::BoundLifetimes& node) override;
  // Sets uses_lifetime when the lifetime's plain name is `lifetime`.
  void visit_lifetime(const syntax::Lifetime& node) override;
  // Sets uses_type_params for a path that is exactly one type parameter's
  // name (no leading `::`, one segment, no arguments), then walks on.
  void visit_type_path(const syntax::TypePath& node) override;

  std::string_view lifetime;            // Borrowed, plain form.
  const syntax::IdentSet& type_params;  // Borrowed, plain forms.
  bool uses_lifetime = false;
  bool uses_type_params = false;
  std::size_t min_underscores = 0;
};

struct CheckResult {
  std::size_t min_underscores = 0;
  bool uses_lifetime = false;
  bool uses_type_params = false;
  bool operator==(const CheckResult&) const = default;
};

// Walks a field type for the item lifetime `lifetime` (plain form) and the
// type-parameter names `type_params`.
CheckResult check_type_for_parameters(std::string_view lifetime,
                                      const syntax::IdentSet& type_params,
                                      const syntax::Type& ty);

// The underscore count that bound lifetimes inside one generic parameter (of
// any kind: its bounds, its default) require.
std::size_t check_parameter_for_bound_lts(const syntax::GenericParam& param);

// The same for a whole where clause.
std::size_t check_where_clause_for_bound_lts(
    const syntax::WhereClause& where_clause);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_VISITOR_H_
