// Read-only walks over attributes, paths, types, bounds, generics and derive
// inputs. Each walk calls the hooks of the node's children in source order;
// tokens of macro invocations and of list-form attributes are never examined.
#include "syntax/visit.h"

namespace zarn::syntax {

// Attribute lists have no hook of their own: the walks below call this directly, and a visitor
// sees them one attribute at a time.
void walk_attrs(Visit& v, const std::vector<Attribute>& attrs) {
  for (const Attribute& attr : attrs) v.visit_attribute(attr);
}

void walk_attribute(Visit& v, const Attribute& node) {
  v.visit_path(node.path);
  // `#[doc = "x"]` visits the path `doc` and then the expression `"x"`; for other argument forms
  // get_if yields null and only the path is visited.
  if (auto* nv = get_if<AttrNameValue>(&node.args)) {
    v.visit_expr(*nv->value);
  }
}

void walk_visibility(Visit& v, const Visibility& node) {
  // `pub(crate)` visits the path `crate`; without parentheses the path is not looked at and no
  // hook is called.
  if (node.paren) v.visit_path(node.path);
}

void walk_path(Visit& v, const Path& node) {
  for (const PathSegment& seg : node.segments.items) v.visit_path_segment(seg);
}

// Only the arguments are passed on, so a visitor that wants the segment itself acts in
// visit_path_segment and then calls this walk to reach them.
void walk_path_segment(Visit& v, const PathSegment& node) {
  v.visit_path_arguments(node.arguments);
}

void walk_path_arguments(Visit& v, const PathArguments& node) {
  // `Vec<T>` takes the first branch and `Fn(A) -> B` the second; a segment such as `std`, with
  // neither, ends the walk here.
  if (auto* angle = get_if<AngleBracketedGenericArguments>(&node.kind)) {
    v.visit_angle_bracketed_generic_arguments(*angle);
  } else if (auto* paren =
                 get_if<ParenthesizedGenericArguments>(&node.kind)) {
    v.visit_parenthesized_generic_arguments(*paren);
  }
}

void walk_angle_bracketed_generic_arguments(
    Visit& v, const AngleBracketedGenericArguments& node) {
  for (const GenericArgument& arg : node.args.items) {
    v.visit_generic_argument(arg);
  }
}

void walk_parenthesized_generic_arguments(
    Visit& v, const ParenthesizedGenericArguments& node) {
  for (const Type& ty : node.inputs.items) v.visit_type(ty);
  v.visit_return_type(node.output);
}

void walk_generic_argument(Visit& v, const GenericArgument& node) {
  // One overload for each kind of argument: the free function visit calls the one matching the
  // alternative held in node.kind. The struct keeps a reference, so hooks run on the caller's
  // visitor and not on a copy. The other dispatch structs below work the same way.
  struct {
    Visit& v;
    void operator()(const Lifetime& n) { v.visit_lifetime(n); }
    void operator()(const Type& n) { v.visit_type(n); }
    // A const argument is boxed; it is unwrapped here to pass the expression itself, so the box
    // must not be empty.
    void operator()(const Box<Expr>& n) { v.visit_expr(*n); }
    void operator()(const AssocType& n) { v.visit_assoc_type(n); }
    void operator()(const AssocConst& n) { v.visit_assoc_const(n); }
    void operator()(const Constraint& n) { v.visit_constraint(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

void walk_assoc_type(Visit& v, const AssocType& node) {
  // `Item<'a> = T` visits `<'a>` before `T`; `Item = T` visits only the type, which is
  // dereferenced untested and must be present.
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  v.visit_type(*node.ty);
}

void walk_assoc_const(Visit& v, const AssocConst& node) {
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  v.visit_expr(*node.value);
}

void walk_constraint(Visit& v, const Constraint& node) {
  if (node.generics) v.visit_angle_bracketed_generic_arguments(*node.generics);
  for (const TypeParamBound& b : node.bounds.items) v.visit_type_param_bound(b);
}

void walk_return_type(Visit& v, const ReturnType& node) {
  // A function without `->` has no type here, so callers need no test before visit_return_type.
  if (node.ty) v.visit_type(*node.ty);
}

// Only the self type, the `T` in `<T as Trait>::Name`; walk_type_path visits the path separately.
void walk_qself(Visit& v, const QSelf& node) { v.visit_type(*node.ty); }

void walk_macro(Visit& v, const Macro& node) { v.visit_path(node.path); }

// A leaf: there are no child nodes to hand on, as with the other empty walks below.
void walk_lifetime(Visit&, const Lifetime&) {}

void walk_bound_lifetimes(Visit& v, const BoundLifetimes& node) {
  // The entries of `for<'a>` are stored as GenericParam, so they reach visit_lifetime_param
  // through walk_generic_param, just as those of a generics list do.
  for (const GenericParam& param : node.lifetimes.items) {
    v.visit_generic_param(param);
  }
}

void walk_abi(Visit&, const Abi&) {}

void walk_type(Visit& v, const Type& node) {
  // Nested types come back here through visit_type: `&[T]` goes reference, slice, path. A hook
  // that does not call its walk cuts off everything below that node, and recursion is as deep as
  // the type is nested.
  struct {
    Visit& v;
    void operator()(const TypeArray& n) { v.visit_type_array(n); }
    void operator()(const TypeBareFn& n) { v.visit_type_bare_fn(n); }
    void operator()(const TypeGroup& n) { v.visit_type_group(n); }
    void operator()(const TypeImplTrait& n) { v.visit_type_impl_trait(n); }
    void operator()(const TypeInfer& n) { v.visit_type_infer(n); }
    void operator()(const TypeMacro& n) { v.visit_type_macro(n); }
    void operator()(const TypeNever& n) { v.visit_type_never(n); }
    void operator()(const TypeParen& n) { v.visit_type_paren(n); }
    void operator()(const TypePath& n) { v.visit_type_path(n); }
    void operator()(const TypePtr& n) { v.visit_type_ptr(n); }
    void operator()(const TypeReference& n) { v.visit_type_reference(n); }
    void operator()(const TypeSlice& n) { v.visit_type_slice(n); }
    void operator()(const TypeTraitObject& n) { v.visit_type_trait_object(n); }
    void operator()(const TypeTuple& n) { v.visit_type_tuple(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

void walk_type_array(Visit& v, const TypeArray& node) {
  v.visit_type(*node.elem);
  v.visit_expr(*node.len);
}

void walk_type_bare_fn(Visit& v, const TypeBareFn& node) {
  // Follows `for<'a> extern "C" fn(A, ...) -> R` from left to right; the variadic is kept apart
  // from the inputs and so is visited after them.
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  if (node.abi) v.visit_abi(*node.abi);
  for (const BareFnArg& arg : node.inputs.items) v.visit_bare_fn_arg(arg);
  if (node.variadic) v.visit_bare_variadic(*node.variadic);
  v.visit_return_type(node.output);
}

void walk_bare_fn_arg(Visit& v, const BareFnArg& node) {
  walk_attrs(v, node.attrs);
  v.visit_type(node.ty);
}

void walk_bare_variadic(Visit& v, const BareVariadic& node) {
  walk_attrs(v, node.attrs);
}

void walk_type_group(Visit& v, const TypeGroup& node) {
  v.visit_type(*node.elem);
}

void walk_type_impl_trait(Visit& v, const TypeImplTrait& node) {
  for (const TypeParamBound& b : node.bounds.items) v.visit_type_param_bound(b);
}

void walk_type_infer(Visit&, const TypeInfer&) {}

void walk_type_macro(Visit& v, const TypeMacro& node) { v.visit_macro(node.mac); }

void walk_type_never(Visit&, const TypeNever&) {}

void walk_type_paren(Visit& v, const TypeParen& node) {
  v.visit_type(*node.elem);
}

void walk_type_path(Visit& v, const TypePath& node) {
  if (node.qself) v.visit_qself(*node.qself);
  v.visit_path(node.path);
}

void walk_type_ptr(Visit& v, const TypePtr& node) { v.visit_type(*node.elem); }

void walk_type_reference(Visit& v, const TypeReference& node) {
  if (node.lifetime) v.visit_lifetime(*node.lifetime);
  v.visit_type(*node.elem);
}

void walk_type_slice(Visit& v, const TypeSlice& node) {
  v.visit_type(*node.elem);
}

void walk_type_trait_object(Visit& v, const TypeTraitObject& node) {
  for (const TypeParamBound& b : node.bounds.items) v.visit_type_param_bound(b);
}

void walk_type_tuple(Visit& v, const TypeTuple& node) {
  for (const Type& ty : node.elems.items) v.visit_type(ty);
}

void walk_type_param_bound(Visit& v, const TypeParamBound& node) {
  struct {
    Visit& v;
    void operator()(const TraitBound& n) { v.visit_trait_bound(n); }
    void operator()(const Lifetime& n) { v.visit_lifetime(n); }
    void operator()(const PreciseCapture& n) { v.visit_precise_capture(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

void walk_trait_bound(Visit& v, const TraitBound& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_path(node.path);
}

void walk_precise_capture(Visit& v, const PreciseCapture& node) {
  for (const auto& param : node.params.items) {
    // Params other than lifetimes are passed over without a hook: `use<'a, T>` reports `'a` but
    // not `T`. A visitor looking for every mention of `T` has to read them in
    // visit_precise_capture.
    if (auto* lt = get_if<Lifetime>(&param)) v.visit_lifetime(*lt);
  }
}

void walk_generic_param(Visit& v, const GenericParam& node) {
  struct {
    Visit& v;
    void operator()(const LifetimeParam& n) { v.visit_lifetime_param(n); }
    void operator()(const TypeParam& n) { v.visit_type_param(n); }
    void operator()(const ConstParam& n) { v.visit_const_param(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

void walk_lifetime_param(Visit& v, const LifetimeParam& node) {
  walk_attrs(v, node.attrs);
  // The declared lifetime and its bounds go to the same hook: `'a: 'b + 'c` makes three calls,
  // `'a` first. Telling the declaration from the uses takes visit_lifetime_param.
  v.visit_lifetime(node.lifetime);
  for (const Lifetime& lt : node.bounds.items) v.visit_lifetime(lt);
}

void walk_type_param(Visit& v, const TypeParam& node) {
  walk_attrs(v, node.attrs);
  // `T: A + B = C` visits the two bounds and then the default `C`; the name `T` gets no hook of
  // its own.
  for (const TypeParamBound& b : node.bounds.items) v.visit_type_param_bound(b);
  if (node.default_type) v.visit_type(*node.default_type);
}

void walk_const_param(Visit& v, const ConstParam& node) {
  walk_attrs(v, node.attrs);
  v.visit_type(node.ty);
  if (node.default_value) v.visit_expr(*node.default_value);
}

void walk_generics(Visit& v, const Generics& node) {
  for (const GenericParam& param : node.params.items) {
    v.visit_generic_param(param);
  }
  if (node.where_clause) v.visit_where_clause(*node.where_clause);
}

void walk_where_clause(Visit& v, const WhereClause& node) {
  for (const WherePredicate& pred : node.predicates.items) {
    v.visit_where_predicate(pred);
  }
}

void walk_where_predicate(Visit& v, const WherePredicate& node) {
  if (auto* lt = get_if<PredicateLifetime>(&node.kind)) {
    v.visit_predicate_lifetime(*lt);
  } else {
    // get is called without a test, so this relies on a predicate being one of just these two
    // kinds; a third needs its own branch above.
    v.visit_predicate_type(get<PredicateType>(node.kind));
  }
}

void walk_predicate_lifetime(Visit& v, const PredicateLifetime& node) {
  v.visit_lifetime(node.lifetime);
  for (const Lifetime& lt : node.bounds.items) v.visit_lifetime(lt);
}

void walk_predicate_type(Visit& v, const PredicateType& node) {
  if (node.lifetimes) v.visit_bound_lifetimes(*node.lifetimes);
  v.visit_type(node.bounded_ty);
  for (const TypeParamBound& b : node.bounds.items) v.visit_type_param_bound(b);
}

void walk_field(Visit& v, const Field& node) {
  walk_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  v.visit_type(node.ty);
}

void walk_fields(Visit& v, const Fields& node) {
  // A unit struct or variant is neither kind and makes no call.
  if (auto* named = get_if<FieldsNamed>(&node.kind)) {
    v.visit_fields_named(*named);
  } else if (auto* unnamed = get_if<FieldsUnnamed>(&node.kind)) {
    v.visit_fields_unnamed(*unnamed);
  }
}

void walk_fields_named(Visit& v, const FieldsNamed& node) {
  for (const Field& field : node.named.items) v.visit_field(field);
}

void walk_fields_unnamed(Visit& v, const FieldsUnnamed& node) {
  for (const Field& field : node.unnamed.items) v.visit_field(field);
}

void walk_variant(Visit& v, const Variant& node) {
  walk_attrs(v, node.attrs);
  v.visit_fields(node.fields);
  if (node.discriminant) v.visit_expr(*node.discriminant);
}

void walk_data(Visit& v, const Data& node) {
  struct {
    Visit& v;
    void operator()(const DataStruct& n) { v.visit_data_struct(n); }
    void operator()(const DataEnum& n) { v.visit_data_enum(n); }
    void operator()(const DataUnion& n) { v.visit_data_union(n); }
  } dispatch{v};
  visit(dispatch, node.kind);
}

void walk_data_struct(Visit& v, const DataStruct& node) {
  v.visit_fields(node.fields);
}

void walk_data_enum(Visit& v, const DataEnum& node) {
  for (const Variant& variant : node.variants.items) v.visit_variant(variant);
}

void walk_data_union(Visit& v, const DataUnion& node) {
  // Goes straight to the named fields, so visit_fields is not called for a union; a visitor that
  // handles all field lists needs visit_fields_named as well.
  v.visit_fields_named(node.fields);
}

void walk_derive_input(Visit& v, const DeriveInput& node) {
  walk_attrs(v, node.attrs);
  v.visit_visibility(node.vis);
  // The where clause is part of the generics, so its predicates are visited before any field, even
  // for a tuple struct, which writes it after them.
  v.visit_generics(node.generics);
  v.visit_data(node.data);
}

}  // namespace zarn::syntax
