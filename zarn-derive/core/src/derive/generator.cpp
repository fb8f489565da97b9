// Preparation and dispatch: the prepared values in their fixed order, then
// exactly one outcome (lifetime-free impl, multiple-lifetime error,
// manual-covariance impl, covariant impl).
#include "derive/generator.h"

#include "derive/ident_set.h"
#include "derive/lifetimes.h"
#include "derive/visitor.h"
#include "syntax/parse.h"
#include "tokens/error.h"

namespace zarn::derive {

namespace {

using syntax::Kind;
using syntax::kNone;
using syntax::NodeId;
using syntax::Range;
using syntax::Tree;

constexpr char kMultipleLifetimes[] =
    "derive(Zarnable) cannot have multiple lifetime parameters";
constexpr char kUnsized[] =
    "derive(Zarnable) cannot implement Zarnable for an unsized type";
constexpr char kNoStructure[] =
    "Zarnable cannot be derived: the structure of the item could not be "
    "described";

Expansion panic(tokens::Text message) {
  Expansion out;
  out.panicked = true;
  out.panic_message = tokens::move(message);
  return out;
}

// `'` + `extra` + n underscores + `zarn`, written into the arena.
tokens::Str lifetime_text(std::size_t n, bool extra, tokens::Arena& arena) {
  const std::size_t underscores = n + (extra ? 1 : 0);
  const std::size_t size = 1 + underscores + 4;
  char* out = arena.allocate(size);
  out[0] = '\'';
  for (std::size_t i = 1; i <= underscores; ++i) out[i] = '_';
  for (std::size_t i = 0; i < 4; ++i) out[1 + underscores + i] = "zarn"[i];
  return tokens::Str(out, size);
}

// `F`, or `F` behind the fewest underscores that keep its plain form apart
// from every type and const parameter's.
tokens::Str callback_param(const Tree& t, Range params, tokens::Arena& arena) {
  auto taken = [&](tokens::Str name) {
    for (NodeId p = params.begin; p < params.end; p = t.end(p)) {
      const syntax::TokenIndex ident = param_ident(t, p);
      if (ident != syntax::kNoToken && t.token(ident).plain() == name) {
        return true;
      }
    }
    return false;
  };
  if (!taken("F")) return "F";
  // `_F`, `__F`, ...: at most one more underscore than there are parameters.
  for (std::size_t n = 1;; ++n) {
    char* name = arena.allocate(n + 1);
    for (std::size_t i = 0; i < n; ++i) name[i] = '_';
    name[n] = 'F';
    if (!taken(tokens::Str(name, n + 1))) return tokens::Str(name, n + 1);
  }
}

// Whether node `n` (a bound or a type) mentions the item lifetime, or holds a
// shorthand projection that resolves through a bound that does.
bool names_item_lifetime(const Prepared& prep, NodeId n) {
  Visitor v(*prep.tree, prep.item_lifetime, *prep.type_param_set);
  v.visit(n);
  if (v.uses_lifetime) return true;
  if (prep.shorthands.empty()) return false;
  const ReplaceLifetime finder(*prep.tree, prep.item_lifetime, prep.callback_lt,
                               &prep.shorthands);
  for (NodeId i = n, end = prep.tree->end(n); i < end; ++i) {
    if (finder.shorthand_at(i)) return true;
  }
  return false;
}

// The first trait bound of `bounds` that names the item lifetime and can be
// written after `as`: no `?` or other modifier, no binder of its own.
NodeId lifetime_trait_bound(const Prepared& prep, Range bounds) {
  const Tree& t = *prep.tree;
  for (NodeId n = bounds.begin; n < bounds.end; n = t.end(n)) {
    if (t.kind(n) != Kind::TraitBound) continue;
    const syntax::TraitBoundView tb = syntax::trait_bound(t, n);
    if (tb.binder != kNone || t.token_begin(n) != t.token_begin(tb.path)) {
      continue;
    }
    Visitor v(t, prep.item_lifetime, *prep.type_param_set);
    v.visit(n);
    if (v.uses_lifetime) return tb.path;
  }
  return kNone;
}

// Whether node `n` (kNone: no) holds a path `T::...` that starts with a type
// parameter. Most items have none in their generics, and this scan of node
// kinds tells so before any bound is walked.
bool any_shorthand_path(const Prepared& prep, NodeId n) {
  const Tree& t = *prep.tree;
  if (n == kNone) return false;
  for (NodeId i = n, end = t.end(n); i < end; ++i) {
    if (t.kind(i) != Kind::TypePath) continue;
    const syntax::TypePathView tp = syntax::type_path(t, i);
    if (tp.qself) continue;
    const syntax::PathView path = syntax::path(t, tp.path);
    if (path.leading_colon || syntax::count(t, path.segments) < 2) continue;
    const syntax::TokenIndex first =
        syntax::path_segment(t, path.segments.begin).ident;
    if (prep.type_param_set->contains(t.token(first).plain())) return true;
  }
  return false;
}

// Prepared::shorthands: each type parameter with a trait bound that names the
// item lifetime, in its own bounds or in a where predicate on the parameter
// alone, with the first such bound. (Where a parameter has several, the
// compiler tells an ill-chosen one apart: the qualified form then fails to
// resolve.)
void collect_shorthands(Prepared& prep) {
  const Tree& t = *prep.tree;
  // The manual shape writes field types into its predicates, so there a
  // shorthand in a field counts too.
  if (!any_shorthand_path(prep, prep.input.generics) &&
      !any_shorthand_path(prep, prep.input.where_clause) &&
      (prep.manual_attribute == kNone ||
       !any_shorthand_path(prep, prep.input.body))) {
    return;
  }
  auto add = [&](tokens::Str name, NodeId path) {
    for (const Shorthand& s : prep.shorthands) {
      if (s.param == name) return;
    }
    prep.shorthands.push_back({name, path});
  };
  for (NodeId p = prep.params.begin; p < prep.params.end; p = t.end(p)) {
    if (t.kind(p) != Kind::TypeParam) continue;
    const syntax::TypeParamView tp = syntax::type_param(t, p);
    const NodeId path = lifetime_trait_bound(prep, tp.bounds);
    if (path != kNone) add(t.token(tp.ident).plain(), path);
  }
  if (prep.input.where_clause == kNone) return;
  const Range preds =
      syntax::where_clause(t, prep.input.where_clause).predicates;
  for (NodeId pred = preds.begin; pred < preds.end; pred = t.end(pred)) {
    if (t.kind(pred) != Kind::PredicateType) continue;
    const syntax::PredicateTypeView pt = syntax::predicate_type(t, pred);
    if (pt.binder != kNone) continue;
    const NodeId ty = syntax::unwrap_type(t, pt.bounded_ty);
    if (t.kind(ty) != Kind::TypePath) continue;
    const syntax::TokenIndex ident = syntax::single_ident_path(t, ty);
    if (ident == syntax::kNoToken ||
        !prep.type_param_set->contains(t.token(ident).plain())) {
      continue;
    }
    const NodeId path = lifetime_trait_bound(prep, pt.bounds);
    if (path != kNone) add(t.token(ident).plain(), path);
  }
}

// Whether some bound of `bounds` mentions the item lifetime, and whether
// some other does not.
bool any_naming(const Prepared& prep, Range bounds) {
  for (NodeId n = bounds.begin; n < bounds.end; n = prep.tree->end(n)) {
    if (names_item_lifetime(prep, n)) return true;
  }
  return false;
}
bool any_other(const Prepared& prep, Range bounds) {
  for (NodeId n = bounds.begin; n < bounds.end; n = prep.tree->end(n)) {
    if (!names_item_lifetime(prep, n)) return true;
  }
  return false;
}

// `for <` binder parameters `,` C `>` ty `:` bound `,`, with the item lifetime
// replaced by C (the callback lifetime, which no binder of the input uses) in
// the type and the bound. A binder of the bound itself joins the one in front
// (two nested binders are an error), so the bound is written without it; its
// parameters are rewritten with the bound, the front binder's are not. `ty`
// is a type node, or kNone for the type parameter `name`.
void emit_lifetime_predicate(quote::Builder& b, const Prepared& prep,
                             const ReplaceLifetime& rewrite, NodeId binder,
                             NodeId ty, syntax::TokenIndex name, NodeId bound) {
  const Tree& t = *prep.tree;
  const NodeId inner = t.kind(bound) == Kind::TraitBound
                           ? syntax::trait_bound(t, bound).binder
                           : kNone;
  b.rust<"for <">();
  if (binder != kNone) {
    const Range params = syntax::binder_params(t, binder);
    for (NodeId p = params.begin; p < params.end; p = t.end(p)) {
      b.append(t, p).punct(",");
    }
  }
  if (inner != kNone) {
    const Range params = syntax::binder_params(t, inner);
    for (NodeId p = params.begin; p < params.end; p = t.end(p)) {
      rewrite.append(b, p);
      b.punct(",");
    }
  }
  b.lifetime(prep.callback_lt).punct(">");
  if (ty != kNone) {
    rewrite.append(b, ty);
  } else {
    b.token(t.token(name));
  }
  b.punct(":");
  rewrite.append(b, bound, inner);
  b.punct(",");
}

// `bounds` without the ones that name the item lifetime, keeping the `+`
// written before each kept bound but the first.
void other_bounds(quote::Builder& b, const Prepared& prep, Range bounds) {
  const Tree& t = *prep.tree;
  bool first = true;
  NodeId before = kNone;
  for (NodeId n = bounds.begin; n < bounds.end; before = n, n = t.end(n)) {
    if (names_item_lifetime(prep, n)) continue;
    if (!first) {
      const tokens::Token& sep = t.token(t.at(before).last);
      if (sep.is_punct('+')) {
        b.token(sep);
      } else {
        b.punct("+");
      }
    }
    first = false;
    b.append(t, n);
  }
}

// Bounds that name the item lifetime, which the impl does not declare. The
// impl is for the `'static` form and its `Output` names the impl lifetime, so
// such a bound must hold at both; written twice, a trait bound at two
// lifetimes makes every use of it ambiguous to the compiler. So each one
// leaves the place where it stands (that type parameter or predicate is
// written without it, from the tokens in `trimmed`; a predicate whose bounded
// type names the lifetime leaves whole) and is written once, after the
// carried predicates, for every lifetime in that place:
// `for<'_zarn> K: '_zarn`, `for<'_zarn> T: Decode<'_zarn>`,
// `for<'_zarn> &'_zarn T: Debug`. So is a bound with a shorthand projection
// that resolves through such a bound, written qualified under the same
// binder, where the shorthand would name no single trait:
// `for<'_zarn> <T as Decode<'_zarn>>::Output: Debug`. Inputs without such
// bounds are left as they are.
void rewrite_lifetime_bounds(Prepared& prep) {
  const Tree& t = *prep.tree;
  collect_shorthands(prep);
  const ReplaceLifetime rewrite(t, prep.item_lifetime, prep.callback_lt,
                                &prep.shorthands);
  quote::Builder b(prep.lifetime_predicates);
  quote::Builder kept(prep.trimmed);
  for (NodeId p = prep.params.begin; p < prep.params.end; p = t.end(p)) {
    if (t.kind(p) != Kind::TypeParam) continue;
    const syntax::TypeParamView tp = syntax::type_param(t, p);
    if (!any_naming(prep, tp.bounds)) continue;
    Trimmed entry{p, static_cast<std::uint32_t>(kept.size()), 0};
    // Its attributes and name, then `:` and the other bounds if any.
    kept.append(t.token_begin(p), &t.token(tp.ident) + 1);
    if (any_other(prep, tp.bounds)) {
      kept.token(t.token(tp.colon));
      other_bounds(kept, prep, tp.bounds);
    }
    entry.last = static_cast<std::uint32_t>(kept.size());
    prep.trimmed_params.push_back(entry);
    for (NodeId n = tp.bounds.begin; n < tp.bounds.end; n = t.end(n)) {
      if (names_item_lifetime(prep, n)) {
        emit_lifetime_predicate(b, prep, rewrite, kNone, kNone, tp.ident, n);
      }
    }
  }
  if (prep.input.where_clause == kNone) return;
  const Range preds =
      syntax::where_clause(t, prep.input.where_clause).predicates;
  for (NodeId pred = preds.begin; pred < preds.end; pred = t.end(pred)) {
    if (t.kind(pred) != Kind::PredicateType) continue;
    const syntax::PredicateTypeView pt = syntax::predicate_type(t, pred);
    const bool type_names = names_item_lifetime(prep, pt.bounded_ty);
    if (!type_names && !any_naming(prep, pt.bounds)) continue;
    Trimmed entry{pred, static_cast<std::uint32_t>(kept.size()), 0};
    if (type_names && pt.bounds.empty()) {
      // `&'a T:` asks only that the type be well formed.
      b.rust<"for <">();
      if (pt.binder != kNone) {
        const Range params = syntax::binder_params(t, pt.binder);
        for (NodeId q = params.begin; q < params.end; q = t.end(q)) {
          b.append(t, q).punct(",");
        }
      }
      b.lifetime(prep.callback_lt).punct(">");
      rewrite.append(b, pt.bounded_ty);
      b.rust<": ,">();
    } else {
      for (NodeId n = pt.bounds.begin; n < pt.bounds.end; n = t.end(n)) {
        if (type_names || names_item_lifetime(prep, n)) {
          emit_lifetime_predicate(b, prep, rewrite, pt.binder, pt.bounded_ty,
                                  syntax::kNoToken, n);
        }
      }
      if (!type_names && any_other(prep, pt.bounds)) {
        // Its binder, type and `:`, then the other bounds.
        kept.append(t.token_begin(pred), &t.token(pt.colon) + 1);
        other_bounds(kept, prep, pt.bounds);
      }
    }
    entry.last = static_cast<std::uint32_t>(kept.size());
    prep.trimmed_predicates.push_back(entry);
  }
}

// A struct's last field, or kNone (an enum, a struct without fields).
NodeId last_field(const Prepared& prep) {
  const Tree& t = *prep.tree;
  if (prep.input.data != syntax::DataKind::Struct || prep.input.body == kNone) {
    return kNone;
  }
  const Range fields = syntax::entries(t, prep.input.body);
  if (fields.empty()) return kNone;
  NodeId last = fields.begin;
  while (t.end(last) < fields.end) last = t.end(last);
  return last;
}

// A struct's last field when its type is written unsized: a slice, `str`
// (unless a type parameter has that name) or a trait object. kNone otherwise,
// and for enums: a type that is only unsized through a parameter
// (`T: ?Sized`) is not seen here.
NodeId unsized_last_field(const Prepared& prep) {
  const Tree& t = *prep.tree;
  const NodeId last = last_field(prep);
  if (last == kNone) return kNone;
  const NodeId ty = syntax::unwrap_type(t, syntax::field(t, last).ty);
  if (t.kind(ty) == Kind::TypeSlice || t.kind(ty) == Kind::TypeTraitObject) {
    return last;
  }
  if (t.kind(ty) != Kind::TypePath) return kNone;
  const syntax::TokenIndex ident = syntax::single_ident_path(t, ty);
  return ident != syntax::kNoToken && t.token(ident).plain() == "str" &&
                 !prep.type_param_set->contains("str")
             ? last
             : kNone;
}

// The unsized-type error, from the field's name (or its type's first token)
// to its type's last token.
void unsized_error(const Tree& t, NodeId field, tokens::TokenStream& out,
                   tokens::Arena& arena) {
  const syntax::FieldView view = syntax::field(t, field);
  tokens::Span start = view.ident != syntax::kNoToken ? t.token(view.ident).span
                                                      : tokens::kCallSite;
  tokens::Span end = tokens::kCallSite;
  tokens::Cursor c(t.token_begin(view.ty), t.token_end(view.ty),
                   tokens::kCallSite);
  if (view.ident == syntax::kNoToken && !c.at_end()) start = c.peek()->span;
  for (; !c.at_end(); c.advance()) {
    const tokens::Token& tok = *c.peek();
    end = tok.kind == tokens::Kind::Group ? tok.span_close : tok.span;
  }
  tokens::Error(start, end, kUnsized).to_compile_error(out, arena);
}

// Whether `bounds` holds a `?Trait` bound (`?Sized`).
bool any_maybe(const Tree& t, Range bounds) {
  for (NodeId n = bounds.begin; n < bounds.end; n = t.end(n)) {
    if (t.kind(n) == Kind::TraitBound && t.token_begin(n)->is_punct('?')) {
      return true;
    }
  }
  return false;
}

// Whether some type parameter is written `?Sized`, in its bounds or in the
// where clause.
bool maybe_unsized(const Prepared& prep) {
  const Tree& t = *prep.tree;
  for (NodeId p = prep.params.begin; p < prep.params.end; p = t.end(p)) {
    if (t.kind(p) == Kind::TypeParam &&
        any_maybe(t, syntax::type_param(t, p).bounds)) {
      return true;
    }
  }
  if (prep.input.where_clause == kNone) return false;
  const Range preds =
      syntax::where_clause(t, prep.input.where_clause).predicates;
  for (NodeId p = preds.begin; p < preds.end; p = t.end(p)) {
    if (t.kind(p) == Kind::PredicateType &&
        any_maybe(t, syntax::predicate_type(t, p).bounds)) {
      return true;
    }
  }
  return false;
}

// An enum with a variant named `Output`.
bool output_variant(const Prepared& prep) {
  const Tree& t = *prep.tree;
  if (prep.input.data != syntax::DataKind::Enum) return false;
  const Range variants = syntax::entries(t, prep.input.body);
  for (NodeId v = variants.begin; v < variants.end; v = t.end(v)) {
    if (t.token(syntax::variant(t, v).ident).plain() == "Output") return true;
  }
  return false;
}

// `#[zarn(prove_covariance_manually)]`: the path is the one identifier
// `zarn` and the delimited arguments are exactly that one identifier. Any
// other form is not this attribute; a parse error is dropped.
bool is_manual_attribute(const Tree& t, NodeId attr) {
  const syntax::AttributeView a = syntax::attribute(t, attr);
  if (a.args == syntax::kNoToken) return false;
  const syntax::PathView path = syntax::path(t, a.path);
  if (path.leading_colon || syntax::count(t, path.segments) != 1) return false;
  const syntax::PathSegmentView seg =
      syntax::path_segment(t, path.segments.begin);
  if (seg.args != kNone || t.token(seg.ident).plain() != "zarn") return false;
  const tokens::Token* group = &t.token(a.args);
  const tokens::Token* ident = syntax::parse_single_ident(
      tokens::Cursor(group + 1, group + 1 + group->extent, group->span_close));
  return ident && ident->plain() == "prove_covariance_manually";
}

}  // namespace

Expansion zarnable_derive_impl(const Tree& tree, tokens::Arena& arena) {
  Prepared prep;
  prep.tree = &tree;
  prep.input = syntax::derive_input(tree);
  syntax::GenericsView generics;
  if (prep.input.generics != kNone) {
    generics = syntax::generics(tree, prep.input.generics);
    prep.params = generics.params;
  }

  // Item lifetime, and one pass that finds whether there is a second one.
  NodeId first_lt = kNone;
  bool several_lts = false;
  for (NodeId p = prep.params.begin; p < prep.params.end; p = tree.end(p)) {
    if (tree.kind(p) != Kind::LifetimeParam) continue;
    if (first_lt != kNone) {
      several_lts = true;
      break;
    }
    first_lt = p;
  }
  const tokens::Token ignored = ignored_lifetime_ident();
  if (first_lt != kNone) {
    prep.item_lifetime_node = syntax::lifetime_param(tree, first_lt).lifetime;
    prep.item_lifetime =
        tree.token(syntax::lifetime_ident(tree, prep.item_lifetime_node))
            .plain();
  } else {
    prep.item_lifetime = ignored.plain();
  }
  syntax::IdentSet type_param_set;
  for (NodeId p = prep.params.begin; p < prep.params.end; p = tree.end(p)) {
    if (tree.kind(p) == Kind::TypeParam) {
      type_param_set.insert(
          tree.token(syntax::type_param(tree, p).ident).plain());
    }
  }
  prep.type_param_set = &type_param_set;
  // Underscore count from the generics and the where clause.
  for (NodeId p = prep.params.begin; p < prep.params.end; p = tree.end(p)) {
    const std::size_t n = check_parameter_for_bound_lts(tree, p);
    if (n > prep.underscores) prep.underscores = n;
  }
  if (prep.input.where_clause != kNone) {
    const std::size_t n =
        check_where_clause_for_bound_lts(tree, prep.input.where_clause);
    if (n > prep.underscores) prep.underscores = n;
  }
  // Structure description; a union ends here.
  tokens::Error error;
  if (!syntax::build_structure(tree, prep.structure, error)) {
    tokens::Text message = kNoStructure;
    message += ": Error(";
    message += tokens::string_literal(error.text());
    message += ")";
    return panic(message);
  }
  // Field usage list and the rest of the underscore count.
  prep.field_usage.reserve(prep.structure.all_bindings().size());
  for (const syntax::BindingInfo& binding : prep.structure.all_bindings()) {
    CheckResult r = check_type_for_parameters(prep.item_lifetime,
                                              type_param_set, tree, binding.ty);
    if (r.min_underscores > prep.underscores) {
      prep.underscores = r.min_underscores;
    }
    prep.field_usage.push_back({r.uses_lifetime, r.uses_type_params});
  }
  // The two generated lifetimes.
  if (!custom_lt(lifetime_text(prep.underscores, false, arena), prep.impl_lt) ||
      !custom_lt(lifetime_text(prep.underscores, true, arena),
                 prep.callback_lt)) {
    return panic("a generated lifetime name is not a lifetime");
  }
  prep.callback_param = callback_param(tree, prep.params, arena);
  prep.output_variant = output_variant(prep);
  if (first_lt != kNone && maybe_unsized(prep)) {
    // Only the last field can leave the item unsized, and only through a
    // type parameter.
    const NodeId last = last_field(prep);
    if (last != kNone && !prep.field_usage.empty() &&
        prep.field_usage.back().uses_type_params) {
      const NodeId tail = syntax::field(tree, last).ty;
      prep.sized_tail = tail;
      prep.sized_tail_lifetime = prep.field_usage.back().uses_lifetime;
      const NodeId ty = syntax::unwrap_type(tree, tail);
      prep.sized_tail_param =
          tree.kind(ty) == Kind::TypePath &&
          syntax::single_ident_path(tree, ty) != syntax::kNoToken;
    }
  }

  Expansion out;
  out.tokens.reserve(320);
  if (!several_lts) {
    const NodeId field = unsized_last_field(prep);
    if (field != kNone) {
      unsized_error(tree, field, out.tokens, arena);
      return out;
    }
  }
  if (first_lt == kNone) {
    emit_lifetime_free_impl(prep, out.tokens);
    return out;
  }
  if (several_lts) {
    tokens::Span span = generics.lt != syntax::kNoToken
                            ? tree.token(generics.lt).span
                            : tokens::kCallSite;
    tokens::Error(span, kMultipleLifetimes).to_compile_error(out.tokens, arena);
    return out;
  }
  const Range attrs = prep.input.attrs;
  for (NodeId a = attrs.begin; a < attrs.end; a = tree.end(a)) {
    if (is_manual_attribute(tree, a)) {
      prep.manual_attribute = a;
      break;
    }
  }
  rewrite_lifetime_bounds(prep);
  if (prep.manual_attribute != kNone) {
    tokens::Text message;
    if (!emit_manual_impl(prep, tokens::move(prep.field_usage), out.tokens,
                          arena, message)) {
      return panic(tokens::move(message));
    }
    return out;
  }
  emit_covariant_impl(prep, out.tokens);
  return out;
}

}  // namespace zarn::derive
