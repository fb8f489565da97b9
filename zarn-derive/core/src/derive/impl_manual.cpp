// The impl for a single-lifetime type marked
// `#[zarn(prove_covariance_manually)]`: the conversions are transmutes, and
// one tie per field, checked in a never-run block of `transform_owned`,
// stands in for the whole-type covariance check.
//
// The transmute from N<'static> to N<L> is sound when every field's type at
// 'static converts soundly to the same field's type at L. The tie takes both
// types from rustc, never from the field's spelling: a never-called closure
// `|this: &mut Self, out: &mut Self::Output|` reaches each field of `this`
// (type F_s, the field's real type at 'static) and of `out` (F_L, its real
// type at L), by field access for a struct and by one match arm per variant
// for an enum, and passes `&raw mut` of both to hidden helpers of the trait
// (`<Self as zarn::Zarnable<L>>::__zarn_...`, reached through the trait being
// implemented). Raw pointers are never deref-coerced and `*mut` is
// invariant, so the helpers' type parameters are exactly F_L and F_s:
// - `__zarn_tie(out, __zarn_output(this))` for a field spelled with the item
//   lifetime or with `Self` (a type the lifetime may be hidden in): F_s
//   implements the trait at L, and its `Output` is a subtype of F_L
//   (`*const` coerces by subtyping alone);
// - `__zarn_tie_static(out, this)` for any other field, type macros
//   included (the derive cannot see into them): F_L is exactly F_s, and it
//   is 'static. Such a field is the same type at every lifetime.
// No user type is spelled in the check, so no spelling (a const argument
// that names something else in another scope, a type macro that expands
// differently each time) can make the tie about another type. The where
// predicates of fields with type parameters are spelled: they are
// assumptions that let the generic body type-check, checked where the impl
// is used, and a predicate about another type discharges nothing here.
//
// The closure's parameters and bindings are mixed-site names, and each is
// also declared as a function in the block (`fn this() {}`): a user constant
// or unit struct of that name at module level would otherwise turn the
// binding into a pattern that matches it, and a binding may shadow a
// function but not a constant. Every token of a tie is located at its field,
// with the derive's own resolution, so errors point there and no lint takes
// the check for the user's code.

#include "derive/generator.h"
#include "derive/lifetimes.h"
#include "derive/shape_parts.h"

namespace zarn::derive {

namespace {

using syntax::NodeId;
using tokens::Delimiter;
using tokens::Span;
using tokens::TokenStream;

// `zarn::Zarnable <` L
void trait_path(quote::Builder& b, const quote::Lifetime& l) {
  b.rust<"zarn :: Zarnable <">().lifetime(l);
}

// Whether a type names `Self` as a type anywhere outside a macro: `Self`,
// `Self::X`, `<Self as Tr>::X`, `Box<Self>`, `fn(&Self)`.
bool mentions_self(const syntax::Tree& t, NodeId ty) {
  for (NodeId n = ty, end = t.end(ty); n < end; ++n) {
    if (t.kind(n) != syntax::Kind::TypePath) continue;
    const syntax::TypePathView tp = syntax::type_path(t, n);
    if (tp.qself) continue;
    const syntax::PathView path = syntax::path(t, tp.path);
    if (!path.leading_colon && !path.segments.empty() &&
        t.token(syntax::path_segment(t, path.segments.begin).ident)
            .is_word("Self")) {
      return true;
    }
  }
  return false;
}

constexpr tokens::Str kThis = "this";
constexpr tokens::Str kOut = "out";
constexpr tokens::Str kSelfBinding = "__binding_";
constexpr tokens::Str kOutBinding = "__output_";

// How one field is tied.
enum class Tie { Trait, Static };

// `< Self as zarn::Zarnable <` L `> > ::` helper, a helper of the trait
// itself: reached through the trait being implemented, no user item can
// stand in for it (a module named `zarn` that re-exports the trait, say).
void trait_helper(quote::Builder& b, const quote::Lifetime& l,
                  tokens::Str helper) {
  b.rust<"< Self as">();
  trait_path(b, l);
  b.rust<"> > ::">().ident(helper);
}

// `<Self as zarn::Zarnable<L>>::__zarn_tie (` out `,
// <Self as zarn::Zarnable<L>>::__zarn_output (` this `) ) ;` or
// `<Self as zarn::Zarnable<L>>::__zarn_tie_static (` out `,` this `) ;`,
// every token located at `at`; `out` and `this` append the field places.
template <class Out, class This>
void tie_call(quote::Builder& b, Tie tie, const quote::Lifetime& l, Span at,
              Out&& out, This&& self) {
  const std::size_t mark = b.size();
  trait_helper(b, l, tie == Tie::Trait ? "__zarn_tie" : "__zarn_tie_static");
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    out(b);
    b.punct(",");
    if (tie == Tie::Static) {
      self(b);
      return;
    }
    trait_helper(b, l, "__zarn_output");
    b.group(Delimiter::Parenthesis, self);
  });
  b.punct(";");
  b.place_since(mark, at);
}

}  // namespace

bool emit_manual_impl(const Prepared& prepared,
                      tokens::Buffer<FieldParamUsage> field_usage,
                      TokenStream& out, tokens::Arena& arena,
                      tokens::Text& panic_message) {
  const quote::Lifetime& l = prepared.impl_lt;
  const syntax::Tree& tree = *prepared.tree;
  const syntax::Structure& structure = prepared.structure;
  const bool is_enum = prepared.input.data == syntax::DataKind::Enum;
  // The field types with the item lifetime made 'static, and at L; a
  // shorthand projection through a bound that names the lifetime is written
  // qualified, with that bound at the same lifetime.
  const ReplaceLifetime to_static(tree, prepared.item_lifetime, static_lt(),
                                  &prepared.shorthands);
  const ReplaceLifetime to_impl(tree, prepared.item_lifetime, l,
                                &prepared.shorthands);
  auto self_output = [&](quote::Builder& b) { emit_self_output(b, prepared); };
  const Span mixed = tokens::kMixedSite;

  // The walk over the fields: the field predicates, and the ties, for an
  // enum in one match arm per variant with fields.
  TokenStream predicates;
  TokenStream ties;
  quote::Builder pb(predicates);
  quote::Builder tb(ties);
  const FieldParamUsage* usage = field_usage.begin();
  std::size_t arms = 0;
  std::size_t most_fields = 0;  // In one variant: the bindings to declare.
  for (const syntax::VariantInfo& variant : structure.variants()) {
    const syntax::BindingInfo* first = structure.bindings_begin(variant);
    const syntax::BindingInfo* last = structure.bindings_end(variant);
    const std::size_t n_fields = static_cast<std::size_t>(last - first);
    if (n_fields > most_fields) most_fields = n_fields;
    // An enum arm: `(` P(this) `,` P(out) `) => {` ties `}`, each pattern
    // being `N :: V` and its fields bound to mixed-site names.
    std::size_t arm_body = 0;
    if (is_enum && n_fields != 0) {
      ++arms;
      tb.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
        structure.pat(variant, kSelfBinding, b.stream(), arena);
        b.punct(",");
        structure.pat(variant, kOutBinding, b.stream(), arena);
      });
      tb.punct("=>");
      arm_body = tb.stream().open_group(tokens::make_group(Delimiter::Brace));
    }
    for (const syntax::BindingInfo* binding = first; binding != last;
         ++binding) {
      if (usage == field_usage.end()) {
        panic_message =
            "the fields of an unchanged structure description should have "
            "stayed the same";
        return false;
      }
      const FieldParamUsage use = *usage++;
      const Span at = binding->span;
      const std::size_t i = static_cast<std::size_t>(binding - first);
      const bool spells_self = mentions_self(tree, binding->ty);
      const Tie tie =
          use.uses_lifetime || spells_self ? Tie::Trait : Tie::Static;
      // A field spelled with a type parameter and the item lifetime needs
      // its trait bound as a where predicate, so that the generic body
      // type-checks: S `: zarn::Zarnable <` L `, Output =` O `> ,`. One
      // spelled with `Self` gets none: its `Output` cannot be written
      // without `Self`, which means the 'static form here, and a bound
      // through `Self` would make using the impl require the impl itself.
      // A field without the item lifetime needs no predicate: it is 'static
      // when every type parameter is, which the impl requires.
      if (tie == Tie::Trait && use.uses_type_params && !spells_self) {
        const std::size_t mark = pb.size();
        to_static.append(pb, binding->ty);
        pb.punct(":");
        trait_path(pb, l);
        pb.rust<", Output =">();
        to_impl.append(pb, binding->ty);
        pb.punct(">").punct(",");
        pb.place_since(mark, at);
      }
      // The arguments: `& raw mut out . f` and `& raw mut this . f` for a
      // struct, the bindings for an enum.
      auto place = [&](tokens::Str base, tokens::Str prefix) {
        return [&, base, prefix](quote::Builder& b) {
          if (is_enum) {
            b.ident(syntax::numbered(prefix, i, arena),
                    tokens::mixed_site_at(at));
            return;
          }
          b.rust<"& raw mut">().ident(base, tokens::mixed_site_at(at));
          b.punct(".");
          const syntax::FieldView view = syntax::field(tree, binding->field);
          if (view.ident != syntax::kNoToken) {
            b.token(syntax::user_name(tree.token(view.ident), arena));
          } else {
            b.token(tokens::make_literal(syntax::numbered("", i, arena),
                                         tokens::located_at(at)));
          }
        };
      };
      tie_call(tb, tie, l, at, place(kOut, kOutBinding),
               place(kThis, kSelfBinding));
    }
    if (is_enum && n_fields != 0) tb.stream().close_group(arm_body);
  }
  const bool any_tie = !tb.stream().empty();
  if (is_enum && arms != 0 && structure.variants().size() > 1) {
    tb.rust<"_ => {}">();
  }

  // The impl is a fixed part (some 300 tokens, more with many parameters)
  // and the two streams: room for it once, so that the stream is not
  // copied as it grows.
  out.reserve(out.size() + 384 + 8 * most_fields + pb.size() + tb.size());
  quote::Builder b(out);
  emit_impl_header(b, prepared);
  b.ident("for");
  emit_item_type(b, prepared, nullptr);
  emit_where_prefix(b, prepared);
  b.append_stream(pb.stream());
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    b.rust<"type Output =">();
    emit_item_type(b, prepared, &l);
    b.rust<"; #[inline] fn transform">();
    b.group(Delimiter::Parenthesis,
            [&](quote::Builder& b) { b.punct("&").lifetime(l).ident("self"); });
    b.rust<"-> &">().lifetime(l);
    self_output(b);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("unsafe").group(Delimiter::Brace, [&](quote::Builder& b) {
        b.rust<":: core :: mem :: transmute :: < &">().lifetime(l);
        b.rust<"Self , &">().lifetime(l);
        self_output(b);
        b.rust<"> (self)">();
      });
    });

    // The ties stand in `transform_owned`, whose parameter holds no
    // lifetime: a tie that fails there reads "lifetime may not live long
    // enough" at the field, where in `transform` rustc would blame `self`.
    b.rust<"#[inline] fn transform_owned (self) ->">();
    self_output(b);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      // `if false { fn this () {} fn out () {}` (and one function per
      // binding) `let _ = | this : & mut Self , out : & mut Self::Output |`
      // the ties, in braces or in `match ( this , out ) { ... }` `; }`
      if (any_tie) {
        b.rust<"if false">().group(Delimiter::Brace, [&](quote::Builder& b) {
          auto shadow = [&](tokens::Str name) {
            b.ident("fn").ident(name, mixed).rust<"() {}">();
          };
          shadow(kThis);
          shadow(kOut);
          if (is_enum) {
            for (std::size_t i = 0; i < most_fields; ++i) {
              shadow(syntax::numbered(kSelfBinding, i, arena));
              shadow(syntax::numbered(kOutBinding, i, arena));
            }
          }
          b.rust<"let _ = |">().ident(kThis, mixed).rust<": & mut Self ,">();
          b.ident(kOut, mixed).rust<": & mut">();
          self_output(b);
          b.punct("|");
          if (is_enum) {
            b.ident("match").group(Delimiter::Parenthesis,
                                   [&](quote::Builder& b) {
                                     b.ident(kThis, mixed).punct(",");
                                     b.ident(kOut, mixed);
                                   });
          }
          b.group(Delimiter::Brace,
                  [&](quote::Builder& b) { b.append_stream(tb.stream()); });
          b.punct(";");
        });
      }
      b.ident("unsafe").group(Delimiter::Brace, [&](quote::Builder& b) {
        b.rust<":: core :: mem :: transmute :: < Self ,">();
        self_output(b);
        b.rust<"> (self)">();
      });
    });

    b.rust<"#[inline] unsafe fn make">();
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.ident("from", mixed).punct(":");
      self_output(b);
    });
    b.rust<"-> Self">();
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("unsafe").group(Delimiter::Brace, [&](quote::Builder& b) {
        b.rust<":: core :: mem :: transmute :: <">();
        self_output(b);
        b.rust<", Self >">();
        b.group(Delimiter::Parenthesis,
                [&](quote::Builder& b) { b.ident("from", mixed); });
      });
    });

    emit_transform_mut(b, prepared, TransformMutBody::Cast);
  });
  return true;
}

}  // namespace zarn::derive
