// Rewriting walks over generics, where clauses, fields and derive inputs:
// each child is replaced by what its hook returns, in source order.
#include <utility>

#include "syntax/fold_internal.h"

namespace zarn::syntax {

using namespace fold_internal;

// Each overload stores its result in the alternative it came from, so a lifetime parameter stays a
// lifetime parameter unless fold_generic_param itself is overridden.
GenericParam walk_generic_param(Fold& f, GenericParam node) {
  struct {
    Fold& f;
    void operator()(LifetimeParam& n) {
      n = f.fold_lifetime_param(std::move(n));
    }
    void operator()(TypeParam& n) { n = f.fold_type_param(std::move(n)); }
    void operator()(ConstParam& n) { n = f.fold_const_param(std::move(n)); }
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

// The declared lifetime and its bounds both pass through fold_lifetime: `'a: 'b + 'c` calls it
// three times, in that order.
LifetimeParam walk_lifetime_param(Fold& f, LifetimeParam node) {
  fold_attrs(f, node.attrs);
  node.lifetime = f.fold_lifetime(std::move(node.lifetime));
  each(node.bounds.items, lifetime_hook(f));
  return node;
}

// The parameter's name is not passed to a hook, whereas uses of it in types are reached through
// fold_path. A Fold that renames type parameters must also override fold_type_param.
TypeParam walk_type_param(Fold& f, TypeParam node) {
  fold_attrs(f, node.attrs);
  each(node.bounds.items, bound_hook(f));
  opt(node.default_type, type_hook(f));
  return node;
}

// The type is held by value and is folded unconditionally; the default is a box that is null when
// no `= value` was written.
ConstParam walk_const_param(Fold& f, ConstParam node) {
  fold_attrs(f, node.attrs);
  node.ty = f.fold_type(std::move(node.ty));
  boxed(node.default_value, expr_hook(f));
  return node;
}

// Parameters are folded before the where clause, so an override that collects parameter names has
// them all by the time the predicates arrive.
Generics walk_generics(Fold& f, Generics node) {
  each(node.params.items,
       [&](GenericParam p) { return f.fold_generic_param(std::move(p)); });
  opt(node.where_clause,
      [&](WhereClause w) { return f.fold_where_clause(std::move(w)); });
  return node;
}

WhereClause walk_where_clause(Fold& f, WhereClause node) {
  each(node.predicates.items,
       [&](WherePredicate p) { return f.fold_where_predicate(std::move(p)); });
  return node;
}

// A predicate that is neither of these two kinds is returned unchanged. The pointers refer into
// `node.kind`, so assigning through them keeps the alternative.
WherePredicate walk_where_predicate(Fold& f, WherePredicate node) {
  if (auto* lt = get_if<PredicateLifetime>(&node.kind)) {
    *lt = f.fold_predicate_lifetime(std::move(*lt));
  } else if (auto* ty = get_if<PredicateType>(&node.kind)) {
    *ty = f.fold_predicate_type(std::move(*ty));
  }
  return node;
}

PredicateLifetime walk_predicate_lifetime(Fold& f, PredicateLifetime node) {
  node.lifetime = f.fold_lifetime(std::move(node.lifetime));
  each(node.bounds.items, lifetime_hook(f));
  return node;
}

// The `for<'a>` binder comes first, so its lifetimes are seen before their uses in the bounded
// type and the bounds.
PredicateType walk_predicate_type(Fold& f, PredicateType node) {
  opt(node.lifetimes,
      [&](BoundLifetimes b) { return f.fold_bound_lifetimes(std::move(b)); });
  node.bounded_ty = f.fold_type(std::move(node.bounded_ty));
  each(node.bounds.items, bound_hook(f));
  return node;
}

Field walk_field(Fold& f, Field node) {
  fold_attrs(f, node.attrs);
  node.vis = f.fold_visibility(std::move(node.vis));
  node.ty = f.fold_type(std::move(node.ty));
  return node;
}

// A unit struct or variant matches neither branch and comes back unchanged, without a further hook
// call.
Fields walk_fields(Fold& f, Fields node) {
  if (auto* named = get_if<FieldsNamed>(&node.kind)) {
    *named = f.fold_fields_named(std::move(*named));
  } else if (auto* unnamed = get_if<FieldsUnnamed>(&node.kind)) {
    *unnamed = f.fold_fields_unnamed(std::move(*unnamed));
  }
  return node;
}

FieldsNamed walk_fields_named(Fold& f, FieldsNamed node) {
  each(node.named.items, [&](Field x) { return f.fold_field(std::move(x)); });
  return node;
}

FieldsUnnamed walk_fields_unnamed(Fold& f, FieldsUnnamed node) {
  each(node.unnamed.items, [&](Field x) { return f.fold_field(std::move(x)); });
  return node;
}

// The discriminant is written after the fields, as in `A(u8) = 3`, and its box is null when none
// is given.
Variant walk_variant(Fold& f, Variant node) {
  fold_attrs(f, node.attrs);
  node.fields = f.fold_fields(std::move(node.fields));
  boxed(node.discriminant, expr_hook(f));
  return node;
}

Data walk_data(Fold& f, Data node) {
  struct {
    Fold& f;
    void operator()(DataStruct& n) { n = f.fold_data_struct(std::move(n)); }
    void operator()(DataEnum& n) { n = f.fold_data_enum(std::move(n)); }
    void operator()(DataUnion& n) { n = f.fold_data_union(std::move(n)); }
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

DataStruct walk_data_struct(Fold& f, DataStruct node) {
  node.fields = f.fold_fields(std::move(node.fields));
  return node;
}

DataEnum walk_data_enum(Fold& f, DataEnum node) {
  each(node.variants.items,
       [&](Variant x) { return f.fold_variant(std::move(x)); });
  return node;
}

// A union holds its named fields directly, so fold_fields is not called for it. Code that must see
// the fields of structs, enums and unions alike should override fold_field or fold_fields_named.
DataUnion walk_data_union(Fold& f, DataUnion node) {
  node.fields = f.fold_fields_named(std::move(node.fields));
  return node;
}

// The root of a derive traversal. The generics, where clause included, are finished before any
// field is folded, and the type's own name is passed to no hook.
DeriveInput walk_derive_input(Fold& f, DeriveInput node) {
  fold_attrs(f, node.attrs);
  node.vis = f.fold_visibility(std::move(node.vis));
  node.generics = f.fold_generics(std::move(node.generics));
  node.data = f.fold_data(std::move(node.data));
  return node;
}

}  // namespace zarn::syntax
