// Printing attributes, paths, types, bounds and generics: every stored token
// is emitted in source order, groups through open_group/close_group so their
// extents match the printed contents.
#include <utility>

#include "syntax/print.h"

namespace zarn::syntax {

// Writes types, paths, attributes and generics as tokens, recursing from a node into its parts.
// Type, GenericParam, WherePredicate and similar nodes dispatch on the kind they hold, and
// print_qpath serves types, expressions and patterns alike. Optional tokens are printed
// independently of what they introduce, so an odd but legal form such as `T:` with no bounds comes
// back unchanged. Two-character punctuation is stored as two tokens and pushed in order, which
// keeps each one's own spacing and span.
void print(const Punct2& punct, TokenStream& out) {
  out.push(punct.first);
  out.push(punct.second);
}

void print(const Attribute& node, TokenStream& out) {
  out.push(node.pound);
  print_opt(node.bang, out);
  // Shared by the two layouts below. `#[test]` prints the path alone, `#[a(b)]` adds the list's
  // raw tokens in their own group, and `#[a = v]` adds the `=` and the value.
  auto meta = [&] {
    print(node.path, out);
    if (auto* list = get_if<AttrList>(&node.args)) {
      print_group(list->delimiter, out, [&] { out.append(list->tokens); });
    } else if (auto* nv = get_if<AttrNameValue>(&node.args)) {
      out.push(nv->eq);
      print(*nv->value, out);
    }
  };
  print_group(node.bracket, out, [&] {
    if (node.meta_group) {
      // Here the content sits in one more group inside the brackets, which must be written again
      // to match the input.
      print_group(*node.meta_group, out, meta);
    } else {
      meta();
    }
  });
}

void print(const Visibility& node, TokenStream& out) {
  if (node.group) {
    // The copy without its group makes the recursive call take the plain path below; printing
    // `node` itself would recurse without end.
    Visibility inner = node;
    inner.group.reset();
    print_group(*node.group, out, [&] { print(inner, out); });
    return;
  }
  print_opt(node.pub_token, out);
  // `pub` alone stops here, as does inherited visibility, which has printed nothing. `pub(crate)`
  // goes on with no `in`, and `pub(in a::b)` with it.
  if (!node.paren) return;
  print_group(*node.paren, out, [&] {
    print_opt(node.in_token, out);
    print(node.path, out);
  });
}

void print(const Path& node, TokenStream& out) {
  print_opt(node.leading_colon, out);
  print(node.segments, out);
}

void print(const PathSegment& node, TokenStream& out) {
  out.push(node.ident);
  print(node.arguments, out);
}

void print(const PathArguments& node, TokenStream& out) {
  visit(
      [&](const auto& args) {
        // A segment without arguments holds Empty, which prints nothing. The test is made at
        // compile time, so Empty needs no print overload.
        if constexpr (!std::is_same_v<std::decay_t<decltype(args)>,
                                      Empty>) {
          print(args, out);
        }
      },
      node.kind);
}

// The angle brackets are plain tokens, not a group, so both have to be pushed by hand. `colon2` is
// the `::` of the form `a::<T>`.
void print(const AngleBracketedGenericArguments& node, TokenStream& out) {
  print_opt(node.colon2, out);
  out.push(node.lt);
  print(node.args, out);
  out.push(node.gt);
}

// Serves `Fn(A, B) -> C`; without an arrow the output prints nothing.
void print(const ParenthesizedGenericArguments& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(node.inputs, out); });
  print(node.output, out);
}

void print(const GenericArgument& node, TokenStream& out) {
  visit(
      [&](const auto& arg) {
        // An expression argument is held through a Box and has to be dereferenced; the other kinds
        // are printed directly.
        if constexpr (std::is_same_v<std::decay_t<decltype(arg)>, Box<Expr>>) {
          print(*arg, out);
        } else {
          print(arg, out);
        }
      },
      node.kind);
}

// Generics are optional here, so this covers both `Item = T` and `Item<'a> = T`.
void print(const AssocType& node, TokenStream& out) {
  out.push(node.ident);
  if (node.generics) print(*node.generics, out);
  out.push(node.eq);
  print(*node.ty, out);
}

void print(const AssocConst& node, TokenStream& out) {
  out.push(node.ident);
  if (node.generics) print(*node.generics, out);
  out.push(node.eq);
  print(*node.value, out);
}

void print(const Constraint& node, TokenStream& out) {
  out.push(node.ident);
  if (node.generics) print(*node.generics, out);
  out.push(node.colon);
  print(node.bounds, out);
}

void print(const ReturnType& node, TokenStream& out) {
  // The arrow decides: without it the type is not looked at, and with it the type must be set.
  if (!node.arrow) return;
  print(*node.arrow, out);
  print(*node.ty, out);
}

// A QSelf alone prints `<T as` and `>` around nothing: the trait segments
// belong to the path, so use print_qpath for the whole construct.
void print(const QSelf& node, TokenStream& out) {
  out.push(node.lt);
  print(*node.ty, out);
  print_opt(node.as_token, out);
  out.push(node.gt);
}

// `position` counts the path segments that belong to the trait and go inside the angle brackets.
// For `<T as a::Tr>::X` the segments are a, Tr, X and position is 2: the loop prints `a::Tr`, the
// separator at index 1 follows the `>`, and the last loop prints X. For `<T>::X` position is 0 and
// the `::` after `>` is the path's leading colon.
void print_qpath(const std::optional<QSelf>& qself, const Path& path,
                 TokenStream& out) {
  if (!qself) {
    print(path, out);
    return;
  }
  out.push(qself->lt);
  print(*qself->ty, out);
  std::size_t i = 0;
  if (qself->as_token) {
    out.push(*qself->as_token);
    print_opt(path.leading_colon, out);
    for (; i < qself->position && i < path.segments.size(); ++i) {
      print(path.segments.items[i], out);
      // Holds back the separator after the trait's last segment, since that one belongs after the
      // `>`.
      if (i + 1 < qself->position) print(path.segments.seps[i], out);
    }
  }
  out.push(qself->gt);
  if (qself->position == 0) {
    print_opt(path.leading_colon, out);
  } else {
    print(path.segments.seps[qself->position - 1], out);
  }
  // Continues from where the trait part stopped; `i` is still 0 when there was no `as`.
  for (; i < path.segments.size(); ++i) {
    print(path.segments.items[i], out);
    if (i < path.segments.seps.size()) print(path.segments.seps[i], out);
  }
}

void print(const Macro& node, TokenStream& out) {
  print(node.path, out);
  out.push(node.bang);
  print_group(node.delimiter, out, [&] { out.append(node.tokens); });
}

// A lifetime may come wrapped in a group. The 0 is a placeholder that is not used, because the
// group is closed under the same condition that opened it.
void print(const Lifetime& node, TokenStream& out) {
  std::size_t at = node.group ? out.open_group(*node.group) : 0;
  out.push(node.apostrophe);
  out.push(node.ident);
  if (node.group) out.close_group(at);
}

void print(const BoundLifetimes& node, TokenStream& out) {
  out.push(node.for_token);
  out.push(node.lt);
  print(node.lifetimes, out);
  out.push(node.gt);
}

// The name is optional: `extern fn()` and `extern "C" fn()` are both valid.
void print(const Abi& node, TokenStream& out) {
  out.push(node.extern_token);
  print_opt(node.name, out);
}

void print(const Type& node, TokenStream& out) {
  visit([&](const auto& ty) { print(ty, out); }, node.kind);
}

void print(const TypeArray& node, TokenStream& out) {
  print_group(node.bracket, out, [&] {
    print(*node.elem, out);
    out.push(node.semi);
    print(*node.len, out);
  });
}

void print(const TypeBareFn& node, TokenStream& out) {
  if (node.lifetimes) print(*node.lifetimes, out);
  print_opt(node.unsafety, out);
  if (node.abi) print(*node.abi, out);
  out.push(node.fn_token);
  print_group(node.paren, out, [&] {
    print(node.inputs, out);
    // The `...` comes after the inputs, and the comma before it in `fn(u8, ...)` is their trailing
    // separator.
    if (node.variadic) print(*node.variadic, out);
  });
  print(node.output, out);
}

void print(const BareFnArg& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  print_opt(node.name, out);
  print_opt(node.colon, out);
  print(node.ty, out);
}

void print(const BareVariadic& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  print_opt(node.name, out);
  print_opt(node.colon, out);
  for (const Token& dot : node.dots) out.push(dot);
  print_opt(node.comma, out);
}

// Writes the group again so that its contents stay one unit: without it, `&$t` with `A + B` passed
// for `$t` would no longer apply to the whole type.
void print(const TypeGroup& node, TokenStream& out) {
  print_group(node.group, out, [&] { print(*node.elem, out); });
}

void print(const TypeImplTrait& node, TokenStream& out) {
  out.push(node.impl_token);
  print(node.bounds, out);
}

void print(const TypeInfer& node, TokenStream& out) {
  out.push(node.underscore);
}

void print(const TypeMacro& node, TokenStream& out) { print(node.mac, out); }

void print(const TypeNever& node, TokenStream& out) { out.push(node.bang); }

void print(const TypeParen& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(*node.elem, out); });
}

void print(const TypePath& node, TokenStream& out) {
  print_qpath(node.qself, node.path, out);
}

// A raw pointer must name `const` or `mut`, so a valid node sets exactly one of these two
// optionals.
void print(const TypePtr& node, TokenStream& out) {
  out.push(node.star);
  print_opt(node.const_token, out);
  print_opt(node.mut_token, out);
  print(*node.elem, out);
}

void print(const TypeReference& node, TokenStream& out) {
  out.push(node.and_token);
  print_opt(node.lifetime, out);
  print_opt(node.mut_token, out);
  print(*node.elem, out);
}

void print(const TypeSlice& node, TokenStream& out) {
  print_group(node.bracket, out, [&] { print(*node.elem, out); });
}

void print(const TypeTraitObject& node, TokenStream& out) {
  print_opt(node.dyn_token, out);
  print(node.bounds, out);
}

// As with tuple expressions, the trailing separator keeps `(T,)` from turning into the
// parenthesised `(T)`.
void print(const TypeTuple& node, TokenStream& out) {
  print_group(node.paren, out, [&] { print(node.elems, out); });
}

void print(const TypeParamBound& node, TokenStream& out) {
  visit([&](const auto& bound) { print(bound, out); }, node.kind);
}

void print(const TraitBound& node, TokenStream& out) {
  // The whole bound, modifiers included, goes inside the parentheses when there are any:
  // `(?Sized)`, not `?(Sized)`.
  auto body = [&] {
    for (const Token& t : node.modifiers) out.push(t);
    print_opt(node.lifetimes, out);
    print(node.path, out);
  };
  if (node.paren) {
    print_group(*node.paren, out, body);
  } else {
    body();
  }
}

void print(const PreciseCapture& node, TokenStream& out) {
  out.push(node.use_token);
  out.push(node.lt);
  for (std::size_t i = 0; i < node.params.size(); ++i) {
    // The items are variants, so each is visited here in place of the generic list printer. For
    // `use<'a, T>` there are two items and one separator, so no comma follows T; a trailing comma
    // would be a second separator.
    visit([&](const auto& param) { print(param, out); },
               node.params.items[i]);
    if (i < node.params.seps.size()) out.push(node.params.seps[i]);
  }
  out.push(node.gt);
}

void print(const GenericParam& node, TokenStream& out) {
  visit([&](const auto& param) { print(param, out); }, node.kind);
}

void print(const LifetimeParam& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  print(node.lifetime, out);
  print_opt(node.colon, out);
  print(node.bounds, out);
}

// Bounds and default are independent: `T: A = B` has both, and `T = B` leaves the colon and bounds
// empty.
void print(const TypeParam& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  out.push(node.ident);
  print_opt(node.colon, out);
  print(node.bounds, out);
  print_opt(node.eq, out);
  print_opt(node.default_type, out);
}

void print(const ConstParam& node, TokenStream& out) {
  print_attrs(node.attrs, out);
  out.push(node.const_token);
  out.push(node.ident);
  out.push(node.colon);
  print(node.ty, out);
  print_opt(node.eq, out);
  if (node.default_value) print(*node.default_value, out);
}

// The parameter list only; the where clause is printed where the item puts
// it (see DeriveInput).
void print(const Generics& node, TokenStream& out) {
  // An item without a parameter list has neither bracket and prints nothing, while an empty `<>`
  // keeps both.
  print_opt(node.lt, out);
  print(node.params, out);
  print_opt(node.gt, out);
}

// A `where` with no predicates is legal and still prints its keyword.
void print(const WhereClause& node, TokenStream& out) {
  out.push(node.where_token);
  print(node.predicates, out);
}

void print(const WherePredicate& node, TokenStream& out) {
  visit([&](const auto& pred) { print(pred, out); }, node.kind);
}

void print(const PredicateLifetime& node, TokenStream& out) {
  print(node.lifetime, out);
  out.push(node.colon);
  print(node.bounds, out);
}

// The optional `for<'a>` leads the predicate, ahead of the bounded type, as in `for<'a> F: Fn(&'a
// u8)`.
void print(const PredicateType& node, TokenStream& out) {
  print_opt(node.lifetimes, out);
  print(node.bounded_ty, out);
  out.push(node.colon);
  print(node.bounds, out);
}

}  // namespace zarn::syntax
