// The typed views: each walks the node's children once, in order, as laid
// out in node_kind.def, and finds its own tokens next to them: a keyword or
// name right after the attributes and visibility, a `:` right after the
// node before it, a `=` right before the node after it.
#include "syntax/views.h"

namespace zarn::syntax {

namespace {

// Skips the Attribute children from `i` on; `*at` becomes the token after
// the last one.
NodeId skip_attrs(const Tree& t, NodeId i, NodeId end, TokenIndex* at,
                  Range* attrs) {
  attrs->begin = i;
  while (i < end && t.kind(i) == Kind::Attribute) {
    *at = t.at(i).last;
    i = t.end(i);
  }
  attrs->end = i;
  return i;
}

// The child at `i` if it has kind `k` (advancing `i`), else kNone.
NodeId take(const Tree& t, NodeId& i, NodeId end, Kind k) {
  if (i >= end || t.kind(i) != k) return kNone;
  NodeId n = i;
  i = t.end(i);
  return n;
}

// The child at `i`, whatever its kind (advancing `i`), or kNone at the end.
NodeId take_any(const Tree& t, NodeId& i, NodeId end) {
  if (i >= end) return kNone;
  NodeId n = i;
  i = t.end(i);
  return n;
}

}  // namespace

std::uint32_t count(const Tree& t, Range r) {
  std::uint32_t n = 0;
  for (NodeId i = r.begin; i < r.end; i = t.end(i)) ++n;
  return n;
}

DeriveInputView derive_input(const Tree& t, NodeId n) {
  DeriveInputView v;
  const NodeId end = t.end(n);
  TokenIndex at = t.at(n).first;
  NodeId i = skip_attrs(t, t.first_child(n), end, &at, &v.attrs);
  v.vis = take(t, i, end, Kind::Visibility);
  if (v.vis != kNone) at = t.at(v.vis).last;
  v.keyword = at;
  v.ident = at + 1;
  v.generics = take(t, i, end, Kind::Generics);
  v.data = t.has(n, Flag::kEnum)    ? DataKind::Enum
           : t.has(n, Flag::kUnion) ? DataKind::Union
                                    : DataKind::Struct;
  // `where .. { .. }`, `( .. ) where .. ;`, `where .. ;`
  v.where_clause = take(t, i, end, Kind::WhereClause);
  v.body = take_any(t, i, end);
  if (v.where_clause == kNone) {
    v.where_clause = take(t, i, end, Kind::WhereClause);
  }
  if (v.data == DataKind::Struct &&
      (v.body == kNone || t.kind(v.body) == Kind::FieldsUnnamed)) {
    v.semi = t.at(n).last - 1;
  }
  return v;
}

AttributeView attribute(const Tree& t, NodeId n) {
  AttributeView v;
  v.inner = t.has(n, Flag::kInner);
  const NodeId end = t.end(n);
  NodeId i = t.first_child(n);
  v.path = take(t, i, end, Kind::Path);
  v.value = take(t, i, end, Kind::Expr);
  if (v.path != kNone && v.value == kNone) {
    // The bracket group (or the invisible group in it) ends the attribute,
    // so a token tree between the path and that end is the arguments.
    TokenIndex after = t.at(v.path).last;
    if (after < t.at(n).last && t.token(after).kind == tokens::Kind::Group) {
      v.args = after;
    }
  }
  return v;
}

FieldView field(const Tree& t, NodeId n) {
  FieldView v;
  const NodeId end = t.end(n);
  TokenIndex at = t.at(n).first;
  NodeId i = skip_attrs(t, t.first_child(n), end, &at, &v.attrs);
  v.vis = take(t, i, end, Kind::Visibility);
  if (v.vis != kNone) at = t.at(v.vis).last;
  if (t.has(n, Flag::kNamed)) {
    v.ident = at;
    v.colon = at + 1;
  }
  v.ty = take_any(t, i, end);
  return v;
}

VariantView variant(const Tree& t, NodeId n) {
  VariantView v;
  const NodeId end = t.end(n);
  TokenIndex at = t.at(n).first;
  NodeId i = skip_attrs(t, t.first_child(n), end, &at, &v.attrs);
  v.ident = at++;
  if (i < end &&
      (t.kind(i) == Kind::FieldsNamed || t.kind(i) == Kind::FieldsUnnamed)) {
    v.fields = take_any(t, i, end);
    at = t.at(v.fields).last;
  }
  if (t.has(n, Flag::kHasDiscriminant)) {
    v.eq = at;
    v.discriminant = take_any(t, i, end);
  }
  return v;
}

GenericsView generics(const Tree& t, NodeId n) {
  GenericsView v;
  v.lt = t.at(n).first;
  v.params = children(t, n);
  v.gt = t.at(n).last - 1;
  return v;
}

LifetimeParamView lifetime_param(const Tree& t, NodeId n) {
  LifetimeParamView v;
  const NodeId end = t.end(n);
  TokenIndex at = t.at(n).first;
  NodeId i = skip_attrs(t, t.first_child(n), end, &at, &v.attrs);
  v.lifetime = take_any(t, i, end);
  if (t.has(n, Flag::kHasColon)) v.colon = t.at(v.lifetime).last;
  v.bounds = {i, end};
  return v;
}

TypeParamView type_param(const Tree& t, NodeId n) {
  TypeParamView v;
  const NodeId end = t.end(n);
  TokenIndex at = t.at(n).first;
  NodeId i = skip_attrs(t, t.first_child(n), end, &at, &v.attrs);
  v.ident = at;
  if (t.has(n, Flag::kHasColon)) v.colon = at + 1;
  v.bounds.begin = i;
  while (i < end && is_bound(t.kind(i))) i = t.end(i);
  v.bounds.end = i;
  if (t.has(n, Flag::kHasDefault)) {
    v.default_type = take_any(t, i, end);
    // The type starts right after the `=`.
    v.eq = t.at(v.default_type).first - 1;
  }
  return v;
}

ConstParamView const_param(const Tree& t, NodeId n) {
  ConstParamView v;
  const NodeId end = t.end(n);
  TokenIndex at = t.at(n).first;
  NodeId i = skip_attrs(t, t.first_child(n), end, &at, &v.attrs);
  v.const_token = at;
  v.ident = at + 1;
  v.colon = at + 2;
  v.ty = take_any(t, i, end);
  if (t.has(n, Flag::kHasDefault)) {
    v.eq = t.at(v.ty).last;
    v.default_value = take_any(t, i, end);
  }
  return v;
}

TokenIndex param_ident(const Tree& t, NodeId param) {
  switch (t.kind(param)) {
    case Kind::TypeParam:
      return type_param(t, param).ident;
    case Kind::ConstParam:
      return const_param(t, param).ident;
    default:
      return kNoToken;
  }
}

WhereClauseView where_clause(const Tree& t, NodeId n) {
  WhereClauseView v;
  v.where_token = t.at(n).first;
  v.predicates = children(t, n);
  return v;
}

PredicateLifetimeView predicate_lifetime(const Tree& t, NodeId n) {
  PredicateLifetimeView v;
  NodeId i = t.first_child(n);
  v.lifetime = take_any(t, i, t.end(n));
  v.colon = t.at(v.lifetime).last;
  v.bounds = {i, t.end(n)};
  return v;
}

PredicateTypeView predicate_type(const Tree& t, NodeId n) {
  PredicateTypeView v;
  const NodeId end = t.end(n);
  NodeId i = t.first_child(n);
  v.binder = take(t, i, end, Kind::BoundLifetimes);
  v.bounded_ty = take_any(t, i, end);
  v.colon = t.at(v.bounded_ty).last;
  v.bounds = {i, end};
  return v;
}

TraitBoundView trait_bound(const Tree& t, NodeId n) {
  TraitBoundView v;
  const NodeId end = t.end(n);
  NodeId i = t.first_child(n);
  v.binder = take(t, i, end, Kind::BoundLifetimes);
  v.path = take(t, i, end, Kind::Path);
  return v;
}

PathView path(const Tree& t, NodeId n) {
  PathView v;
  v.leading_colon = t.has(n, Flag::kLeadingColon);
  v.segments = children(t, n);
  return v;
}

PathSegmentView path_segment(const Tree& t, NodeId n) {
  PathSegmentView v;
  v.ident = t.at(n).first;
  NodeId i = t.first_child(n);
  v.args = take_any(t, i, t.end(n));
  return v;
}

TypePathView type_path(const Tree& t, NodeId n) {
  TypePathView v;
  const NodeId end = t.end(n);
  NodeId i = t.first_child(n);
  v.qself = t.has(n, Flag::kQSelf);
  if (v.qself) {
    v.qself_ty = take_any(t, i, end);
    NodeId second = take_any(t, i, end);
    v.path = take_any(t, i, end);
    if (v.path == kNone) {
      v.path = second;
    } else {
      v.trait_path = second;
    }
  } else {
    v.path = take_any(t, i, end);
  }
  return v;
}

TokenIndex single_ident_path(const Tree& t, NodeId type_path) {
  if (t.kind(type_path) != Kind::TypePath || t.has(type_path, Flag::kQSelf)) {
    return kNoToken;
  }
  const NodeId path = type_path + 1;
  if (t.has(path, Flag::kLeadingColon)) return kNoToken;
  const NodeId segment = path + 1;
  // One segment without arguments: the path is exactly the segment's node.
  if (t.at(path).size != 1) return kNoToken;
  return t.at(segment).first;
}

TokenIndex lifetime_ident(const Tree& t, NodeId lifetime) {
  // `'` then the name, after the group header when there is one.
  return t.at(lifetime).first + (t.has(lifetime, Flag::kGrouped) ? 2 : 1);
}

NodeId unwrap_type(const Tree& t, NodeId ty) {
  while (t.kind(ty) == Kind::TypeParen || t.kind(ty) == Kind::TypeGroup) {
    ty = t.first_child(ty);
  }
  return ty;
}

}  // namespace zarn::syntax
