// The parameter-usage walk and its three entry functions.
#include "derive/visitor.h"

#include <algorithm>

#include "derive/lifetimes.h"

namespace zarn::derive {

namespace {

constexpr std::string_view kSuffix = "zarn";

// The underscore count a bound lifetime named `name` (plain, no apostrophe)
// requires: one more than its leading underscores when the rest is exactly
// `zarn`, else 0.
std::size_t required_underscores(std::string_view name) {
  if (name.size() < kSuffix.size() ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return 0;
  }
  std::string_view rest = name.substr(0, name.size() - kSuffix.size());
  if (rest.find_first_not_of('_') != std::string_view::npos) return 0;
  return rest.size() + 1;
}

}  // namespace

void Visitor::visit_bound_lifetimes(const syntax::BoundLifetimes& node) {
  for (const syntax::GenericParam& param : node.lifetimes.items) {
    auto* lt = get_if<syntax::LifetimeParam>(&param.kind);
    if (!lt) continue;
    min_underscores = std::max(min_underscores,
                               required_underscores(lt->lifetime.ident.plain()));
  }
  syntax::walk_bound_lifetimes(*this, node);
}

void Visitor::visit_lifetime(const syntax::Lifetime& node) {
  if (node.ident.plain() == lifetime) uses_lifetime = true;
  syntax::walk_lifetime(*this, node);
}

void Visitor::visit_type_path(const syntax::TypePath& node) {
  const syntax::Path& path = node.path;
  if (!path.leading_colon && path.segments.size() == 1 &&
      path.segments.items[0].arguments.empty() &&
      type_params.contains(path.segments.items[0].ident.plain())) {
    uses_type_params = true;
  }
  syntax::walk_type_path(*this, node);
}

CheckResult check_type_for_parameters(std::string_view lifetime,
                                      const syntax::IdentSet& type_params,
                                      const syntax::Type& ty) {
  Visitor visitor(lifetime, type_params);
  visitor.visit_type(ty);
  return CheckResult{visitor.min_underscores, visitor.uses_lifetime,
                     visitor.uses_type_params};
}

std::size_t check_parameter_for_bound_lts(const syntax::GenericParam& param) {
  const tokens::Token ignored = ignored_lifetime_ident();
  const syntax::IdentSet none;
  Visitor visitor(ignored.plain(), none);
  visitor.visit_generic_param(param);
  return visitor.min_underscores;
}

std::size_t check_where_clause_for_bound_lts(
    const syntax::WhereClause& where_clause) {
  const tokens::Token ignored = ignored_lifetime_ident();
  const syntax::IdentSet none;
  Visitor visitor(ignored.plain(), none);
  visitor.visit_where_clause(where_clause);
  return visitor.min_underscores;
}

}  // namespace zarn::derive
