// The parameter-usage walk: whether a type mentions the item lifetime or one
// of the item's type parameters, and how many underscores the generated
// lifetime names need to stay clear of every lifetime bound by a `for<...>`.
#ifndef ZARN_DERIVE_VISITOR_H_
#define ZARN_DERIVE_VISITOR_H_

#include <cstddef>

#include "derive/ident_set.h"
#include "syntax/tree.h"
#include "tokens/str.h"

namespace zarn::derive {

// A read-only walk over a range of nodes with three hooks. The walk is a
// loop that reaches every node of the range, so a hook never descends:
// whatever a BoundLifetimes, a Lifetime or a TypePath holds is reached after
// it. Tokens without nodes (macro arguments, delimited attribute arguments)
// are never seen. Identifiers are compared by plain form. The flags only
// ever turn true and min_underscores only ever grows.
class Visitor {
 public:
  Visitor(const syntax::Tree& tree, tokens::Str lifetime,
          const syntax::IdentSet& type_params)
      : tree(tree), lifetime(lifetime), type_params(type_params) {}

  // Walks the nodes [begin, end) of the tree.
  void visit(syntax::NodeId begin, syntax::NodeId end);
  // Walks node `n` and its descendants.
  void visit(syntax::NodeId n) { visit(n, tree.end(n)); }

  // Raises min_underscores for every bound lifetime parameter of the form
  // underscores then `zarn`.
  void visit_bound_lifetimes(syntax::NodeId n);
  // Sets uses_lifetime when the lifetime's plain name is `lifetime`.
  void visit_lifetime(syntax::NodeId n);
  // Sets uses_type_params for a path that is exactly one type parameter's
  // name (no qualified self, no leading `::`, one segment, no arguments), or
  // that starts with one (`T::Assoc`).
  void visit_type_path(syntax::NodeId n);

  const syntax::Tree& tree;
  tokens::Str lifetime;                 // Borrowed, plain form.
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
CheckResult check_type_for_parameters(tokens::Str lifetime,
                                      const syntax::IdentSet& type_params,
                                      const syntax::Tree& tree,
                                      syntax::NodeId ty);

// The underscore count that bound lifetimes inside one generic parameter (of
// any kind: its bounds, its default) require.
std::size_t check_parameter_for_bound_lts(const syntax::Tree& tree,
                                          syntax::NodeId param);

// The same for a whole where clause.
std::size_t check_where_clause_for_bound_lts(const syntax::Tree& tree,
                                             syntax::NodeId where_clause);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_VISITOR_H_
