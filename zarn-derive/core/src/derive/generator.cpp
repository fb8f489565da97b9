// Preparation and dispatch: the prepared values in their fixed order, then
// exactly one outcome (lifetime-free impl, multiple-lifetime error,
// manual-covariance impl, covariant impl).
#include "derive/generator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "derive/lifetimes.h"
#include "derive/visitor.h"
#include "tokens/error.h"

namespace zarn::derive {

namespace {

constexpr char kMultipleLifetimes[] =
    "derive(Zarnable) cannot have multiple lifetime parameters";
constexpr char kNoStructure[] =
    "Zarnable cannot be derived: the structure of the item could not be "
    "described";

Expansion panic(std::string message) {
  Expansion out;
  out.panicked = true;
  out.panic_message = std::move(message);
  return out;
}

// `'` + `extra` + n underscores + `zarn`, stored in the arena.
std::string_view lifetime_text(std::size_t n, bool extra, tokens::Arena& arena) {
  std::string text = "'";
  text.append(n + (extra ? 1 : 0), '_');
  text += "zarn";
  return arena.store(text);
}

// `F`, or `F` behind the fewest underscores that keep its plain form apart
// from every type parameter's.
std::string_view callback_param(const syntax::IdentSet& type_params,
                                tokens::Arena& arena) {
  if (!type_params.contains("F")) return "F";
  std::string name = "_F";
  while (type_params.contains(name)) name.insert(0, 1, '_');
  return arena.store(name);
}

// `#[zarn(prove_covariance_manually)]`: the path is the one identifier
// `zarn` and the delimited arguments are exactly that one identifier. Any
// other form is not this attribute; a parse error is dropped.
bool is_manual_attribute(const syntax::Attribute& attr) {
  const syntax::Path& path = attr.path;
  if (path.leading_colon || path.segments.size() != 1) return false;
  const syntax::PathSegment& seg = path.segments.items[0];
  if (!seg.arguments.empty() || seg.ident.plain() != "zarn") return false;
  auto* list = get_if<syntax::AttrList>(&attr.args);
  if (!list) return false;
  syntax::Parsed<tokens::Token> ident = syntax::parse_single_ident(
      tokens::Cursor(list->tokens, list->delimiter.span_close));
  return ident.ok() && ident.value->plain() == "prove_covariance_manually";
}

}  // namespace

Expansion zarnable_derive_impl(const syntax::DeriveInput& input,
                               tokens::Arena& arena) {
  const syntax::Generics& generics = input.generics;
  Prepared prep;
  prep.input = &input;

  // Type-parameter list and names (defaults are dropped when printing).
  for (const syntax::GenericParam& param : generics.params.items) {
    if (auto* tp = get_if<syntax::TypeParam>(&param.kind)) {
      prep.type_params.push_back(tp);
    }
  }
  prep.type_param_names.reserve(prep.type_params.size());
  for (const syntax::TypeParam* tp : prep.type_params) {
    prep.type_param_names.push_back(tp->ident);
  }
  // Carried where predicates: all but lifetime predicates.
  if (generics.where_clause) {
    for (const syntax::WherePredicate& pred :
         generics.where_clause->predicates.items) {
      if (!holds_alternative<syntax::PredicateLifetime>(pred.kind)) {
        prep.where_predicates.push_back(&pred);
      }
    }
  }
  // The static bounds are emitted straight from the names (name `: 'static`).
  // Item lifetime, and one pass that finds whether there is a second one.
  const syntax::LifetimeParam* first_lt = nullptr;
  bool several_lts = false;
  for (const syntax::GenericParam& param : generics.params.items) {
    if (auto* lp = get_if<syntax::LifetimeParam>(&param.kind)) {
      if (first_lt) {
        several_lts = true;
        break;
      }
      first_lt = lp;
    }
  }
  const tokens::Token ignored = ignored_lifetime_ident();
  prep.item_lifetime =
      first_lt ? first_lt->lifetime.ident.plain() : ignored.plain();
  for (const syntax::TypeParam* tp : prep.type_params) {
    prep.type_param_set.insert(tp->ident.plain());
  }
  // Underscore count from the generics and the where clause.
  for (const syntax::GenericParam& param : generics.params.items) {
    prep.underscores =
        std::max(prep.underscores, check_parameter_for_bound_lts(param));
  }
  if (generics.where_clause) {
    prep.underscores = std::max(
        prep.underscores, check_where_clause_for_bound_lts(*generics.where_clause));
  }
  // Structure description; a union ends here.
  syntax::Parsed<syntax::Structure> structure =
      syntax::build_structure(input, arena);
  if (!structure.ok()) {
    return panic(std::string(kNoStructure) + ": Error(" +
                 tokens::string_literal(structure.error.text()) + ")");
  }
  prep.structure = std::move(*structure.value);
  // Field usage list and the rest of the underscore count.
  for (const syntax::VariantInfo& variant : prep.structure->variants()) {
    for (const syntax::BindingInfo& binding : variant.bindings()) {
      CheckResult r = check_type_for_parameters(
          prep.item_lifetime, prep.type_param_set, binding.ty());
      prep.underscores = std::max(prep.underscores, r.min_underscores);
      prep.field_usage.push_back({r.uses_lifetime, r.uses_type_params});
    }
  }
  // The two generated lifetimes.
  std::optional<syntax::Lifetime> impl_lt =
      custom_lt(lifetime_text(prep.underscores, false, arena));
  std::optional<syntax::Lifetime> callback_lt =
      custom_lt(lifetime_text(prep.underscores, true, arena));
  if (!impl_lt || !callback_lt) {
    return panic("a generated lifetime name is not a lifetime");
  }
  prep.impl_lt = std::move(*impl_lt);
  prep.callback_lt = std::move(*callback_lt);
  prep.callback_param = callback_param(prep.type_param_set, arena);

  Expansion out;
  out.tokens.reserve(320);
  if (!first_lt) {
    emit_lifetime_free_impl(prep, out.tokens);
    return out;
  }
  if (several_lts) {
    tokens::Span span = generics.lt ? tokens::join(generics.lt->span,
                                                   generics.gt ? generics.gt->span
                                                               : generics.lt->span)
                                    : tokens::kCallSite;
    tokens::Error(span, kMultipleLifetimes).to_compile_error(out.tokens, arena);
    return out;
  }
  if (std::any_of(input.attrs.begin(), input.attrs.end(), is_manual_attribute)) {
    std::string message;
    if (!emit_manual_impl(prep, std::move(prep.field_usage), out.tokens,
                          message)) {
      return panic(std::move(message));
    }
    return out;
  }
  emit_covariant_impl(prep, out.tokens);
  return out;
}

}  // namespace zarn::derive
