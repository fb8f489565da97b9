// The impl for a single-lifetime type marked
// `#[zarn(prove_covariance_manually)]`: the conversions are transmutes, and
// one obligation per field, checked in never-run blocks of `transform` and in
// extra where predicates, stands in for the whole-type covariance check.
//
// The transmute from N<'static> to N<L> is sound when every field's type at
// 'static converts soundly to the same field's type at L. Inside the impl
// `Self` is N<'static>, so a field type spelled with `Self` (a projection
// such as `<Self as Tr>::Hook`, a recursive `Box<Self>`) does not say what the
// field is at L. The obligations are therefore put on the field as the
// transmute produced it: a never-called closure takes `&mut Self::Output`,
// and with default binding modes each of its bindings is `&mut F` for the
// field's real type F at L. `&mut F` is invariant in F, so rustc cannot widen
// F to make a check pass, as it could through a `*const` or a shared borrow.
//
// Each field goes one of two ways:
// - spelled with the item lifetime or with `Self` (a type the lifetime may be
//   hidden in): S, the type with the item lifetime made 'static, must
//   implement the trait at L, and its `Output` must coerce to F;
// - anything else, type macros included (the derive cannot see into them):
//   F must be exactly S, the type as written, and S must be 'static. Such a
//   field is the same type at every lifetime, so it needs no conversion.

#include "derive/generator.h"
#include "derive/lifetimes.h"
#include "derive/shape_parts.h"

namespace zarn::derive {

namespace {

using syntax::NodeId;
using tokens::Delimiter;
using tokens::Span;
using tokens::TokenStream;

constexpr tokens::Str kRequireZarnable = "__zarn_derive_require_zarnable";
constexpr tokens::Str kRequireStatic = "__zarn_derive_require_static";
constexpr tokens::Str kRequireOutput = "__zarn_derive_require_output";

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

// A field type as a check writes it: the type as written, or rewritten (its
// item lifetime made 'static or L).
struct FieldType {
  const syntax::Tree& tree;
  NodeId ty;
  const ReplaceLifetime* rewrite;  // Null: as written.
};
void put_type(quote::Builder& b, const FieldType& ty) {
  if (ty.rewrite) {
    ty.rewrite->append(b, ty.ty);
  } else {
    b.append(ty.tree, ty.ty);
  }
}

// `__zarn_derive_require_zarnable :: <` L `,` S `> ( & raw const` B `) ;` in
// the `match self` arms: B is `&F` for the field's type F at 'static, so the
// call needs F to be a subtype of S and S to implement the trait at L.
void require_zarnable_call(quote::Builder& b, const quote::Lifetime& l,
                           const FieldType& s, const tokens::Token& binding) {
  b.ident(kRequireZarnable).rust<":: <">().lifetime(l).punct(",");
  put_type(b, s);
  b.punct(">").group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.rust<"& raw const">().token(binding);
  });
  b.punct(";");
}

// `__zarn_derive_require_static :: <` L `,` S `> (` B `) ;` in the closure's
// arms: B is `&mut F` for the field's real type F at L, so the call needs F
// to be exactly S, and S to be 'static.
void require_static_call(quote::Builder& b, const quote::Lifetime& l,
                         const FieldType& s, const tokens::Token& binding) {
  b.ident(kRequireStatic).rust<":: <">().lifetime(l).punct(",");
  put_type(b, s);
  b.punct(">").group(Delimiter::Parenthesis,
                     [&](quote::Builder& b) { b.token(binding); });
  b.punct(";");
}

// `let _ : ::core::marker::PhantomData <` O `> =
// ::core::marker::PhantomData :: < <` S `as zarn::Zarnable <` L `> >::Output
// > ;`, which compiles only when the field's `Output` at L is a subtype of
// the field's type at L: the transmutes rest on exactly that. Its tokens get
// the field's span `at`, except the two `::core::marker::PhantomData` paths:
// a leading `::` is read by the edition of its span, and in a 2015 crate an
// input span would make it a path from the crate root.
void require_output_subtype(quote::Builder& b, const quote::Lifetime& l,
                            const FieldType& s, const FieldType& o, Span at) {
  auto phantom = [](quote::Builder& b) {
    b.rust<":: core :: marker :: PhantomData">();
  };
  std::size_t mark = b.size();
  b.rust<"let _ :">();
  b.place_since(mark, at);
  phantom(b);
  mark = b.size();
  b.punct("<");
  put_type(b, o);
  b.rust<"> =">();
  b.place_since(mark, at);
  phantom(b);
  mark = b.size();
  b.rust<":: < <">();
  put_type(b, s);
  b.ident("as");
  trait_path(b, l);
  b.rust<"> > :: Output > ;">();
  b.place_since(mark, at);
}

// `__zarn_derive_require_output :: <` L `,` S `, _ > (` B `, | x | x ) ;` in
// the closure's arms: B is `&mut F` for the field's real type F at L, which
// pins `U` to F whatever the type names (`Self`, a projection), and the call
// compiles only when S's `Output` at L coerces to F. The spelled-out field
// type at L cannot serve for this: `Self` in it still means the 'static form.
void require_output_call(quote::Builder& b, const quote::Lifetime& l,
                         const FieldType& s, const tokens::Token& binding) {
  b.ident(kRequireOutput).rust<":: <">().lifetime(l).punct(",");
  put_type(b, s);
  b.rust<", _ >">();
  b.group(Delimiter::Parenthesis,
          [&](quote::Builder& b) { b.token(binding).rust<", | x | x">(); });
  b.punct(";");
}

// `#[allow(dead_code)] fn __zarn_derive_require_output <` L `:` L `, T :
// zarn::Zarnable <` L `> , U , > ( _t : &` L `mut U , _f : fn ( < T as
// zarn::Zarnable <` L `> >::Output ) -> U ) { }`
void require_output_helper(quote::Builder& b, const quote::Lifetime& l) {
  b.rust<"#[allow(dead_code)] fn">().ident(kRequireOutput).punct("<");
  b.lifetime(l).punct(":").lifetime(l).rust<", T :">();
  trait_path(b, l);
  b.rust<"> , U , >">();
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.rust<"_t : &">().lifetime(l).rust<"mut U , _f : fn">();
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.rust<"< T as">();
      trait_path(b, l);
      b.rust<"> > :: Output">();
    });
    b.rust<"-> U">();
  });
  b.rust<"{}">();
}

// `#[allow(dead_code)] fn` helper `<` L `:` L `, T :` bound `, > ( _t :`
// param `) { }`, the parameter being `*const &` L `T` or `&` L `mut T`.
enum class HelperParam { ConstRef, MutRef };
template <class Bound>
void require_helper(quote::Builder& b, tokens::Str helper,
                    const quote::Lifetime& l, HelperParam param,
                    Bound&& bound) {
  b.rust<"#[allow(dead_code)] fn">().ident(helper).punct("<");
  b.lifetime(l).punct(":").lifetime(l).rust<", T :">();
  bound(b);
  b.rust<", >">();
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.rust<"_t :">();
    if (param == HelperParam::ConstRef) {
      b.rust<"* const &">().lifetime(l);
    } else {
      b.punct("&").lifetime(l).ident("mut");
    }
    b.ident("T");
  });
  b.rust<"{}">();
}

// `::core::mem::transmute :: <` from `,` to `> (` arg `)`
template <class From, class To>
void transmute(quote::Builder& b, From&& from, To&& to, tokens::Str arg) {
  b.rust<":: core :: mem :: transmute :: <">();
  from(b);
  b.punct(",");
  to(b);
  b.punct(">").group(Delimiter::Parenthesis,
                     [&](quote::Builder& b) { b.ident(arg); });
}

}  // namespace

bool emit_manual_impl(const Prepared& prepared,
                      tokens::Buffer<FieldParamUsage> field_usage,
                      TokenStream& out, tokens::Text& panic_message) {
  const quote::Lifetime& l = prepared.impl_lt;
  const syntax::Tree& tree = *prepared.tree;
  const syntax::Structure& structure = prepared.structure;
  // The field types with the item lifetime made 'static, and at L.
  const ReplaceLifetime to_static(tree, prepared.item_lifetime, static_lt());
  const ReplaceLifetime to_impl(tree, prepared.item_lifetime, l);
  auto self_output = [&](quote::Builder& b) { emit_self_output(b, prepared); };

  // The walk over the fields: field predicates, then one arm per variant in
  // each of the two matches (over `self`, and over the closure's
  // `&mut Self::Output`), each arm holding its variant's checks.
  TokenStream predicates;
  TokenStream trait_arms;
  TokenStream static_arms;
  quote::Builder pb(predicates);
  quote::Builder tb(trait_arms);
  quote::Builder sb(static_arms);
  const FieldParamUsage* usage = field_usage.begin();
  bool any_trait_field = false;
  // A builder's stream is touched directly only through its stream().
  for (const syntax::VariantInfo& variant : structure.variants()) {
    TokenStream& arms = tb.stream();
    const std::size_t pat_at = arms.size();
    structure.pat(variant, arms);
    sb.stream().append(arms.tokens.data() + pat_at,
                       arms.tokens.data() + arms.size());
    tb.punct("=>");
    sb.punct("=>");
    std::size_t trait_checks =
        tb.stream().open_group(tokens::make_group(Delimiter::Brace));
    std::size_t static_checks =
        sb.stream().open_group(tokens::make_group(Delimiter::Brace));
    for (const syntax::BindingInfo* binding = structure.bindings_begin(variant);
         binding != structure.bindings_end(variant); ++binding) {
      if (usage == field_usage.end()) {
        panic_message =
            "the fields of an unchanged structure description should have "
            "stayed the same";
        return false;
      }
      const FieldParamUsage use = *usage++;
      const Span at = binding->binding.span;
      // Every token of the field's checks gets the field's span, so that an
      // error in one of them points at the field.
      const std::size_t pred_at = pb.size();
      const std::size_t trait_at = tb.size();
      const std::size_t static_at = sb.size();
      const bool spells_self = mentions_self(tree, binding->ty);
      // S, the static field type, and the field's type at L; both are the
      // type as written when it does not name the item lifetime.
      const bool rewrite = use.uses_lifetime;
      const FieldType s{tree, binding->ty, rewrite ? &to_static : nullptr};
      const FieldType at_l{tree, binding->ty, rewrite ? &to_impl : nullptr};
      if (!use.uses_lifetime && !spells_self) {
        if (use.uses_type_params) {
          put_type(pb, s);
          pb.rust<": 'static ,">();
        }
        require_static_call(sb, l, s, binding->binding);
      } else {
        // A type spelled with `Self` gets no predicate: its `Output` cannot
        // be written without `Self`, which means the 'static form here, and
        // a bound through `Self` would make using the impl require the impl
        // itself. The checks in `transform` prove it from the other bounds.
        if (!spells_self && use.uses_type_params) {
          put_type(pb, s);
          pb.punct(":");
          trait_path(pb, l);
          pb.rust<", Output =">();
          put_type(pb, at_l);
          pb.punct(">").punct(",");
        }
        require_zarnable_call(tb, l, s, binding->binding);
        tb.place_since(trait_at, at);
        if (!spells_self && !use.uses_type_params) {
          require_output_subtype(tb, l, s, at_l, at);
        }
        require_output_call(sb, l, s, binding->binding);
        any_trait_field = true;
      }
      pb.place_since(pred_at, at);
      sb.place_since(static_at, at);
    }
    tb.stream().close_group(trait_checks);
    sb.stream().close_group(static_checks);
  }

  // The impl is a fixed part (some 400 tokens, more with many parameters)
  // and the three streams: room for it once, so that the stream is not
  // copied as it grows.
  out.reserve(out.size() + 512 + pb.size() + tb.size() + sb.size());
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
      b.rust<"if false">().group(Delimiter::Brace, [&](quote::Builder& b) {
        require_helper(b, kRequireZarnable, l, HelperParam::ConstRef,
                       [&](quote::Builder& b) {
                         trait_path(b, l);
                         b.punct(">");
                       });
        b.rust<"match self">().group(Delimiter::Brace, [&](quote::Builder& b) {
          b.append_stream(tb.stream());
        });
      });
      b.rust<"let output = unsafe">();
      b.group(Delimiter::Brace, [&](quote::Builder& b) {
        transmute(
            b,
            [&](quote::Builder& b) { b.punct("&").lifetime(l).ident("Self"); },
            [&](quote::Builder& b) {
              b.punct("&").lifetime(l);
              self_output(b);
            },
            "self");
      });
      b.punct(";");
      b.rust<"if false">().group(Delimiter::Brace, [&](quote::Builder& b) {
        require_helper(b, kRequireStatic, l, HelperParam::MutRef,
                       [](quote::Builder& b) { b.static_lifetime(); });
        if (any_trait_field) require_output_helper(b, l);
        // `let _ = | output : &` L `mut Self::Output | match output {` arms
        // `} ;`
        b.rust<"let _ = | output : &">().lifetime(l).ident("mut");
        self_output(b);
        b.rust<"| match output">().group(
            Delimiter::Brace,
            [&](quote::Builder& b) { b.append_stream(sb.stream()); });
        b.punct(";");
      });
      b.ident("output");
    });

    b.rust<"#[inline] fn transform_owned (self) ->">();
    self_output(b);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("unsafe").group(Delimiter::Brace, [&](quote::Builder& b) {
        transmute(
            b, [](quote::Builder& b) { b.ident("Self"); }, self_output, "self");
      });
    });

    b.rust<"#[inline] unsafe fn make">();
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.rust<"from :">();
      self_output(b);
    });
    b.rust<"-> Self">();
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("unsafe").group(Delimiter::Brace, [&](quote::Builder& b) {
        transmute(
            b, self_output, [](quote::Builder& b) { b.ident("Self"); }, "from");
      });
    });

    emit_transform_mut(b, prepared, TransformMutBody::Cast);
  });
  return true;
}

}  // namespace zarn::derive
