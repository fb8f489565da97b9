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
  b.rust<"Self : Sized">();
  b.group(Delimiter::Brace, [&](quote::Builder& b) {
    b.rust<"type Output = Self ; #[inline] fn transform (& self) -> &">();
    emit_self_output(b, prepared);
    b.rust<"{self} #[inline] fn transform_owned (self) ->">();
    emit_self_output(b, prepared);
    b.rust<"{self} #[inline] unsafe fn make">();
    // `this` is the derive's own local: mixed-site.
    b.group(Delimiter::Parenthesis, [&](quote::Builder& b) {
      b.ident("this", tokens::kMixedSite).punct(":");
      emit_self_output(b, prepared);
    });
    b.rust<"-> Self">().group(Delimiter::Brace, [](quote::Builder& b) {
      b.ident("this", tokens::kMixedSite);
    });

    emit_transform_mut(b, prepared, TransformMutBody::Identity);
  });
}

}  // namespace zarn::derive
