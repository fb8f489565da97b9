// Parsing generic parameter lists, `for<...>` binders and where clauses.
#include "syntax/parse_internal.h"

namespace zarn::syntax::internal {

namespace {

// `'b + 'c` after a lifetime's `:` (possibly empty, trailing `+` allowed).
void parse_lifetime_bounds(Parser& p) {
  while (!p.failed() && p.peek_lifetime()) {
    parse_lifetime(p);
    if (!p.peek_punct('+')) break;
    p.bump();
  }
}

// GenericParam: `#[a] 'a: 'b`, `#[a] T: Bound = Default`,
// `#[a] const N: usize = 3`. The node is opened before the attributes; its
// kind is known after them.
void parse_generic_param(Parser& p) {
  Tree& t = p.tree();
  NodeId n = p.open(Kind::TypeParam);
  parse_outer_attributes(p);
  if (p.peek_lifetime()) {
    t.set_kind(n, Kind::LifetimeParam);
    parse_lifetime(p);
    if (p.peek_punct(':')) {
      t.set_flag(n, Flag::kHasColon);
      p.bump();
      parse_lifetime_bounds(p);
    }
  } else if (p.peek_word("const")) {
    t.set_kind(n, Kind::ConstParam);
    p.bump();
    p.expect_ident();
    p.expect_punct(':');
    parse_type(p, AllowPlus::Yes);
    if (p.peek_punct('=')) {
      t.set_flag(n, Flag::kHasDefault);
      p.bump();
      if (!peek_const_arg(p) && !p.peek_ident()) {
        p.fail_expected("const argument");
      } else {
        parse_const_arg(p);
      }
    }
  } else if (p.peek_ident()) {
    p.bump();
    if (p.peek_punct(':') && !p.peek_puncts("::")) {
      t.set_flag(n, Flag::kHasColon);
      p.bump();
      parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
    }
    if (p.peek_punct('=')) {
      t.set_flag(n, Flag::kHasDefault);
      p.bump();
      parse_type(p, AllowPlus::Yes);
    }
  } else {
    p.fail_expected("generic parameter");
  }
  p.close(n);
}

// `param, param,` up to `>`, then the `>`.
void parse_generic_params(Parser& p) {
  while (!p.failed() && !p.peek_punct('>')) {
    parse_generic_param(p);
    if (!p.peek_punct(',')) break;
    p.bump();
  }
  p.expect_punct('>');
}

}  // namespace

// Generics: `<'a, T: Clone, const N: usize>`
void parse_generics(Parser& p) {
  if (!p.peek_punct('<')) return;
  NodeId n = p.open(Kind::Generics);
  p.bump();
  parse_generic_params(p);
  p.close(n);
}

// BoundLifetimes: `for<'a, 'b: 'a>`
void parse_bound_lifetimes(Parser& p) {
  NodeId n = p.open(Kind::BoundLifetimes);
  p.expect_word("for");
  p.expect_punct('<');
  parse_generic_params(p);
  p.close(n);
}

// WherePredicate: `'a: 'b + 'c`, `for<'a> T: Tr<'a> + Send`
void parse_where_predicate(Parser& p) {
  if (p.peek_lifetime()) {
    NodeId n = p.open(Kind::PredicateLifetime);
    parse_lifetime(p);
    p.expect_punct(':');
    parse_lifetime_bounds(p);
    p.close(n);
    return;
  }
  NodeId n = p.open(Kind::PredicateType);
  if (p.peek_word("for") && p.peek_punct('<', 1)) parse_bound_lifetimes(p);
  parse_type(p, AllowPlus::Yes);
  p.expect_punct(':');
  parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
  p.close(n);
}

// WhereClause: `where A: B, 'a: 'b,`, ending before `{`, `;` or the end.
bool parse_where_clause(Parser& p) {
  if (!p.peek_word("where")) return false;
  NodeId n = p.open(Kind::WhereClause);
  p.bump();
  while (!p.failed() && !p.at_end() && !p.peek_group(Delimiter::Brace) &&
         !p.peek_punct(';')) {
    parse_where_predicate(p);
    if (!p.peek_punct(',')) break;
    p.bump();
  }
  p.close(n);
  return true;
}

}  // namespace zarn::syntax::internal
