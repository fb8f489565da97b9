// The impl for a type without a lifetime parameter: `Output` is `Self` and
// every function is an identity.
#include "derive/generator.h"
#include "derive/shape_parts.h"

namespace zarn::derive {

using tokens::Delimiter;

void emit_lifetime_free_impl(const Prepared& prepared,
                             tokens::TokenStream& out) {
  quote::Builder b(out);
  const tokens::Token& name = prepared.tree->token(prepared.input.ident);
  emit_impl_header(b, prepared);
  b.ident("for").token(name).punct("<");
  emit_param_names(b, prepared);
  b.punct(">");
  emit_where_prefix(b, prepared);
  b.ident("Self").punct(":").ident("Sized");
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    b.ident("type").ident("Output").punct("=").ident("Self").punct(";");

    emit_inline(b);
    b.ident("fn").ident("transform");
    b.group(Delimiter::Parenthesis,
            [](quote::Builder& b) { b.punct("&").ident("self"); });
    b.punct("->").punct("&");
    emit_self_output(b, prepared);
    b.group(Delimiter::Brace, [](quote::Builder& b) { b.ident("self"); });

    emit_inline(b);
    b.ident("fn").ident("transform_owned");
    b.group(Delimiter::Parenthesis, [](quote::Builder& b) { b.ident("self"); });
    b.punct("->");
    emit_self_output(b, prepared);
    b.group(Delimiter::Brace, [](quote::Builder& b) { b.ident("self"); });

    emit_inline(b);
    b.ident("unsafe").ident("fn").ident("make");
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.ident("this").punct(":");
      emit_self_output(b, prepared);
    });
    b.punct("->").ident("Self");
    b.group(Delimiter::Brace, [](quote::Builder& b) { b.ident("this"); });

    emit_transform_mut(b, prepared, TransformMutBody::Identity);
  });
}

}  // namespace zarn::derive
