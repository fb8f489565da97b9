// Typed views of the nodes the derive reads: plain structs of node and token
// indices, each filled on demand by one function that loops over the node's
// children and finds its own tokens by position. Views never allocate.
//
// Lists are sibling ranges: `for (NodeId i = r.begin; i < r.end; i =
// tree.end(i))`. A separator written after a list entry (`,` after a
// parameter, field or predicate; `+` after a bound) is the token at the
// entry's `last`, when that token is the separator.
#ifndef ZARN_SYNTAX_VIEWS_H_
#define ZARN_SYNTAX_VIEWS_H_

#include "syntax/tree.h"

namespace zarn::syntax {

// Siblings [begin, end).
struct Range {
  NodeId begin{0};
  NodeId end{0};
  bool empty() const { return begin == end; }
};
// The children of `n`.
inline Range children(const Tree& t, NodeId n) {
  return {t.first_child(n), t.end(n)};
}
// The number of nodes in a sibling range.
std::uint32_t count(const Tree& t, Range r);

enum class DataKind : std::uint8_t { Struct, Enum, Union };

struct DeriveInputView {
  Range attrs;
  NodeId vis = kNone;
  TokenIndex keyword = kNoToken;  // `struct`, `enum` or `union`.
  TokenIndex ident = kNoToken;
  NodeId generics = kNone;
  NodeId where_clause = kNone;
  DataKind data = DataKind::Struct;
  // FieldsNamed or FieldsUnnamed (struct, union), Variants (enum), or kNone
  // (unit struct).
  NodeId body = kNone;
  TokenIndex semi = kNoToken;
};
DeriveInputView derive_input(const Tree& t, NodeId n = kRoot);

struct AttributeView {
  bool inner = false;
  NodeId path = kNone;
  // The delimited arguments after the path (a group token), or kNoToken.
  TokenIndex args = kNoToken;
  NodeId value = kNone;  // The Expr of `= value`.
};
AttributeView attribute(const Tree& t, NodeId n);

// A FieldsNamed, FieldsUnnamed or Variants node's entries.
inline Range entries(const Tree& t, NodeId n) { return children(t, n); }

struct FieldView {
  Range attrs;
  NodeId vis = kNone;
  TokenIndex ident = kNoToken;  // kNoToken for a tuple field.
  TokenIndex colon = kNoToken;
  NodeId ty = kNone;
};
FieldView field(const Tree& t, NodeId n);

struct VariantView {
  Range attrs;
  TokenIndex ident = kNoToken;
  NodeId fields = kNone;  // FieldsNamed, FieldsUnnamed, or kNone.
  TokenIndex eq = kNoToken;
  NodeId discriminant = kNone;
};
VariantView variant(const Tree& t, NodeId n);

struct GenericsView {
  TokenIndex lt = kNoToken;
  Range params;  // LifetimeParam, TypeParam, ConstParam.
  TokenIndex gt = kNoToken;
};
GenericsView generics(const Tree& t, NodeId n);

struct LifetimeParamView {
  Range attrs;
  NodeId lifetime = kNone;
  TokenIndex colon = kNoToken;
  Range bounds;  // Lifetime nodes.
};
LifetimeParamView lifetime_param(const Tree& t, NodeId n);

struct TypeParamView {
  Range attrs;
  TokenIndex ident = kNoToken;
  TokenIndex colon = kNoToken;
  Range bounds;  // TraitBound, Lifetime, PreciseCapture.
  TokenIndex eq = kNoToken;
  NodeId default_type = kNone;
};
TypeParamView type_param(const Tree& t, NodeId n);

struct ConstParamView {
  Range attrs;
  TokenIndex const_token = kNoToken;
  TokenIndex ident = kNoToken;
  TokenIndex colon = kNoToken;
  NodeId ty = kNone;
  TokenIndex eq = kNoToken;
  NodeId default_value = kNone;
};
ConstParamView const_param(const Tree& t, NodeId n);

// The identifier of a type or const parameter, or kNoToken for a lifetime
// parameter.
TokenIndex param_ident(const Tree& t, NodeId param);

struct WhereClauseView {
  TokenIndex where_token = kNoToken;
  Range predicates;  // PredicateLifetime, PredicateType.
};
WhereClauseView where_clause(const Tree& t, NodeId n);

struct PredicateLifetimeView {
  NodeId lifetime = kNone;
  TokenIndex colon = kNoToken;
  Range bounds;  // Lifetime nodes.
};
PredicateLifetimeView predicate_lifetime(const Tree& t, NodeId n);

struct PredicateTypeView {
  NodeId binder = kNone;  // BoundLifetimes.
  NodeId bounded_ty = kNone;
  TokenIndex colon = kNoToken;
  Range bounds;
};
PredicateTypeView predicate_type(const Tree& t, NodeId n);

// BoundLifetimes: its parameters.
inline Range binder_params(const Tree& t, NodeId n) { return children(t, n); }

struct TraitBoundView {
  NodeId binder = kNone;  // BoundLifetimes.
  NodeId path = kNone;
};
TraitBoundView trait_bound(const Tree& t, NodeId n);

struct PathView {
  bool leading_colon = false;
  Range segments;
};
PathView path(const Tree& t, NodeId n);

struct PathSegmentView {
  TokenIndex ident = kNoToken;
  NodeId args = kNone;  // AngleArgs or ParenArgs.
};
PathSegmentView path_segment(const Tree& t, NodeId n);

struct TypePathView {
  bool qself = false;
  NodeId qself_ty = kNone;
  NodeId trait_path = kNone;  // After `as`.
  NodeId path = kNone;
};
TypePathView type_path(const Tree& t, NodeId n);

// A TypePath that is exactly one identifier: no qualified self, no leading
// `::`, one segment without arguments. Its token, or kNoToken.
TokenIndex single_ident_path(const Tree& t, NodeId type_path);

// The identifier token of a Lifetime node (inside its invisible group if it
// has one).
TokenIndex lifetime_ident(const Tree& t, NodeId lifetime);

// A type without the parentheses and invisible groups around it.
NodeId unwrap_type(const Tree& t, NodeId ty);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_VIEWS_H_
