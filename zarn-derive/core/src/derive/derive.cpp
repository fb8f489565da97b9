// Entry of the derive: parse the item, then generate.
#include "derive/derive.h"

#include "derive/generator.h"
#include "syntax/parse.h"

namespace zarn::derive {

Expansion zarnable_derive(const tokens::TokenStream& item,
                          tokens::Arena& arena) {
  syntax::Tree tree;
  tokens::Error error;
  if (!syntax::parse_derive_input(item, tree, error)) {
    Expansion out;
    error.to_compile_error(out.tokens, arena);
    return out;
  }
  return zarnable_derive_impl(tree, arena);
}

}  // namespace zarn::derive
