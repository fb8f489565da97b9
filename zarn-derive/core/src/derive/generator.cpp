// Preparation and dispatch: the prepared values in their fixed order, then
// exactly one outcome (lifetime-free impl, multiple-lifetime error,
// manual-covariance impl, covariant impl).
#include "derive/generator.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "derive/lifetimes.h"
#include "derive/visitor.h"
#include "quote/builder.h"
#include "tokens/error.h"

namespace zarn::derive {

namespace {

constexpr char kMultipleLifetimes[] =
    "derive(Zarnable) cannot have multiple lifetime parameters";
constexpr char kUnsized[] =
    "derive(Zarnable) cannot implement Zarnable for an unsized type";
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
// from every type and const parameter's.
std::string_view callback_param(const std::vector<tokens::Token>& params,
                                tokens::Arena& arena) {
  auto taken = [&](std::string_view name) {
    return std::any_of(
        params.begin(), params.end(),
        [&](const tokens::Token& t) { return t.plain() == name; });
  };
  if (!taken("F")) return "F";
  std::string name = "_F";
  while (taken(name)) name.insert(0, 1, '_');
  return arena.store(name);
}

// Whether `node` (a bound or a type) mentions the item lifetime.
template <class Node>
bool names_item_lifetime(const Prepared& prep, const Node& node) {
  Visitor v(prep.item_lifetime, prep.type_param_set);
  if constexpr (std::is_same_v<Node, syntax::Type>) {
    v.visit_type(node);
  } else {
    v.visit_type_param_bound(node);
  }
  return v.uses_lifetime;
}

// `for <` binder parameters `,` C `>` ty `:` bound `,`, with the item lifetime
// replaced by C (the callback lifetime, which no binder of the input uses) in
// the type and the bound. A binder of the bound itself joins the one in front
// (two nested binders are an error), so the bound is printed without it.
void emit_lifetime_predicate(quote::Builder& b, const Prepared& prep,
                             ReplaceLifetime& rewrite,
                             const syntax::BoundLifetimes* binder,
                             const syntax::Type* ty, const tokens::Token* name,
                             const syntax::TypeParamBound& bound) {
  syntax::TypeParamBound moved = rewrite.fold_type_param_bound(bound);
  const syntax::BoundLifetimes* inner = nullptr;
  std::optional<syntax::BoundLifetimes> inner_binder;
  if (auto* trait = get_if<syntax::TraitBound>(&moved.kind)) {
    if (trait->lifetimes) {
      inner_binder = std::move(trait->lifetimes);
      trait->lifetimes.reset();
      inner = &*inner_binder;
    }
  }
  b.ident("for").punct("<");
  for (const syntax::BoundLifetimes* list : {binder, inner}) {
    if (!list) continue;
    for (const syntax::GenericParam& param : list->lifetimes.items) {
      b.append(param).punct(",");
    }
  }
  b.lifetime(prep.callback_lt).punct(">");
  if (ty) {
    b.append(rewrite.fold_type(*ty));
  } else {
    b.token(*name);
  }
  b.punct(":").append(moved).punct(",");
}

// `bounds` without the ones that name the item lifetime, keeping the `+`
// written after each kept bound but the last.
syntax::Punctuated<syntax::TypeParamBound> other_bounds(
    const Prepared& prep,
    const syntax::Punctuated<syntax::TypeParamBound>& bounds) {
  syntax::Punctuated<syntax::TypeParamBound> kept;
  for (std::size_t i = 0; i < bounds.items.size(); ++i) {
    if (names_item_lifetime(prep, bounds.items[i])) continue;
    if (!kept.empty()) {
      kept.push_sep(i > 0 && i - 1 < bounds.seps.size()
                        ? bounds.seps[i - 1]
                        : tokens::make_punct('+', tokens::Spacing::Alone));
    }
    kept.push(bounds.items[i]);
  }
  return kept;
}

// Bounds that name the item lifetime, which the impl does not declare. The
// impl is for the `'static` form and its `Output` names the impl lifetime, so
// such a bound must hold at both; written twice, a trait bound at two
// lifetimes makes every use of it ambiguous to the compiler. So each one
// leaves the place where it stands (a copy of its type parameter or
// predicate without it, which the prepared lists then point at; a predicate
// whose bounded type names the lifetime leaves whole) and is written once,
// after the carried predicates, for every lifetime in that place:
// `for<'_zarn> K: '_zarn`, `for<'_zarn> T: Decode<'_zarn>`,
// `for<'_zarn> &'_zarn T: Debug`. Inputs without such bounds are left as they
// are.
void rewrite_lifetime_bounds(Prepared& prep) {
  ReplaceLifetime rewrite(prep.item_lifetime, prep.callback_lt);
  auto names = [&](const auto& node) {
    return names_item_lifetime(prep, node);
  };
  quote::Builder b(prep.lifetime_predicates);
  // Reserved in full, so that the pointers into them stay valid.
  prep.trimmed_type_params.reserve(prep.params.size());
  for (ImplParam& param : prep.params) {
    if (!param.type) continue;
    const syntax::TypeParam& tp = *param.type;
    if (std::none_of(tp.bounds.items.begin(), tp.bounds.items.end(), names)) {
      continue;
    }
    syntax::TypeParam& copy = prep.trimmed_type_params.emplace_back(tp);
    copy.bounds = other_bounds(prep, tp.bounds);
    param.type = &copy;
    for (const syntax::TypeParamBound& bound : tp.bounds.items) {
      if (names(bound)) {
        emit_lifetime_predicate(b, prep, rewrite, nullptr, nullptr, &tp.ident,
                                bound);
      }
    }
  }
  prep.trimmed_predicates.reserve(prep.where_predicates.size());
  std::size_t kept = 0;
  for (const syntax::WherePredicate* pred : prep.where_predicates) {
    const auto* pt = get_if<syntax::PredicateType>(&pred->kind);
    const bool type_names = pt && names(pt->bounded_ty);
    if (!pt || (!type_names && std::none_of(pt->bounds.items.begin(),
                                            pt->bounds.items.end(), names))) {
      prep.where_predicates[kept++] = pred;
      continue;
    }
    const syntax::BoundLifetimes* binder =
        pt->lifetimes ? &*pt->lifetimes : nullptr;
    if (type_names && pt->bounds.empty()) {
      // `&'a T:` asks only that the type be well formed.
      b.ident("for").punct("<");
      if (binder) {
        for (const syntax::GenericParam& param : binder->lifetimes.items) {
          b.append(param).punct(",");
        }
      }
      b.lifetime(prep.callback_lt).punct(">");
      b.append(rewrite.fold_type(pt->bounded_ty)).punct(":").punct(",");
      continue;
    }
    for (const syntax::TypeParamBound& bound : pt->bounds.items) {
      if (type_names || names(bound)) {
        emit_lifetime_predicate(b, prep, rewrite, binder, &pt->bounded_ty,
                                nullptr, bound);
      }
    }
    if (type_names) continue;
    syntax::Punctuated<syntax::TypeParamBound> rest =
        other_bounds(prep, pt->bounds);
    if (rest.empty()) continue;
    syntax::PredicateType trimmed = *pt;
    trimmed.bounds = std::move(rest);
    prep.where_predicates[kept++] =
        &prep.trimmed_predicates.emplace_back(std::move(trimmed));
  }
  prep.where_predicates.resize(kept);
}

// The type without the parentheses and invisible groups around it.
const syntax::Type& unwrap(const syntax::Type& ty) {
  const syntax::Type* t = &ty;
  for (;;) {
    if (auto* paren = get_if<syntax::TypeParen>(&t->kind)) {
      t = paren->elem.get();
    } else if (auto* group = get_if<syntax::TypeGroup>(&t->kind)) {
      t = group->elem.get();
    } else {
      return *t;
    }
  }
}

// A struct's last field when its type is written unsized: a slice, `str`
// (unless a type parameter has that name) or a trait object. Null otherwise,
// and for enums: a type that is only unsized through a parameter
// (`T: ?Sized`) is not seen here.
const syntax::Field* unsized_last_field(const Prepared& prep) {
  const auto* data = get_if<syntax::DataStruct>(&prep.input->data.kind);
  if (!data || data->fields.list().empty()) return nullptr;
  const syntax::Field& field = data->fields.list().back();
  const syntax::Type& ty = unwrap(field.ty);
  if (holds_alternative<syntax::TypeSlice>(ty.kind) ||
      holds_alternative<syntax::TypeTraitObject>(ty.kind)) {
    return &field;
  }
  const auto* path = get_if<syntax::TypePath>(&ty.kind);
  if (!path || path->qself || path->path.leading_colon ||
      path->path.segments.size() != 1) {
    return nullptr;
  }
  const syntax::PathSegment& seg = path->path.segments.items[0];
  return seg.arguments.empty() && seg.ident.plain() == "str" &&
                 !prep.type_param_set.contains("str")
             ? &field
             : nullptr;
}

// The unsized-type error, from the field's name (or its type's first token)
// to its type's last token.
void unsized_error(const syntax::Field& field, tokens::TokenStream& out,
                   tokens::Arena& arena) {
  tokens::TokenStream ty;
  syntax::print(field.ty, ty);
  tokens::Span start = field.ident ? field.ident->span : tokens::kCallSite;
  tokens::Span end = tokens::kCallSite;
  tokens::Cursor c(ty);
  if (!field.ident && !c.at_end()) start = c.peek()->span;
  for (; !c.at_end(); c.advance()) {
    const tokens::Token& t = *c.peek();
    end = t.kind == tokens::Kind::Group ? t.span_close : t.span;
  }
  tokens::Error(start, end, kUnsized).to_compile_error(out, arena);
}

// An enum with a variant named `Output`.
bool output_variant(const syntax::DeriveInput& input) {
  const auto* data = get_if<syntax::DataEnum>(&input.data.kind);
  if (!data) return false;
  return std::any_of(data->variants.items.begin(), data->variants.items.end(),
                     [](const syntax::Variant& v) {
                       return v.ident.plain() == "Output";
                     });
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

  // Parameter list and names (defaults are dropped when printing).
  for (const syntax::GenericParam& param : generics.params.items) {
    if (auto* tp = get_if<syntax::TypeParam>(&param.kind)) {
      prep.params.push_back({tp, nullptr});
      prep.param_names.push_back(tp->ident);
      prep.type_param_names.push_back(tp->ident);
    } else if (auto* cp = get_if<syntax::ConstParam>(&param.kind)) {
      prep.params.push_back({nullptr, cp});
      prep.param_names.push_back(cp->ident);
    }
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
  for (const tokens::Token& name : prep.type_param_names) {
    prep.type_param_set.insert(name.plain());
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
  prep.callback_param = callback_param(prep.param_names, arena);
  prep.output_variant = output_variant(input);

  Expansion out;
  out.tokens.reserve(320);
  if (!several_lts) {
    if (const syntax::Field* field = unsized_last_field(prep)) {
      unsized_error(*field, out.tokens, arena);
      return out;
    }
  }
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
  rewrite_lifetime_bounds(prep);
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
