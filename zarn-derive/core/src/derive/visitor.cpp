// The parameter-usage walk and its entry functions.
#include "derive/visitor.h"

#include "derive/ident_set.h"
#include "syntax/views.h"

namespace zarn::derive {

namespace {

constexpr tokens::Str kSuffix = "zarn";

// The underscore count a bound lifetime named `name` (plain, no apostrophe)
// requires: one more than its leading underscores when the rest is exactly
// `zarn`, else 0.
std::size_t required_underscores(tokens::Str name) {
  // The length test comes first because the subtraction would wrap around for a name shorter than
  // the suffix.
  if (name.size() < kSuffix.size() ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return 0;
  }
  tokens::Str rest = name.substr(0, name.size() - kSuffix.size());
  for (char c : rest) {
    // Any other character before the suffix makes the name harmless: `a_zarn` gives 0.
    if (c != '_') return 0;
  }
  // `zarn` gives 1 and `__zarn` gives 3, so 0 is left to mean that the name asks for nothing.
  return rest.size() + 1;
}

// The underscore count the lifetime parameters of the BoundLifetimes node
// `n` require.
std::size_t binder_underscores(const syntax::Tree& tree, syntax::NodeId n) {
  std::size_t most = 0;
  const syntax::Range params = syntax::binder_params(tree, n);
  for (syntax::NodeId p = params.begin; p < params.end; p = tree.end(p)) {
    // Only lifetime parameters count; tree.end(p) moves on to the next parameter, past any bounds.
    if (tree.kind(p) != syntax::Kind::LifetimeParam) continue;
    const syntax::NodeId lt = syntax::lifetime_param(tree, p).lifetime;
    const std::size_t required = required_underscores(
        tree.token(syntax::lifetime_ident(tree, lt)).plain());
    if (required > most) most = required;
  }
  return most;
}

// The bound-lifetime count of the nodes [begin, end): what the walk's
// min_underscores becomes over them, whatever it looks for.
std::size_t bound_lts(const syntax::Tree& tree, syntax::NodeId begin,
                      syntax::NodeId end) {
  std::size_t most = 0;
  // A node's descendants have the ids right after it, so stepping by one also reaches binders
  // nested inside other types, without recursion.
  for (syntax::NodeId n = begin; n < end; ++n) {
    if (tree.kind(n) != syntax::Kind::BoundLifetimes) continue;
    const std::size_t required = binder_underscores(tree, n);
    if (required > most) most = required;
  }
  return most;
}

}  // namespace

// A flat pass over ids: the handlers look at their own node and never descend. For `Vec<T>` the
// outer path matches nothing, and `T` is found when the loop reaches its own node. Results only
// accumulate, so visiting several ranges with one Visitor gives their union.
void Visitor::visit(syntax::NodeId begin, syntax::NodeId end) {
  for (syntax::NodeId n = begin; n < end; ++n) {
    switch (tree.kind(n)) {
      case syntax::Kind::BoundLifetimes:
        visit_bound_lifetimes(n);
        break;
      case syntax::Kind::Lifetime:
        visit_lifetime(n);
        break;
      case syntax::Kind::TypePath:
        visit_type_path(n);
        break;
      default:
        break;
    }
  }
}

void Visitor::visit_bound_lifetimes(syntax::NodeId n) {
  const std::size_t required = binder_underscores(tree, n);
  // Keeps the maximum, so the order of the binders does not matter.
  if (required > min_underscores) min_underscores = required;
}

void Visitor::visit_lifetime(syntax::NodeId n) {
  // Compared by plain name alone; no scopes are tracked.
  if (tree.token(syntax::lifetime_ident(tree, n)).plain() == lifetime) {
    uses_lifetime = true;
  }
}

void Visitor::visit_type_path(syntax::NodeId n) {
  syntax::TokenIndex ident = syntax::single_ident_path(tree, n);
  if (ident == syntax::kNoToken) {
    // A shorthand projection, `L::Item<'a>`, names its parameter too.
    const syntax::TypePathView tp = syntax::type_path(tree, n);
    // In `<T as Trait>::Item` the path begins with the trait, so its first segment is not a
    // parameter.
    if (tp.qself) return;
    const syntax::PathView path = syntax::path(tree, tp.path);
    // A path with a leading `::` is global and cannot name a parameter. A single segment gets here
    // when it is not a bare identifier, as in `Vec<T>`.
    if (path.leading_colon || syntax::count(tree, path.segments) < 2) return;
    const syntax::PathSegmentView first =
        syntax::path_segment(tree, path.segments.begin);
    // Type parameters take no arguments, so `Foo<T>::Item` does not start with one. These tests
    // match those of ReplaceLifetime::shorthand_at; keep them in step, so that a projection
    // rewritten there is also seen as a use here.
    if (first.args != syntax::kNone) return;
    ident = first.ident;
  }
  if (type_params.contains(tree.token(ident).plain())) {
    uses_type_params = true;
  }
}

CheckResult check_type_for_parameters(tokens::Str lifetime,
                                      const syntax::IdentSet& type_params,
                                      const syntax::Tree& tree,
                                      syntax::NodeId ty) {
  // A new Visitor for each type, since its flags are never reset.
  Visitor visitor(tree, lifetime, type_params);
  visitor.visit(ty);
  return CheckResult{visitor.min_underscores, visitor.uses_lifetime,
                     visitor.uses_type_params};
}

std::size_t check_parameter_for_bound_lts(const syntax::Tree& tree,
                                          syntax::NodeId param) {
  // Covers the parameter's whole subtree, bounds included. No Visitor is needed, as the count does
  // not depend on the lifetime or the parameters looked for.
  return bound_lts(tree, param, tree.end(param));
}

std::size_t check_where_clause_for_bound_lts(const syntax::Tree& tree,
                                             syntax::NodeId where_clause) {
  return bound_lts(tree, where_clause, tree.end(where_clause));
}

}  // namespace zarn::derive
