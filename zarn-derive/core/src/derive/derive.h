// The derive's entry: the item's tokens in, one impl (or compile-error
// tokens, or a panic for the host to raise) out.
#ifndef ZARN_DERIVE_DERIVE_H_
#define ZARN_DERIVE_DERIVE_H_

#include "derive/expansion.h"
#include "tokens/token.h"

namespace zarn::derive {

// Texts that the expansion makes up are stored in `arena`, which must outlive
// the result's tokens.
Expansion zarnable_derive(const tokens::TokenStream& item,
                          tokens::Arena& arena);

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_DERIVE_H_
