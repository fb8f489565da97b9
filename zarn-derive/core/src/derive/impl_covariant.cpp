// The impl for a type with one lifetime parameter: converts between the
// `'static` form and the `Output` form, with a never-run block in `transform`
// that the compiler accepts only when the type is covariant in the lifetime.
#include "derive/generator.h"
#include "derive/shape_parts.h"

namespace zarn::derive {

using tokens::Delimiter;

void emit_covariant_impl(const Prepared& prepared, tokens::TokenStream& out) {
  quote::Builder b(out);
  const syntax::Lifetime& l = prepared.impl_lt;
  emit_impl_header(b, prepared);
  b.ident("for").token(prepared.input->ident).punct("<").static_lifetime();
  b.punct(",");
  emit_param_names(b, prepared);
  b.punct(">");
  emit_where_prefix(b, prepared);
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
    emit_self_output(b, prepared);
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.ident("if").ident("false").group(Delimiter::Brace, [&](quote::Builder&
                                                                   b) {
        b.ident("let").ident("_").punct(":").punct("*").ident("const");
        b.punct("&").lifetime(l);
        emit_self_output(b, prepared);
        b.punct("=").punct("&").ident("raw").ident("const").ident("self");
        b.punct(";");
      });
      b.ident("self");
    });

    emit_inline(b);
    b.ident("fn").ident("transform_owned");
    b.group(Delimiter::Parenthesis, [](quote::Builder& b) { b.ident("self"); });
    b.punct("->");
    emit_self_output(b, prepared);
    b.group(Delimiter::Brace, [](quote::Builder& b) { b.ident("self"); });

    emit_inline(b);
    b.ident("unsafe").ident("fn").ident("make");
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.ident("from").punct(":");
      emit_self_output(b, prepared);
    });
    b.punct("->").ident("Self");
    b.group(Delimiter::Brace, [&](quote::Builder& b) {
      b.punct("::").ident("core").punct("::").ident("mem").punct("::");
      b.ident("transmute").punct("::").punct("<");
      emit_self_output(b, prepared);
      b.punct(",").ident("Self").punct(">");
      b.group(Delimiter::Parenthesis,
              [](quote::Builder& b) { b.ident("from"); });
    });

    emit_transform_mut(b, prepared, TransformMutBody::Cast);
  });
}

}  // namespace zarn::derive
