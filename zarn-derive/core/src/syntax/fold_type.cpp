// Rewriting walks over attributes, paths, types and bounds: each child is
// replaced by what its hook returns, in source order. Tokens (keywords,
// punctuation, macro and attribute list tokens) are kept.
#include <utility>

#include "syntax/fold_internal.h"

namespace zarn::syntax {

using namespace fold_internal;

// Shared by the expression, item and type walks. The list keeps its length, so dropping an
// attribute has to be done in the hook of the node that owns the list.
void fold_attrs(Fold& f, std::vector<Attribute>& attrs) {
  each(attrs, [&](Attribute a) { return f.fold_attribute(std::move(a)); });
}

// Only the value in `#[path = value]` is folded as an expression. In `#[path(tokens)]` the tokens
// stay as they are, and a bare `#[path]` has nothing beyond its path.
Attribute walk_attribute(Fold& f, Attribute node) {
  node.path = f.fold_path(std::move(node.path));
  if (auto* nv = get_if<AttrNameValue>(&node.args)) {
    boxed(nv->value, expr_hook(f));
  }
  return node;
}

Visibility walk_visibility(Fold& f, Visibility node) {
  // Only the parenthesized form, such as `pub(crate)`, has a path in the source. Without this test
  // fold_path would also be called for plain `pub` and private items.
  if (node.paren) node.path = f.fold_path(std::move(node.path));
  return node;
}

Path walk_path(Fold& f, Path node) {
  each(node.segments.items,
       [&](PathSegment s) { return f.fold_path_segment(std::move(s)); });
  return node;
}

// The arguments are held by value, so fold_path_arguments runs for every segment, even one without
// arguments. The segment's name is passed to no hook of its own.
PathSegment walk_path_segment(Fold& f, PathSegment node) {
  node.arguments = f.fold_path_arguments(std::move(node.arguments));
  return node;
}

// With neither `<...>` nor `(...)` no branch matches and the node is returned as it came.
PathArguments walk_path_arguments(Fold& f, PathArguments node) {
  if (auto* angle = get_if<AngleBracketedGenericArguments>(&node.kind)) {
    *angle = f.fold_angle_bracketed_generic_arguments(std::move(*angle));
  } else if (auto* paren =
                 get_if<ParenthesizedGenericArguments>(&node.kind)) {
    *paren = f.fold_parenthesized_generic_arguments(std::move(*paren));
  }
  return node;
}

AngleBracketedGenericArguments walk_angle_bracketed_generic_arguments(
    Fold& f, AngleBracketedGenericArguments node) {
  each(node.args.items,
       [&](GenericArgument a) { return f.fold_generic_argument(std::move(a)); });
  return node;
}

// Handles the `Fn(A, B) -> C` form: `A` and `B` go through fold_type, then `C` through
// fold_return_type.
ParenthesizedGenericArguments walk_parenthesized_generic_arguments(
    Fold& f, ParenthesizedGenericArguments node) {
  each(node.inputs.items, type_hook(f));
  node.output = f.fold_return_type(std::move(node.output));
  return node;
}

GenericArgument walk_generic_argument(Fold& f, GenericArgument node) {
  struct {
    Fold& f;
    void operator()(Lifetime& n) { n = f.fold_lifetime(std::move(n)); }
    void operator()(Type& n) { n = f.fold_type(std::move(n)); }
    // A const argument is stored as a boxed expression. The hook's result goes back into the same
    // box, so the argument stays an expression argument.
    void operator()(Box<Expr>& n) { boxed(n, expr_hook(f)); }
    void operator()(AssocType& n) { n = f.fold_assoc_type(std::move(n)); }
    void operator()(AssocConst& n) { n = f.fold_assoc_const(std::move(n)); }
    void operator()(Constraint& n) { n = f.fold_constraint(std::move(n)); }
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

// For `Item<'a> = T` the generics are folded before the type. `generics` is null when the name has
// no arguments of its own, and is then skipped.
AssocType walk_assoc_type(Fold& f, AssocType node) {
  boxed(node.generics, angle_hook(f));
  boxed(node.ty, type_hook(f));
  return node;
}

AssocConst walk_assoc_const(Fold& f, AssocConst node) {
  boxed(node.generics, angle_hook(f));
  boxed(node.value, expr_hook(f));
  return node;
}

Constraint walk_constraint(Fold& f, Constraint node) {
  boxed(node.generics, angle_hook(f));
  each(node.bounds.items, bound_hook(f));
  return node;
}

// A null type stands for an omitted `->`. The hook cannot tell from a call alone that a type was
// written; an override has to test `ty`.
ReturnType walk_return_type(Fold& f, ReturnType node) {
  boxed(node.ty, type_hook(f));
  return node;
}

QSelf walk_qself(Fold& f, QSelf node) {
  boxed(node.ty, type_hook(f));
  return node;
}

// The tokens are opaque here: a type or expression named inside `vec![...]` is not reached by any
// hook, while the path `vec` is.
Macro walk_macro(Fold& f, Macro node) {
  node.path = f.fold_path(std::move(node.path));
  return node;
}

// A leaf, and the common end point for lifetimes in references, bounds, generic arguments, labels
// and parameter declarations, so one override of fold_lifetime can rename declarations and uses
// together.
Lifetime walk_lifetime(Fold&, Lifetime node) { return node; }

// The binder's entries are generic parameters, so `for<'a>` goes through fold_generic_param and
// fold_lifetime_param before it reaches fold_lifetime.
BoundLifetimes walk_bound_lifetimes(Fold& f, BoundLifetimes node) {
  each(node.lifetimes.items,
       [&](GenericParam p) { return f.fold_generic_param(std::move(p)); });
  return node;
}

Abi walk_abi(Fold&, Abi node) { return node; }

Type walk_type(Fold& f, Type node) {
  // Each overload keeps the kind of type it was given. Replacing a type by one of another kind,
  // such as a path by a tuple, takes an override of fold_type.
  struct {
    Fold& f;
    void operator()(TypeArray& n) { n = f.fold_type_array(std::move(n)); }
    void operator()(TypeBareFn& n) { n = f.fold_type_bare_fn(std::move(n)); }
    void operator()(TypeGroup& n) { n = f.fold_type_group(std::move(n)); }
    void operator()(TypeImplTrait& n) {
      n = f.fold_type_impl_trait(std::move(n));
    }
    void operator()(TypeInfer& n) { n = f.fold_type_infer(std::move(n)); }
    void operator()(TypeMacro& n) { n = f.fold_type_macro(std::move(n)); }
    void operator()(TypeNever& n) { n = f.fold_type_never(std::move(n)); }
    void operator()(TypeParen& n) { n = f.fold_type_paren(std::move(n)); }
    void operator()(TypePath& n) { n = f.fold_type_path(std::move(n)); }
    void operator()(TypePtr& n) { n = f.fold_type_ptr(std::move(n)); }
    void operator()(TypeReference& n) {
      n = f.fold_type_reference(std::move(n));
    }
    void operator()(TypeSlice& n) { n = f.fold_type_slice(std::move(n)); }
    void operator()(TypeTraitObject& n) {
      n = f.fold_type_trait_object(std::move(n));
    }
    void operator()(TypeTuple& n) { n = f.fold_type_tuple(std::move(n)); }
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

// The length is an expression: in `[T; N]`, `T` goes through fold_type and `N` through fold_expr,
// so a rewrite of paths must cover both.
TypeArray walk_type_array(Fold& f, TypeArray node) {
  boxed(node.elem, type_hook(f));
  boxed(node.len, expr_hook(f));
  return node;
}

// Follows `for<'a> extern "C" fn(A, ...) -> R`: binder, ABI, inputs, variadic, output. The binder,
// ABI and variadic boxes are null when not written; the output hook always runs.
TypeBareFn walk_type_bare_fn(Fold& f, TypeBareFn node) {
  boxed(node.lifetimes,
        [&](BoundLifetimes b) { return f.fold_bound_lifetimes(std::move(b)); });
  boxed(node.abi, [&](Abi a) { return f.fold_abi(std::move(a)); });
  each(node.inputs.items,
       [&](BareFnArg a) { return f.fold_bare_fn_arg(std::move(a)); });
  boxed(node.variadic,
      [&](BareVariadic b) { return f.fold_bare_variadic(std::move(b)); });
  node.output = f.fold_return_type(std::move(node.output));
  return node;
}

BareFnArg walk_bare_fn_arg(Fold& f, BareFnArg node) {
  fold_attrs(f, node.attrs);
  node.ty = f.fold_type(std::move(node.ty));
  return node;
}

BareVariadic walk_bare_variadic(Fold& f, BareVariadic node) {
  fold_attrs(f, node.attrs);
  return node;
}

TypeGroup walk_type_group(Fold& f, TypeGroup node) {
  boxed(node.elem, type_hook(f));
  return node;
}

TypeImplTrait walk_type_impl_trait(Fold& f, TypeImplTrait node) {
  each(node.bounds.items, bound_hook(f));
  return node;
}

TypeInfer walk_type_infer(Fold&, TypeInfer node) { return node; }

TypeMacro walk_type_macro(Fold& f, TypeMacro node) {
  node.mac = f.fold_macro(std::move(node.mac));
  return node;
}

TypeNever walk_type_never(Fold&, TypeNever node) { return node; }

TypeParen walk_type_paren(Fold& f, TypeParen node) {
  boxed(node.elem, type_hook(f));
  return node;
}

// The qualified self type is written ahead of the path, so it is folded first when present.
TypePath walk_type_path(Fold& f, TypePath node) {
  opt(node.qself, [&](QSelf q) { return f.fold_qself(std::move(q)); });
  node.path = f.fold_path(std::move(node.path));
  return node;
}

TypePtr walk_type_ptr(Fold& f, TypePtr node) {
  boxed(node.elem, type_hook(f));
  return node;
}

// An elided lifetime leaves the optional empty, so `&T` calls only fold_type; `&'a T` calls
// fold_lifetime first.
TypeReference walk_type_reference(Fold& f, TypeReference node) {
  opt(node.lifetime, lifetime_hook(f));
  boxed(node.elem, type_hook(f));
  return node;
}

TypeSlice walk_type_slice(Fold& f, TypeSlice node) {
  boxed(node.elem, type_hook(f));
  return node;
}

TypeTraitObject walk_type_trait_object(Fold& f, TypeTraitObject node) {
  each(node.bounds.items, bound_hook(f));
  return node;
}

TypeTuple walk_type_tuple(Fold& f, TypeTuple node) {
  each(node.elems.items, type_hook(f));
  return node;
}

// A bound is a trait, a lifetime or a `use<...>` capture list, and each goes to its own hook and
// back into the same alternative.
TypeParamBound walk_type_param_bound(Fold& f, TypeParamBound node) {
  struct {
    Fold& f;
    void operator()(TraitBound& n) { n = f.fold_trait_bound(std::move(n)); }
    void operator()(Lifetime& n) { n = f.fold_lifetime(std::move(n)); }
    void operator()(PreciseCapture& n) {
      n = f.fold_precise_capture(std::move(n));
    }
  } dispatch{f};
  visit(dispatch, node.kind);
  return node;
}

// Any `for<'a>` binder is folded before the path that may use its lifetimes.
TraitBound walk_trait_bound(Fold& f, TraitBound node) {
  opt(node.lifetimes,
      [&](BoundLifetimes b) { return f.fold_bound_lifetimes(std::move(b)); });
  node.path = f.fold_path(std::move(node.path));
  return node;
}

PreciseCapture walk_precise_capture(Fold& f, PreciseCapture node) {
  // Only lifetimes have a hook here; other entries are kept. In `use<'a, T>`, `'a` goes through
  // fold_lifetime and `T` stays as it is, so renaming a type parameter also needs an override of
  // fold_precise_capture.
  for (auto& param : node.params.items) {
    if (auto* lt = get_if<Lifetime>(&param)) {
      *lt = f.fold_lifetime(std::move(*lt));
    }
  }
  return node;
}

}  // namespace zarn::syntax
