// A set of identifiers keyed by their plain text (no `r#`, exact and
// case-sensitive; spans play no part). The caller keeps the text alive.
#ifndef ZARN_DERIVE_IDENT_SET_H_
#define ZARN_DERIVE_IDENT_SET_H_

#include "tokens/set.h"
#include "tokens/str.h"

namespace zarn::syntax {

using IdentSet = tokens::Set<tokens::Str>;

}  // namespace zarn::syntax

#endif  // ZARN_DERIVE_IDENT_SET_H_
