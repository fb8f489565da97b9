// Parsing types, trait bounds and generic arguments. `+` binds as in rustc:
// a bound list continues with `+` only where a full type is allowed, so
// `Box<dyn A + B>` is one trait object while `&dyn A + B` stops after `A`.
//
// A few constructs are only known for what they are after their first part
// was parsed as something else; the nodes already appended are then renamed
// or wrapped in place (Tree::set_kind, Tree::insert_parent), never parsed
// twice.
#include <cstdint>

#include "base/compiler.h"
#include "syntax/parse_internal.h"

namespace zarn::syntax {

namespace internal {

namespace {

// Rare cases run in frames of their own (ZARN_NOINLINE), so that their
// locals do not enlarge the frames of the recursive productions.

// The bounds after a first bound: `+ Send + 'a`, at the `+`.
void parse_more_bounds(Parser& p) {
  p.bump();
  parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
}

// `Trait + Send` where node `n` is the TypePath `Trait`: the path becomes the
// first TraitBound of a bare TypeTraitObject that takes the node's place.
ZARN_NOINLINE void make_bare_trait_object(Parser& p, NodeId n) {
  Tree& t = p.tree();
  t.insert_parent(n, Kind::TypeTraitObject);
  t.set_flag(n, Flag::kBare);
  t.set_kind(n + 1, Kind::TraitBound);
  parse_more_bounds(p);
  p.close(n);
}

// `(Trait) + Send` where node `n` is the TypeParen `(Trait)` and its child
// the TypePath `Trait`: the parenthesis becomes the bare TypeTraitObject, the
// path's node the parenthesised TraitBound covering the group.
ZARN_NOINLINE void make_paren_trait_object(Parser& p, NodeId n) {
  Tree& t = p.tree();
  t.set_kind(n, Kind::TypeTraitObject);
  t.set_flag(n, Flag::kBare);
  t.set_kind(n + 1, Kind::TraitBound);
  t.set_flag(n + 1, Flag::kParen);
  t.set_range(n + 1, t.at(n).first, t.at(n).last);
  parse_more_bounds(p);
  p.close(n);
}

// After a path in type position (node `n`, a TypePath): a macro invocation,
// a bare trait object `Trait + Send`, or the path itself.
void finish_type_path(Parser& p, NodeId n, AllowPlus plus) {
  if (p.failed()) return;
  if (p.peek_punct('!')) {
    p.tree().set_kind(n, Kind::TypeMacro);
    parse_macro_after_path(p);
    p.close(n);
  } else if (plus == AllowPlus::Yes && p.peek_punct('+')) {
    make_bare_trait_object(p, n);
  }
}

// TypePath, or what a path in type position turns out to be.
void parse_type_path(Parser& p, AllowPlus plus) {
  NodeId n = p.open(Kind::TypePath);
  parse_path(p, PathStyle::Type);
  p.close(n);
  finish_type_path(p, n, plus);
}

// Whether a name followed by `next` (null at the end) is a whole type:
// nothing after it continues its path (`::`, `<`, `(`), makes it a macro
// (`!`) or the first bound of a trait object (`+`).
bool ends_type_name(const Token* next) {
  if (!next) return true;
  switch (next->kind) {
    case tokens::Kind::Group:
      return !next->is_group(Delimiter::Parenthesis);
    case tokens::Kind::Punct:
      if (next->is_punct(':')) return next->spacing != tokens::Spacing::Joint;
      return !next->is_punct('<') && !next->is_punct('!') &&
             !next->is_punct('+');
    default:
      return true;
  }
}

// Whether the `dyn` at the parser's position starts a trait object. It does
// when a bound follows it; otherwise it is a type name, an identifier of the
// 2015 edition: `dyn`, `dyn::Foo`, `dyn<T>`, `dyn!()`, `dyn + Send`. As the
// compiler reads that edition, `::` and `<` after it continue a path even
// though they could start a bound. From 2018 on, `dyn ::Tr` is a trait
// object; the tokens do not tell the two apart. Both readings hold the same
// generic arguments and lifetimes, and the path reading's extra first
// segment `dyn` starts a path of two or more segments.
bool peek_dyn_object(const Parser& p) {
  if (p.peek_puncts("::", 1) || p.peek_punct('<', 1)) return false;
  return peek_bound_start(p, 1);
}

// `(A, B)`, `(A,)`, `()`, `(T)`, and `(Trait) + Send`.
void parse_paren_type(Parser& p, AllowPlus plus) {
  NodeId n = p.open(Kind::TypeTuple);
  const Token& paren = p.bump();
  Parser g = p.group(paren);
  if (g.at_end()) {
    p.close(n);
    return;
  }
  const NodeId first = p.tree().end();
  parse_type(g, AllowPlus::Yes);
  if (!g.peek_punct(',')) {
    p.finish_group(g);
    if (p.failed()) return;
    p.tree().set_kind(n, Kind::TypeParen);
    p.close(n);
    if (plus == AllowPlus::Yes && p.peek_punct('+') &&
        p.tree().kind(first) == Kind::TypePath &&
        !p.tree().has(first, Flag::kQSelf)) {
      make_paren_trait_object(p, n);
    }
    return;
  }
  while (!g.failed() && g.peek_punct(',')) {
    g.bump();
    if (g.at_end()) break;
    parse_type(g, AllowPlus::Yes);
  }
  p.finish_group(g);
  p.close(n);
}

// `[T]` or `[T; N]`
void parse_bracket_type(Parser& p) {
  NodeId n = p.open(Kind::TypeSlice);
  const Token& bracket = p.bump();
  Parser g = p.group(bracket);
  parse_type(g, AllowPlus::Yes);
  if (g.peek_punct(';')) {
    p.tree().set_kind(n, Kind::TypeArray);
    g.bump();
    parse_expr(g);
  }
  p.finish_group(g);
  p.close(n);
}

// BareFunctionType after its binder: `unsafe extern "C" fn(a: A, ...) -> R`,
// into the open TypeBareFn node.
void parse_bare_fn(Parser& p) {
  if (p.peek_word("unsafe")) p.bump();
  if (p.peek_word("extern")) {
    p.bump();
    if (const Token* t = p.peek(); t && t->kind == tokens::Kind::Literal) {
      p.bump();
    }
  }
  p.expect_word("fn");
  const Token& paren = p.expect_group(Delimiter::Parenthesis);
  Parser g = p.group(paren);
  while (!g.at_end() && !g.failed()) {
    NodeId arg = g.open(Kind::BareFnArg);
    parse_outer_attributes(g);
    bool named = (g.peek_ident() || g.peek_word("_")) && g.peek_punct(':', 1) &&
                 !g.peek_puncts("::", 1);
    std::size_t dots_at = named ? 2 : 0;
    if (g.peek_puncts("...", dots_at)) {
      g.tree().set_kind(arg, Kind::BareVariadic);
      for (std::size_t i = 0; i < dots_at + 3; ++i) g.bump();
      g.close(arg);
      if (g.peek_punct(',')) g.bump();
      break;
    }
    if (named) {
      g.bump();
      g.bump();
    }
    parse_type(g, AllowPlus::Yes);
    g.close(arg);
    if (!g.peek_punct(',')) break;
    g.bump();
  }
  p.finish_group(g);
  parse_return_type(p);
}

// TraitBound without parentheses, into the open TraitBound node: `?Sized`,
// `~const Tr`, `for<'a> Fn(&'a u8)`.
void parse_trait_bound(Parser& p) {
  for (;;) {
    // `async` is a modifier only before the path it modifies: `T: async`
    // and `T: async::Tr` name a trait `async` (an identifier in the 2015
    // edition).
    if (p.peek_punct('?') || p.peek_punct('~') ||
        (p.peek_word("async") && peek_segment_ident(p, 1))) {
      p.bump();
    } else if (p.peek_word("const") && !p.peek_group(Delimiter::Brace, 1)) {
      p.bump();
    } else {
      break;
    }
  }
  if (p.peek_word("for")) parse_bound_lifetimes(p);
  parse_path(p, PathStyle::Type);
}

// PreciseCapture: `use<'a, T>`
void parse_precise_capture(Parser& p) {
  NodeId n = p.open(Kind::PreciseCapture);
  p.bump();
  p.bump();
  while (!p.failed() && !p.peek_punct('>')) {
    if (p.peek_lifetime()) {
      parse_lifetime(p);
    } else if (peek_segment_ident(p)) {
      p.bump();
    } else {
      p.fail_expected("lifetime or identifier");
      break;
    }
    if (!p.peek_punct(',')) break;
    p.bump();
  }
  p.expect_punct('>');
  p.close(n);
}

// Bound: `'a`, `Trait`, `(Trait)`, `use<'a, T>`
void parse_bound(Parser& p) {
  if (p.peek_lifetime()) {
    parse_lifetime(p);
    return;
  }
  if (p.peek_word("use") && p.peek_punct('<', 1)) {
    parse_precise_capture(p);
    return;
  }
  NodeId n = p.open(Kind::TraitBound);
  if (p.peek_group(Delimiter::Parenthesis)) {
    p.tree().set_flag(n, Flag::kParen);
    const Token& paren = p.bump();
    Parser g = p.group(paren);
    parse_trait_bound(g);
    p.finish_group(g);
  } else {
    parse_trait_bound(p);
  }
  p.close(n);
}

// `Name<args>` followed by `=` or `:`, at the sign: a binding or constraint
// into node `n`, which holds the arguments if any were written.
ZARN_NOINLINE void parse_assoc_item(Parser& p, NodeId n) {
  const Token& sign = p.bump();
  if (sign.is_punct(':')) {
    p.tree().set_kind(n, Kind::Constraint);
    parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
  } else if (peek_const_arg(p)) {
    p.tree().set_kind(n, Kind::AssocConst);
    parse_const_arg(p);
  } else {
    p.tree().set_kind(n, Kind::AssocType);
    parse_type(p, AllowPlus::Yes);
  }
  p.close(n);
}

// A macro_rules! fragment in an invisible group: a type, or else an
// expression. A failed attempt leaves no nodes behind.
ZARN_NOINLINE void parse_group_argument(Parser& p) {
  const Token* group = p.peek();
  tokens::Set<const Token*>& not_types = p.state().not_types;
  if (!not_types.contains(group)) {
    // The callers loop only while nothing has failed, so an error after this
    // point is the attempt's own.
    Parser attempt = p;
    const NodeId mark = p.tree().end();
    parse_type(attempt, AllowPlus::Yes);
    if (!attempt.failed()) {
      p = attempt;
      return;
    }
    p.forget_error();
    p.tree().truncate(mark);
    not_types.insert(group);
  }
  Parser sub = p.take(1);
  parse_expr(sub);
  p.finish_group(sub);
}

bool peek_assoc_sign(const Parser& p, std::size_t n) {
  return (p.peek_punct('=', n) && !p.peek_punct('=', n + 1)) ||
         (p.peek_punct(':', n) && !p.peek_puncts("::", n));
}

// GenericArgument: `'a`, `T`, `3`, `{ N + 1 }`, `Item = T`, `Item<'a> = T`,
// `N = 3`, `Item: Bound`
void parse_generic_argument(Parser& p) {
  // A name (neither a lifetime, a const argument nor a group) is the usual
  // argument: a type, or a binding or constraint.
  const bool name = p.peek_ident();
  if (name && peek_assoc_sign(p, 1)) {
    NodeId n = p.open(Kind::AssocType);
    p.bump();
    parse_assoc_item(p, n);
  } else if (name && !p.peek_punct('<', 1)) {
    parse_type(p, AllowPlus::Yes);
  } else if (p.peek_lifetime()) {
    parse_lifetime(p);
  } else if (peek_const_arg(p)) {
    parse_const_arg(p);
  } else if (p.peek_group(Delimiter::None)) {
    parse_group_argument(p);
  } else if (name) {
    // `Name<args>` then `=` or `:` is a binding or constraint; anything
    // else was the first segment of a type path, which gets its Path and
    // TypePath around it.
    NodeId n = p.open(Kind::PathSegment);
    p.bump();
    parse_angle_args(p);
    if (peek_assoc_sign(p, 0)) {
      parse_assoc_item(p, n);
      return;
    }
    p.close(n);
    p.tree().insert_parent(n, Kind::Path);
    p.tree().insert_parent(n, Kind::TypePath);
    parse_path_rest(p, PathStyle::Type);
    p.close(n + 1);
    p.close(n);
    finish_type_path(p, n, AllowPlus::Yes);
  } else {
    parse_type(p, AllowPlus::Yes);
  }
}

// `for<'a> fn(...)` or `for<'a> Trait<'a> + Send`, a bare trait object
// whose first bound has the binder.
ZARN_NOINLINE void parse_for_type(Parser& p, AllowPlus plus) {
  NodeId n = p.open(Kind::TypeBareFn);
  parse_bound_lifetimes(p);
  if (p.failed()) return;
  if (p.peek_word("fn") || p.peek_word("unsafe") || p.peek_word("extern")) {
    parse_bare_fn(p);
    p.close(n);
    return;
  }
  Tree& t = p.tree();
  t.set_kind(n, Kind::TypeTraitObject);
  t.set_flag(n, Flag::kBare);
  NodeId bound = t.insert_parent(n + 1, Kind::TraitBound);
  parse_path(p, PathStyle::Type);
  p.close(bound);
  if (plus == AllowPlus::Yes && p.peek_punct('+')) parse_more_bounds(p);
  p.close(n);
}

// The kinds of type that one token tree or one word decides.
void parse_group_type(Parser& p, AllowPlus plus, Delimiter d) {
  switch (d) {
    case Delimiter::None: {
      NodeId n = p.open(Kind::TypeGroup);
      const Token& header = p.bump();
      Parser g = p.group(header);
      parse_type(g, AllowPlus::Yes);
      p.finish_group(g);
      p.close(n);
      return;
    }
    case Delimiter::Parenthesis:
      parse_paren_type(p, plus);
      return;
    case Delimiter::Bracket:
      parse_bracket_type(p);
      return;
    case Delimiter::Brace:
      break;
  }
  p.fail_expected("type");
}

}  // namespace

// Type, with or without top-level `+` bounds.
void parse_type(Parser& p, AllowPlus plus) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  const Token* t = p.peek();
  if (!t) {
    p.fail_expected("type");
    return;
  }
  if (t->kind == tokens::Kind::Group) {
    parse_group_type(p, plus, t->delimiter);
    return;
  }
  // Most types start with a name: a path, or a trait object after `dyn`,
  // which in the 2015 edition is a name as well.
  if (t->is_ident() && (t->raw || !is_keyword(t->text))) {
    if (t->is_word("dyn") && peek_dyn_object(p)) {
      NodeId n = p.open(Kind::TypeTraitObject);
      p.bump();
      parse_bounds(p, plus, AllowEmpty::No);
      p.close(n);
    } else if (ends_type_name(p.peek(1))) {
      // The commonest type of all, a lone name (`u32`, `T`), gets the
      // nodes the path parser would give it without its calls.
      NodeId n = p.open(Kind::TypePath);
      NodeId path = p.open(Kind::Path);
      NodeId segment = p.open(Kind::PathSegment);
      p.bump();
      p.close(segment);
      p.close(path);
      p.close(n);
    } else {
      parse_type_path(p, plus);
    }
    return;
  }
  Tree& tree = p.tree();
  NodeId n;
  if (t->is_punct('!')) {
    n = p.open(Kind::TypeNever);
    p.bump();
  } else if (t->is_punct('*')) {
    n = p.open(Kind::TypePtr);
    p.bump();
    if (p.peek_word("const") || p.peek_word("mut")) {
      p.bump();
    } else {
      p.fail_expected("`const` or `mut`");
      return;
    }
    parse_type(p, AllowPlus::No);
  } else if (t->is_punct('&')) {
    n = p.open(Kind::TypeReference);
    p.bump();
    if (p.peek_lifetime()) parse_lifetime(p);
    if (p.peek_word("mut")) p.bump();
    parse_type(p, AllowPlus::No);
  } else if (t->is_word("_")) {
    n = p.open(Kind::TypeInfer);
    p.bump();
  } else if (t->is_word("fn") || t->is_word("unsafe") || t->is_word("extern")) {
    n = p.open(Kind::TypeBareFn);
    parse_bare_fn(p);
  } else if (t->is_word("for")) {
    parse_for_type(p, plus);
    return;
  } else if (t->is_word("impl")) {
    n = p.open(Kind::TypeImplTrait);
    p.bump();
    parse_bounds(p, plus, AllowEmpty::No);
  } else if (t->is_punct('?')) {
    n = p.open(Kind::TypeTraitObject);
    tree.set_flag(n, Flag::kBare);
    parse_bounds(p, plus, AllowEmpty::No);
  } else if (t->is_punct('<')) {
    n = p.open(Kind::TypePath);
    tree.set_flag(n, Flag::kQSelf);
    parse_qpath(p, PathStyle::Type);
  } else if (p.peek_puncts("::") || peek_segment_ident(p)) {
    parse_type_path(p, plus);
    return;
  } else {
    p.fail_expected("type");
    return;
  }
  p.close(n);
}

void parse_angle_args(Parser& p) {
  NodeId n = p.open(Kind::AngleArgs);
  if (p.peek_puncts("::")) {
    p.expect_puncts2("::");
    p.tree().set_flag(n, Flag::kTurbofish);
  }
  Parser::DepthGuard guard(p);
  p.expect_punct('<');
  while (!p.failed() && !p.peek_punct('>')) {
    parse_generic_argument(p);
    if (!p.peek_punct(',')) break;
    p.bump();
  }
  p.expect_punct('>');
  p.close(n);
}

bool peek_bound_start(const Parser& p, std::size_t n) {
  const Token* t = n == 0 ? p.peek() : p.peek(n);
  if (!t) return false;
  switch (t->kind) {
    case tokens::Kind::Ident:
      if (p.peek_word("for", n)) return true;
      if (p.peek_word("const", n)) {
        return !p.peek_group(Delimiter::Brace, n + 1);
      }
      if (p.peek_word("use", n)) return p.peek_punct('<', n + 1);
      // Also `async`, an identifier or the modifier of `async Fn()`.
      return peek_segment_ident(p, n);
    case tokens::Kind::Punct:
      return t->is_punct('?') || t->is_punct('~') || p.peek_lifetime(n) ||
             p.peek_puncts("::", n);
    case tokens::Kind::Group:
      // `(Trait)`, or a `$l:lifetime` in its invisible group.
      return t->is_group(Delimiter::Parenthesis) || p.peek_lifetime(n);
    case tokens::Kind::Literal:
      break;
  }
  return false;
}

void parse_bounds(Parser& p, AllowPlus plus, AllowEmpty empty) {
  bool any = false;
  while (!p.failed()) {
    if (!peek_bound_start(p)) {
      if (!any && empty == AllowEmpty::No) p.fail_expected("bound");
      break;
    }
    parse_bound(p);
    any = true;
    if (plus == AllowPlus::No || !p.peek_punct('+')) break;
    p.bump();
  }
}

}  // namespace internal
}  // namespace zarn::syntax
