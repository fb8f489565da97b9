// Entry of the derive: parse the item, then generate.
#include "derive/derive.h"

#include "derive/generator.h"
#include "syntax/syntax.h"

namespace zarn::derive {

Expansion zarnable_derive(const tokens::TokenStream& item, tokens::Arena& arena) {
  syntax::Parsed<syntax::DeriveInput> input = syntax::parse_derive_input(item);
  if (!input.ok()) {
    Expansion out;
    input.error.to_compile_error(out.tokens, arena);
    return out;
  }
  return zarnable_derive_impl(*input.value, arena);
}

}  // namespace zarn::derive
