// The impl for a single-lifetime type marked
// `#[zarn(prove_covariance_manually)]`: the conversions are transmutes, and
// one obligation per field, checked in never-run blocks of `transform` and in
// extra where predicates, stands in for the whole-type covariance check.
#include <utility>

#include "derive/generator.h"
#include "derive/lifetimes.h"
#include "derive/shape_parts.h"

namespace zarn::derive {

namespace {

using tokens::Delimiter;
using tokens::TokenStream;

constexpr std::string_view kRequireZarnable = "__zarn_derive_require_zarnable";
constexpr std::string_view kRequireStatic = "__zarn_derive_require_static";
constexpr std::string_view kRequireOutput = "__zarn_derive_require_output";

// `zarn::Zarnable <` L
void trait_path(quote::Builder& b, const syntax::Lifetime& l) {
  b.ident("zarn").punct("::").ident("Zarnable").punct("<").lifetime(l);
}

// helper `:: <` L `,` S `> ( & raw const` B `) ;`
void require_call(quote::Builder& b, std::string_view helper,
                  const syntax::Lifetime& l, const syntax::Type& s,
                  const tokens::Token& binding) {
  b.ident(helper).punct("::").punct("<").lifetime(l).punct(",").append(s);
  b.punct(">").group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.punct("&").ident("raw").ident("const").token(binding);
  });
  b.punct(";");
}

// `let _ : ::core::marker::PhantomData <` O `> =
// ::core::marker::PhantomData :: < <` S `as zarn::Zarnable <` L `> >::Output
// > ;`, which compiles only when the field's `Output` at L is a subtype of
// the field's type at L: the transmutes rest on exactly that.
void require_output_subtype(quote::Builder& b, const syntax::Lifetime& l,
                            const syntax::Type& s, const syntax::Type& o) {
  auto phantom = [](quote::Builder& b) {
    b.punct("::").ident("core").punct("::").ident("marker").punct("::");
    b.ident("PhantomData");
  };
  b.ident("let").ident("_").punct(":");
  phantom(b);
  b.punct("<").append(o).punct(">").punct("=");
  phantom(b);
  b.punct("::").punct("<").punct("<").append(s).ident("as");
  trait_path(b, l);
  b.punct(">").punct(">").punct("::").ident("Output").punct(">").punct(";");
}

// `__zarn_derive_require_output :: <` L `,` S `, _ > ( ( & raw const` B `) .
// cast_mut ( ) , | x | x ) ;` in the `match output` arms: B is the field as
// the transmute produced it, so `U` is the field's real type at L, whatever
// the type names (`Self`, a type macro), and the call compiles only when S's
// `Output` at L is a subtype of it. The spelled-out field type at L cannot
// serve for this: `Self` in it still means the `'static` form.
void require_output_call(quote::Builder& b, const syntax::Lifetime& l,
                         const syntax::Type& s, const tokens::Token& binding) {
  b.ident(kRequireOutput).punct("::").punct("<").lifetime(l).punct(",");
  b.append(s).punct(",").ident("_").punct(">");
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.punct("&").ident("raw").ident("const").token(binding);
    });
    b.punct(".").ident("cast_mut").group(Delimiter::Parenthesis,
                                         [](quote::Builder&) {});
    b.punct(",").punct("|").ident("x").punct("|").ident("x");
  });
  b.punct(";");
}

// `#[allow(dead_code)] fn __zarn_derive_require_output <` L `:` L `, T :
// zarn::Zarnable <` L `> , U , > ( _t : *mut &` L `U , _f : fn ( < T as
// zarn::Zarnable <` L `> >::Output ) -> U ) { }`
void require_output_helper(quote::Builder& b, const syntax::Lifetime& l) {
  b.punct("#").group(Delimiter::Bracket, [](quote::Builder& b) {
    b.ident("allow").group(Delimiter::Parenthesis,
                           [](quote::Builder& b) { b.ident("dead_code"); });
  });
  b.ident("fn").ident(kRequireOutput).punct("<").lifetime(l).punct(":");
  b.lifetime(l).punct(",").ident("T").punct(":");
  trait_path(b, l);
  b.punct(">").punct(",").ident("U").punct(",").punct(">");
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.ident("_t").punct(":").punct("*").ident("mut").punct("&").lifetime(l);
    b.ident("U").punct(",").ident("_f").punct(":").ident("fn");
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.punct("<").ident("T").ident("as");
      trait_path(b, l);
      b.punct(">").punct(">").punct("::").ident("Output");
    });
    b.punct("->").ident("U");
  });
  b.group(Delimiter::Brace, [](quote::Builder&) {});
}

// `#[allow(dead_code)] fn` helper `<` L `:` L `, T :` bound `, > ( _t :
// *const &` L `T ) { }`
template <class Bound>
void require_helper(quote::Builder& b, std::string_view helper,
                    const syntax::Lifetime& l, Bound&& bound) {
  b.punct("#").group(Delimiter::Bracket, [](quote::Builder& b) {
    b.ident("allow").group(Delimiter::Parenthesis,
                           [](quote::Builder& b) { b.ident("dead_code"); });
  });
  b.ident("fn").ident(helper).punct("<").lifetime(l).punct(":").lifetime(l);
  b.punct(",").ident("T").punct(":");
  bound(b);
  b.punct(",").punct(">");
  b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
    b.ident("_t").punct(":").punct("*").ident("const").punct("&").lifetime(l);
    b.ident("T");
  });
  b.group(Delimiter::Brace, [](quote::Builder&) {});
}

// `::core::mem::transmute :: <` from `,` to `> (` arg `)`
template <class From, class To>
void transmute(quote::Builder& b, From&& from, To&& to, std::string_view arg) {
  b.punct("::").ident("core").punct("::").ident("mem").punct("::");
  b.ident("transmute").punct("::").punct("<");
  from(b);
  b.punct(",");
  to(b);
  b.punct(">").group(Delimiter::Parenthesis,
                     [&](quote::Builder& b) { b.ident(arg); });
}

}  // namespace

bool emit_manual_impl(const Prepared& prepared,
                      std::vector<FieldParamUsage> field_usage,
                      TokenStream& out, std::string& panic_message) {
  const syntax::Lifetime& l = prepared.impl_lt;
  const std::string_view item_lt = prepared.item_lifetime;
  auto self_output = [&](quote::Builder& b) { emit_self_output(b, prepared); };

  // The walk over the fields: field predicates, then one arm per variant in
  // each of the two matches, each arm holding its variant's checks.
  TokenStream predicates;
  TokenStream trait_arms;
  TokenStream static_arms;
  quote::Builder pb(predicates);
  quote::Builder tb(trait_arms);
  quote::Builder sb(static_arms);
  auto usage = field_usage.cbegin();
  bool any_lifetime_field = false;
  // A builder's stream is touched directly only through its stream().
  for (const syntax::VariantInfo& variant : prepared.structure->variants()) {
    TokenStream& arms = tb.stream();
    const std::size_t pat_at = arms.size();
    variant.pat(arms);
    sb.stream().append(arms.tokens.data() + pat_at,
                       arms.tokens.data() + arms.size());
    tb.punct("=>");
    sb.punct("=>");
    std::size_t trait_checks = tb.stream().open_group(
        tokens::make_group(Delimiter::Brace));
    std::size_t static_checks = sb.stream().open_group(
        tokens::make_group(Delimiter::Brace));
    for (const syntax::BindingInfo& binding : variant.bindings()) {
      if (usage == field_usage.cend()) {
        panic_message =
            "the fields of an unchanged structure description should have "
            "stayed the same";
        return false;
      }
      const FieldParamUsage use = *usage++;
      if (!use.uses_lifetime) {
        // The field's type as written is its static field type.
        const syntax::Type& s = binding.ty();
        if (use.uses_type_params) {
          pb.append(s).punct(":").static_lifetime().punct(",");
        }
        require_call(sb, kRequireStatic, l, s, binding.binding());
        continue;
      }
      const syntax::Type s = replace_lifetime(item_lt, binding.ty(), static_lt());
      const syntax::Type o = replace_lifetime(item_lt, binding.ty(), l);
      if (use.uses_type_params) {
        pb.append(s).punct(":");
        trait_path(pb, l);
        pb.punct(",").ident("Output").punct("=").append(o).punct(">");
        pb.punct(",");
      }
      require_call(tb, kRequireZarnable, l, s, binding.binding());
      if (!use.uses_type_params) require_output_subtype(tb, l, s, o);
      require_output_call(sb, l, s, binding.binding());
      any_lifetime_field = true;
    }
    tb.stream().close_group(trait_checks);
    sb.stream().close_group(static_checks);
  }

  quote::Builder b(out);
  emit_impl_header(b, prepared);
  b.ident("for").token(prepared.input->ident).punct("<").static_lifetime();
  b.punct(",");
  emit_param_names(b, prepared);
  b.punct(">");
  emit_where_prefix(b, prepared);
  b.append_stream(pb.stream());
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    b.ident("type").ident("Output").punct("=").token(prepared.input->ident);
    b.punct("<").lifetime(l).punct(",");
    emit_param_names(b, prepared);
    b.punct(">").punct(";");

    emit_inline(b);
    b.ident("fn").ident("transform");
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.punct("&").lifetime(l).ident("self");
    });
    b.punct("->").punct("&").lifetime(l);
    self_output(b);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("if").ident("false").group(Delimiter::Brace, [&](quote::Builder&
                                                                   b) {
        require_helper(b, kRequireZarnable, l,
                       [&](quote::Builder& b) {
                         trait_path(b, l);
                         b.punct(">");
                       });
        b.ident("match").ident("self").group(
            Delimiter::Brace,
            [&](quote::Builder& b) { b.append_stream(tb.stream()); });
      });
      b.ident("let").ident("output").punct("=").ident("unsafe");
      b.group(Delimiter::Brace, [&](quote::Builder& b) {
        transmute(
            b, [&](quote::Builder& b) { b.punct("&").lifetime(l).ident("Self"); },
            [&](quote::Builder& b) {
              b.punct("&").lifetime(l);
              self_output(b);
            },
            "self");
      });
      b.punct(";");
      b.ident("if").ident("false").group(Delimiter::Brace, [&](quote::Builder&
                                                                   b) {
        require_helper(b, kRequireStatic, l,
                       [](quote::Builder& b) { b.static_lifetime(); });
        if (any_lifetime_field) require_output_helper(b, l);
        b.ident("match").ident("output").group(
            Delimiter::Brace,
            [&](quote::Builder& b) { b.append_stream(sb.stream()); });
      });
      b.ident("output");
    });

    emit_inline(b);
    b.ident("fn").ident("transform_owned");
    b.group(Delimiter::Parenthesis, [](quote::Builder& b) { b.ident("self"); });
    b.punct("->");
    self_output(b);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("unsafe").group(Delimiter::Brace, [&](quote::Builder& b) {
        transmute(
            b, [](quote::Builder& b) { b.ident("Self"); }, self_output, "self");
      });
    });

    emit_inline(b);
    b.ident("unsafe").ident("fn").ident("make");
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.ident("from").punct(":");
      self_output(b);
    });
    b.punct("->").ident("Self");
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
