// The syntax facility's entry points: parse a whole token stream as one
// derive input, where predicate, type or identifier. Each fills a Tree over
// the stream's tokens (root at node 0), or reports the first parse error.
#ifndef ZARN_SYNTAX_PARSE_H_
#define ZARN_SYNTAX_PARSE_H_

#include "syntax/tree.h"
#include "tokens/error.h"

namespace zarn::syntax {

// Each returns true with `tree` filled, or false with `error` set (the tree
// is then unusable). The stream must outlive the tree, unchanged.

// The whole stream as one struct, enum or union (a DeriveInput node).
bool parse_derive_input(const TokenStream& item, Tree& tree,
                        tokens::Error& error);
// The whole stream as one where predicate (`T: 'static`, `for<'a> F: Fn(&'a
// u8)`, `'a: 'b`).
bool parse_where_predicate(const TokenStream& tokens, Tree& tree,
                           tokens::Error& error);
// The whole stream as one type.
bool parse_type_tokens(const TokenStream& tokens, Tree& tree,
                       tokens::Error& error);
// The tokens under the cursor as exactly one identifier (raw allowed): a
// pointer to it, or null.
const Token* parse_single_ident(tokens::Cursor args);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_PARSE_H_
