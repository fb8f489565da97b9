// Parsing generic parameter lists, `for<...>` binders and where clauses.
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_internal.h"
#include "syntax/ty.h"

namespace zarn::syntax {

using internal::AllowEmpty;
using internal::AllowPlus;

namespace internal {

Punctuated<Lifetime> parse_lifetime_bounds(Parser& p) {
  Punctuated<Lifetime> bounds;
  while (!p.failed() && p.peek_lifetime()) {
    bounds.push(p.expect_lifetime());
    if (!p.peek_punct('+')) break;
    bounds.push_sep(p.bump());
  }
  return bounds;
}

// GenericParam: `#[a] 'a: 'b`, `#[a] T: Bound = Default`,
// `#[a] const N: usize = 3`
GenericParam parse_generic_param(Parser& p) {
  GenericParam param;
  std::vector<Attribute> attrs = parse_outer_attributes(p);
  if (p.peek_lifetime()) {
    LifetimeParam lp;
    lp.attrs = std::move(attrs);
    lp.lifetime = p.expect_lifetime();
    if (p.peek_punct(':')) {
      lp.colon = p.bump();
      lp.bounds = parse_lifetime_bounds(p);
    }
    param.kind = std::move(lp);
  } else if (p.peek_word("const")) {
    ConstParam cp;
    cp.attrs = std::move(attrs);
    cp.const_token = p.bump();
    cp.ident = p.expect_ident();
    cp.colon = p.expect_punct(':');
    cp.ty = parse_type(p);
    if (p.peek_punct('=')) {
      cp.eq = p.bump();
      if (!peek_const_arg(p) && !p.peek_ident()) {
        p.fail_expected("const argument");
      } else {
        cp.default_value = parse_const_arg(p);
      }
    }
    param.kind = std::move(cp);
  } else if (p.peek_ident()) {
    TypeParam tp;
    tp.attrs = std::move(attrs);
    tp.ident = p.bump();
    if (p.peek_punct(':') && !p.peek_puncts("::")) {
      tp.colon = p.bump();
      tp.bounds = parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
    }
    if (p.peek_punct('=')) {
      tp.eq = p.bump();
      tp.default_type = parse_type(p);
    }
    param.kind = std::move(tp);
  } else {
    p.fail_expected("generic parameter");
  }
  return param;
}

}  // namespace internal

// Generics: `<'a, T: Clone, const N: usize>`
Generics parse_generics(Parser& p) {
  Generics generics;
  if (!p.peek_punct('<')) return generics;
  generics.lt = p.bump();
  while (!p.failed() && !p.peek_punct('>')) {
    generics.params.push(internal::parse_generic_param(p));
    if (!p.peek_punct(',')) break;
    generics.params.push_sep(p.bump());
  }
  generics.gt = p.expect_punct('>');
  return generics;
}

// BoundLifetimes: `for<'a, 'b: 'a>`
BoundLifetimes parse_bound_lifetimes(Parser& p) {
  BoundLifetimes binder;
  binder.for_token = p.expect_word("for");
  binder.lt = p.expect_punct('<');
  while (!p.failed() && !p.peek_punct('>')) {
    binder.lifetimes.push(internal::parse_generic_param(p));
    if (!p.peek_punct(',')) break;
    binder.lifetimes.push_sep(p.bump());
  }
  binder.gt = p.expect_punct('>');
  return binder;
}

// WherePredicate: `'a: 'b + 'c`, `for<'a> T: Tr<'a> + Send`
WherePredicate parse_where_predicate(Parser& p) {
  WherePredicate pred;
  if (p.peek_lifetime()) {
    PredicateLifetime lp;
    lp.lifetime = p.expect_lifetime();
    lp.colon = p.expect_punct(':');
    lp.bounds = internal::parse_lifetime_bounds(p);
    pred.kind = std::move(lp);
    return pred;
  }
  PredicateType tp;
  if (p.peek_word("for") && p.peek_punct('<', 1)) {
    tp.lifetimes = parse_bound_lifetimes(p);
  }
  tp.bounded_ty = parse_type(p);
  tp.colon = p.expect_punct(':');
  tp.bounds = internal::parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
  pred.kind = std::move(tp);
  return pred;
}

// WhereClause: `where A: B, 'a: 'b,`, ending before `{`, `;` or the end.
std::optional<WhereClause> parse_where_clause(Parser& p) {
  if (!p.peek_word("where")) return std::nullopt;
  WhereClause clause;
  clause.where_token = p.bump();
  while (!p.failed() && !p.at_end() && !p.peek_group(Delimiter::Brace) &&
         !p.peek_punct(';')) {
    clause.predicates.push(parse_where_predicate(p));
    if (!p.peek_punct(',')) break;
    clause.predicates.push_sep(p.bump());
  }
  return clause;
}

}  // namespace zarn::syntax
