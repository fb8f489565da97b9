// Parsing types, trait bounds and generic arguments. `+` binds as in rustc:
// a bound list continues with `+` only where a full type is allowed, so
// `Box<dyn A + B>` is one trait object while `&dyn A + B` stops after `A`.
#include <memory>
#include <unordered_set>
#include <utility>

#include "syntax/expr.h"
#include "syntax/parse_internal.h"
#include "syntax/ty.h"

namespace zarn::syntax {

struct GroupMemo {
  std::unordered_set<const Token*> groups;
};

ParseState::~ParseState() { delete not_types; }

using internal::AllowEmpty;
using internal::AllowPlus;

namespace {

// Rare conversions run in frames of their own, so that their temporaries do
// not enlarge the frames of the recursive productions.
#define ZARN_COLD [[gnu::noinline]]

// Moves the bounds after a first `+` into `bounds`.
void parse_more_bounds(Parser& p, Punctuated<TypeParamBound>& bounds) {
  bounds.push_sep(p.bump());
  Punctuated<TypeParamBound> rest =
      internal::parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
  for (std::size_t i = 0; i < rest.items.size(); ++i) {
    bounds.push(std::move(rest.items[i]));
    if (i < rest.seps.size()) bounds.push_sep(rest.seps[i]);
  }
}

// `Trait + Send` where `out` holds the path `Trait`, and `(Trait) + Send`
// where it holds the parenthesised path and `paren` is its group.
ZARN_COLD void make_bare_trait_object(Parser& p, Type& out,
                                      std::optional<Token> paren) {
  auto bound = std::make_unique<TraitBound>();
  bound->paren = paren;
  if (paren) {
    bound->path = std::move(
        get<TypePath>(get<TypeParen>(out.kind).elem->kind).path);
  } else {
    bound->path = std::move(get<TypePath>(out.kind).path);
  }
  auto& obj = out.kind.emplace<TypeTraitObject>();
  obj.bounds.push(TypeParamBound{std::move(*bound)});
  parse_more_bounds(p, obj.bounds);
}

ZARN_COLD void make_type_macro(Parser& p, Type& out) {
  auto path = std::make_unique<Path>(std::move(get<TypePath>(out.kind).path));
  out.kind.emplace<TypeMacro>().mac = parse_macro_after_path(p, std::move(*path));
}

// After a path in type position (already in `out` as a TypePath): a macro
// invocation, a bare trait object `Trait + Send`, or the path itself.
void finish_type_path(Parser& p, Type& out, AllowPlus plus) {
  if (p.peek_punct('!')) {
    make_type_macro(p, out);
  } else if (plus == AllowPlus::Yes && p.peek_punct('+')) {
    make_bare_trait_object(p, out, std::nullopt);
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
  return internal::peek_bound_start(p, 1);
}

// `(A, B)`, `(A,)`, `()`, `(T)`, and `(Trait) + Send`.
void parse_paren_type(Parser& p, AllowPlus plus, Type& out) {
  Token paren = p.bump();
  Parser g = p.group(paren);
  if (g.at_end()) {
    out.kind.emplace<TypeTuple>().paren = paren;
    return;
  }
  Box<Type> first = internal::parse_boxed_type(g, AllowPlus::Yes);
  if (!g.peek_punct(',')) {
    p.finish_group(g);
    auto* path = get_if<TypePath>(&first->kind);
    bool bound = plus == AllowPlus::Yes && p.peek_punct('+') && path &&
                 !path->qself;
    auto& inner = out.kind.emplace<TypeParen>();
    inner.paren = paren;
    inner.elem = std::move(first);
    if (bound) make_bare_trait_object(p, out, paren);
    return;
  }
  auto& tuple = out.kind.emplace<TypeTuple>();
  tuple.paren = paren;
  tuple.elems.push(std::move(*first));
  while (!g.failed() && g.peek_punct(',')) {
    tuple.elems.push_sep(g.bump());
    if (g.at_end()) break;
    internal::parse_type_into(g, AllowPlus::Yes, tuple.elems.items.emplace_back());
  }
  p.finish_group(g);
}

// `[T]` or `[T; N]`
void parse_bracket_type(Parser& p, Type& out) {
  Token bracket = p.bump();
  Parser g = p.group(bracket);
  Box<Type> elem = internal::parse_boxed_type(g, AllowPlus::Yes);
  if (!g.peek_punct(';')) {
    p.finish_group(g);
    auto& slice = out.kind.emplace<TypeSlice>();
    slice.bracket = bracket;
    slice.elem = std::move(elem);
    return;
  }
  auto& array = out.kind.emplace<TypeArray>();
  array.bracket = bracket;
  array.elem = std::move(elem);
  array.semi = g.bump();
  array.len = Box<Expr>(parse_expr(g));
  p.finish_group(g);
}

// BareFunctionType: `for<'a> unsafe extern "C" fn(a: A, ...) -> R`
void parse_bare_fn(Parser& p, Box<BoundLifetimes> lifetimes, Type& out) {
  TypeBareFn& f = out.kind.emplace<TypeBareFn>();
  f.lifetimes = std::move(lifetimes);
  if (p.peek_word("unsafe")) f.unsafety = p.bump();
  if (p.peek_word("extern")) {
    Abi abi;
    abi.extern_token = p.bump();
    if (const Token* t = p.peek(); t && t->kind == tokens::Kind::Literal) {
      abi.name = p.bump();
    }
    f.abi = Box<Abi>(abi);
  }
  f.fn_token = p.expect_word("fn");
  f.paren = p.expect_group(Delimiter::Parenthesis);
  Parser g = p.group(f.paren);
  while (!g.at_end() && !g.failed()) {
    std::vector<Attribute> attrs = parse_outer_attributes(g);
    bool named = (g.peek_ident() || g.peek_word("_")) && g.peek_punct(':', 1) &&
                 !g.peek_puncts("::", 1);
    std::size_t dots_at = named ? 2 : 0;
    if (g.peek_puncts("...", dots_at)) {
      f.variadic = Box<BareVariadic>(BareVariadic{});
      BareVariadic& var = *f.variadic;
      var.attrs = std::move(attrs);
      if (named) {
        var.name = g.bump();
        var.colon = g.bump();
      }
      for (Token& dot : var.dots) dot = g.bump();
      if (g.peek_punct(',')) var.comma = g.bump();
      break;
    }
    BareFnArg& arg = f.inputs.items.emplace_back();
    arg.attrs = std::move(attrs);
    if (named) {
      arg.name = g.bump();
      arg.colon = g.bump();
    }
    internal::parse_type_into(g, AllowPlus::Yes, arg.ty);
    if (!g.peek_punct(',')) break;
    f.inputs.push_sep(g.bump());
  }
  p.finish_group(g);
  f.output = parse_return_type(p);
}

// TraitBound without parentheses: `?Sized`, `~const Tr`, `for<'a> Fn(&'a u8)`.
void parse_trait_bound(Parser& p, TraitBound& bound) {
  for (;;) {
    // `async` is a modifier only before the path it modifies: `T: async`
    // and `T: async::Tr` name a trait `async` (an identifier in the 2015
    // edition).
    if (p.peek_punct('?') || p.peek_punct('~') ||
        (p.peek_word("async") && internal::peek_segment_ident(p, 1))) {
      bound.modifiers.push_back(p.bump());
    } else if (p.peek_word("const") && !p.peek_group(Delimiter::Brace, 1)) {
      bound.modifiers.push_back(p.bump());
    } else {
      break;
    }
  }
  if (p.peek_word("for")) {
    bound.lifetimes = parse_bound_lifetimes(p);
  }
  internal::parse_path_into(p, PathStyle::Type, bound.path);
}

// Bound: `'a`, `Trait`, `(Trait)`, `use<'a, T>`
void parse_bound(Parser& p, TypeParamBound& out) {
  if (p.peek_lifetime()) {
    out.kind = p.expect_lifetime();
    return;
  }
  if (p.peek_word("use") && p.peek_punct('<', 1)) {
    PreciseCapture& cap = out.kind.emplace<PreciseCapture>();
    cap.use_token = p.bump();
    cap.lt = p.bump();
    while (!p.failed() && !p.peek_punct('>')) {
      if (p.peek_lifetime()) {
        cap.params.push(p.expect_lifetime());
      } else if (internal::peek_segment_ident(p)) {
        cap.params.push(p.bump());
      } else {
        p.fail_expected("lifetime or identifier");
        break;
      }
      if (!p.peek_punct(',')) break;
      cap.params.push_sep(p.bump());
    }
    cap.gt = p.expect_punct('>');
    return;
  }
  TraitBound& bound = out.kind.emplace<TraitBound>();
  if (p.peek_group(Delimiter::Parenthesis)) {
    bound.paren = p.bump();
    Parser g = p.group(*bound.paren);
    parse_trait_bound(g, bound);
    p.finish_group(g);
    return;
  }
  parse_trait_bound(p, bound);
}

// `Name<args>` followed by `=` or `:`: a binding or constraint whose
// arguments were already read into `generics`.
ZARN_COLD void parse_assoc_item(
    Parser& p, Token ident,
    std::unique_ptr<AngleBracketedGenericArguments> generics,
    GenericArgument& arg) {
  Box<AngleBracketedGenericArguments> args;
  if (generics) args = Box<AngleBracketedGenericArguments>(std::move(*generics));
  Token sign = p.bump();
  if (sign.is_punct(':')) {
    arg.kind = Constraint{ident, std::move(args), sign,
                          internal::parse_bounds(p, AllowPlus::Yes,
                                                 AllowEmpty::Yes)};
  } else if (internal::peek_const_arg(p)) {
    arg.kind = AssocConst{ident, std::move(args), sign,
                          internal::parse_const_arg(p)};
  } else {
    AssocType& assoc = arg.kind.emplace<AssocType>();
    assoc.ident = ident;
    assoc.generics = std::move(args);
    assoc.eq = sign;
    assoc.ty = internal::parse_boxed_type(p, AllowPlus::Yes);
  }
}

// A macro_rules! fragment in an invisible group: a type, or else an
// expression.
ZARN_COLD void parse_group_argument(Parser& p, GenericArgument& arg) {
  const Token* group = p.peek();
  GroupMemo*& memo = p.state().not_types;
  if (!memo || !memo->groups.contains(group)) {
    Parser attempt = p;
    Type ty = internal::parse_type(attempt, AllowPlus::Yes);
    if (!attempt.failed()) {
      p = std::move(attempt);
      arg.kind = std::move(ty);
      return;
    }
    if (!memo) memo = new GroupMemo;
    memo->groups.insert(group);
  }
  Parser sub = p.take(1);
  arg.kind = Box<Expr>(parse_expr(sub));
  p.finish_group(sub);
}

bool peek_assoc_sign(const Parser& p, std::size_t n) {
  return (p.peek_punct('=', n) && !p.peek_punct('=', n + 1)) ||
         (p.peek_punct(':', n) && !p.peek_puncts("::", n));
}

// GenericArgument: `'a`, `T`, `3`, `{ N + 1 }`, `Item = T`, `Item<'a> = T`,
// `N = 3`, `Item: Bound`
void parse_generic_argument(Parser& p, GenericArgument& arg) {
  if (p.peek_lifetime()) {
    arg.kind = p.expect_lifetime();
  } else if (internal::peek_const_arg(p)) {
    arg.kind = internal::parse_const_arg(p);
  } else if (p.peek_group(Delimiter::None)) {
    parse_group_argument(p, arg);
  } else if (p.peek_ident() && peek_assoc_sign(p, 1)) {
    Token ident = p.bump();
    parse_assoc_item(p, ident, nullptr, arg);
  } else if (p.peek_ident() && p.peek_punct('<', 1)) {
    // `Name<args>` then `=` or `:` is a binding or constraint; anything
    // else was the first segment of a type path.
    Token ident = p.bump();
    auto args = std::make_unique<AngleBracketedGenericArguments>();
    internal::parse_angle_args_into(p, *args);
    if (peek_assoc_sign(p, 0)) {
      parse_assoc_item(p, ident, std::move(args), arg);
      return;
    }
    Type& ty = arg.kind.emplace<Type>();
    TypePath& path = ty.kind.emplace<TypePath>();
    PathSegment& first = path.path.segments.items.emplace_back();
    first.ident = ident;
    first.arguments.kind = std::move(*args);
    internal::parse_path_rest(p, PathStyle::Type, path.path);
    finish_type_path(p, ty, AllowPlus::Yes);
  } else {
    internal::parse_type_into(p, AllowPlus::Yes, arg.kind.emplace<Type>());
  }
}

}  // namespace

namespace internal {

// `for<'a> fn(...)` or `for<'a> Trait<'a> + Send`, a bare trait object
// whose first bound has the binder.
ZARN_COLD void parse_for_type(Parser& p, AllowPlus plus, Type& out) {
  Box<BoundLifetimes> binder(parse_bound_lifetimes(p));
  if (p.peek_word("fn") || p.peek_word("unsafe") || p.peek_word("extern")) {
    parse_bare_fn(p, std::move(binder), out);
    return;
  }
  auto& obj = out.kind.emplace<TypeTraitObject>();
  TraitBound& first =
      get<TraitBound>(obj.bounds.items.emplace_back().kind);
  first.lifetimes = std::move(*binder);
  internal::parse_path_into(p, PathStyle::Type, first.path);
  if (plus == AllowPlus::Yes && p.peek_punct('+')) {
    parse_more_bounds(p, obj.bounds);
  }
}

// Type, with or without top-level `+` bounds.
void parse_type_into(Parser& p, AllowPlus plus, Type& out) {
  Parser::DepthGuard guard(p);
  if (p.failed()) return;
  const Token* t = p.peek();
  if (!t) {
    p.fail_expected("type");
    return;
  }
  if (t->kind == tokens::Kind::Group) {
    switch (t->delimiter) {
      case Delimiter::None: {
        TypeGroup& group = out.kind.emplace<TypeGroup>();
        group.group = p.bump();
        Parser g = p.group(group.group);
        group.elem = parse_boxed_type(g, AllowPlus::Yes);
        p.finish_group(g);
        return;
      }
      case Delimiter::Parenthesis:
        parse_paren_type(p, plus, out);
        return;
      case Delimiter::Bracket:
        parse_bracket_type(p, out);
        return;
      case Delimiter::Brace:
        break;
    }
    p.fail_expected("type");
    return;
  }
  if (t->is_punct('!')) {
    out.kind.emplace<TypeNever>().bang = p.bump();
  } else if (t->is_punct('*')) {
    TypePtr& ptr = out.kind.emplace<TypePtr>();
    ptr.star = p.bump();
    if (p.peek_word("const")) {
      ptr.const_token = p.bump();
    } else if (p.peek_word("mut")) {
      ptr.mut_token = p.bump();
    } else {
      p.fail_expected("`const` or `mut`");
      return;
    }
    ptr.elem = parse_boxed_type(p, AllowPlus::No);
  } else if (t->is_punct('&')) {
    TypeReference& ref = out.kind.emplace<TypeReference>();
    ref.and_token = p.bump();
    if (p.peek_lifetime()) ref.lifetime = p.expect_lifetime();
    if (p.peek_word("mut")) ref.mut_token = p.bump();
    ref.elem = parse_boxed_type(p, AllowPlus::No);
  } else if (t->is_word("_")) {
    out.kind.emplace<TypeInfer>().underscore = p.bump();
  } else if (t->is_word("fn") || t->is_word("unsafe") ||
             t->is_word("extern")) {
    parse_bare_fn(p, Box<BoundLifetimes>(), out);
  } else if (t->is_word("for")) {
    parse_for_type(p, plus, out);
  } else if (t->is_word("impl")) {
    TypeImplTrait& impl = out.kind.emplace<TypeImplTrait>();
    impl.impl_token = p.bump();
    impl.bounds = parse_bounds(p, plus, AllowEmpty::No);
  } else if (t->is_word("dyn") && peek_dyn_object(p)) {
    TypeTraitObject& obj = out.kind.emplace<TypeTraitObject>();
    obj.dyn_token = p.bump();
    obj.bounds = parse_bounds(p, plus, AllowEmpty::No);
  } else if (t->is_punct('?')) {
    out.kind.emplace<TypeTraitObject>().bounds =
        parse_bounds(p, plus, AllowEmpty::No);
  } else if (t->is_punct('<')) {
    TypePath& path = out.kind.emplace<TypePath>();
    parse_qpath(p, PathStyle::Type, path.qself, path.path);
  } else if (p.peek_puncts("::") || peek_segment_ident(p)) {
    parse_path_into(p, PathStyle::Type, out.kind.emplace<TypePath>().path);
    finish_type_path(p, out, plus);
  } else {
    p.fail_expected("type");
  }
}

Type parse_type(Parser& p, AllowPlus plus) {
  Type out;
  parse_type_into(p, plus, out);
  return out;
}

Box<Type> parse_boxed_type(Parser& p, AllowPlus plus) {
  Box<Type> out{Type{}};
  parse_type_into(p, plus, *out);
  return out;
}

void parse_angle_args_into(Parser& p, AngleBracketedGenericArguments& args) {
  Parser::DepthGuard guard(p);
  args.lt = p.expect_punct('<');
  while (!p.failed() && !p.peek_punct('>')) {
    parse_generic_argument(p, args.args.items.emplace_back());
    if (!p.peek_punct(',')) break;
    args.args.push_sep(p.bump());
  }
  args.gt = p.expect_punct('>');
}

bool peek_bound_start(const Parser& p, std::size_t n) {
  if (p.peek_lifetime(n) || p.peek_punct('?', n) || p.peek_punct('~', n) ||
      p.peek_puncts("::", n) || p.peek_group(Delimiter::Parenthesis, n) ||
      p.peek_word("for", n) ||
      (p.peek_word("const", n) && !p.peek_group(Delimiter::Brace, n + 1))) {
    return true;
  }
  if (p.peek_word("use", n)) return p.peek_punct('<', n + 1);
  // Also `async`, an identifier or the modifier of `async Fn()`.
  return peek_segment_ident(p, n);
}

Punctuated<TypeParamBound> parse_bounds(Parser& p, AllowPlus plus,
                                        AllowEmpty empty) {
  Punctuated<TypeParamBound> bounds;
  while (!p.failed()) {
    if (!peek_bound_start(p)) {
      if (bounds.empty() && empty == AllowEmpty::No) p.fail_expected("bound");
      break;
    }
    parse_bound(p, bounds.items.emplace_back());
    if (plus == AllowPlus::No || !p.peek_punct('+')) break;
    bounds.push_sep(p.bump());
  }
  return bounds;
}

}  // namespace internal

Type parse_type(Parser& p) { return internal::parse_type(p, AllowPlus::Yes); }

Type parse_type_no_bounds(Parser& p) {
  return internal::parse_type(p, AllowPlus::No);
}

Punctuated<TypeParamBound> parse_bounds(Parser& p) {
  return internal::parse_bounds(p, AllowPlus::Yes, AllowEmpty::Yes);
}

}  // namespace zarn::syntax
