// Entry of the derive (placeholder until the generator lands).
#include "derive/derive.h"

#include "tokens/error.h"

namespace zarn::derive {

Expansion zarnable_derive(const tokens::TokenStream& item, tokens::Arena& arena) {
  Expansion out;
  tokens::Span span = item.empty() ? tokens::kCallSite : item.tokens[0].span;
  tokens::Error(span, "derive(Zarnable) is not implemented yet")
      .to_compile_error(out.tokens, arena);
  return out;
}

}  // namespace zarn::derive
