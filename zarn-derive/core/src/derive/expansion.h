// What one derive gives back: the impl's tokens, compile-error tokens, or a
// panic for the host to raise.
#ifndef ZARN_DERIVE_EXPANSION_H_
#define ZARN_DERIVE_EXPANSION_H_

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

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_EXPANSION_H_
