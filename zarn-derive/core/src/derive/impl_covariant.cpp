// The impl for a type with one lifetime parameter: converts between the
// `'static` form and the `Output` form, with a never-run block in `transform`
// that the compiler accepts only when the type is covariant in the lifetime.
//
// A type that is not covariant fails where `transform` and `transform_owned`
// return `self` ("returning this value requires that `'zarn` must outlive
// `'static`"), with a label ("lifetime `'zarn` defined here") where the impl
// lifetime is declared. Those tokens carry input spans, so that the error
// lands on the item's name and the label on the item's own lifetime
// parameter rather than both on the derive attribute. Every `self` of those
// two methods, parameter included, carries the name's span: `self` resolves
// hygienically, and a use whose span came from another macro context than
// its parameter's would not find it. Lifetimes resolve by name alone, so the
// declaration may carry other spans than its uses. Only spans differ from an
// expansion at the call site; kinds, texts, spacing and delimiters do not.
#include "derive/generator.h"
#include "derive/shape_parts.h"

namespace zarn::derive {

using tokens::Delimiter;

void emit_covariant_impl(const Prepared& prepared, tokens::TokenStream& out) {
  quote::Builder b(out);
  const quote::Lifetime& l = prepared.impl_lt;
  const tokens::Token& name = prepared.tree->token(prepared.input.ident);
  // Where the covariance error is reported.
  const tokens::Span at = name.span;
  emit_impl_header(b, prepared, prepared.item_lifetime_node);
  b.ident("for");
  emit_item_type(b, prepared, nullptr);
  emit_where_prefix(b, prepared);
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    b.rust<"type Output =">();
    emit_item_type(b, prepared, &l);
    b.rust<"; #[inline] fn transform">();
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.punct("&").lifetime(l).ident("self", at);
    });
    b.rust<"-> &">().lifetime(l);
    emit_self_output(b, prepared);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.rust<"if false">().group(Delimiter::Brace, [&](quote::Builder& b) {
        b.rust<"let _ : * const &">().lifetime(l);
        emit_self_output(b, prepared);
        b.rust<"= & raw const">().ident("self", at).punct(";");
      });
      b.ident("self", at);
    });

    b.rust<"#[inline] fn transform_owned">();
    b.group(Delimiter::Parenthesis,
            [&](quote::Builder& b) { b.ident("self", at); });
    b.punct("->");
    emit_self_output(b, prepared);
    b.group(Delimiter::Brace, [&](quote::Builder& b) { b.ident("self", at); });

    // `from` is the derive's own local: mixed-site.
    b.rust<"#[inline] unsafe fn make">();
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.ident("from", tokens::kMixedSite).punct(":");
      emit_self_output(b, prepared);
    });
    b.rust<"-> Self">();
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.rust<":: core :: mem :: transmute :: <">();
      emit_self_output(b, prepared);
      b.rust<", Self >">().group(Delimiter::Parenthesis, [](quote::Builder& b) {
        b.ident("from", tokens::kMixedSite);
      });
    });

    emit_transform_mut(b, prepared, TransformMutBody::Cast);
  });
}

}  // namespace zarn::derive
