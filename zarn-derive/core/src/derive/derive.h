// The derive's entry: the item's tokens in, one impl (or compile-error
// tokens, or a panic for the host to raise) out.
#ifndef ZARN_DERIVE_DERIVE_H_
#define ZARN_DERIVE_DERIVE_H_

#include "tokens/text.h"
#include "tokens/token.h"

namespace zarn::derive {

struct Expansion {
  // The impl, or compile-error tokens; empty when panicked.
  tokens::TokenStream tokens;
  bool panicked = false;
  // What the host shows for a failed expansion when panicked.
  tokens::Text panic_message;
};

// Texts that the expansion makes up are stored in `arena`, which must outlive
// the result's tokens.
Expansion zarnable_derive(const tokens::TokenStream& item,
                          tokens::Arena& arena);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_DERIVE_H_
