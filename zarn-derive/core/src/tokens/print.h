// Token streams as text: Rust source that lexes back to the same tokens, and a
// one-line-per-token dump for golden tests and debugging.
#ifndef ZARN_TOKENS_PRINT_H_
#define ZARN_TOKENS_PRINT_H_

#include <string>

#include "tokens/token.h"

namespace zarn::tokens {

// Rust source for `stream`: one blank between token trees except after a
// Joint punctuation character or a lifetime's apostrophe, brackets and
// parentheses hugging their contents, braces with a blank inside (`{ x }`,
// empty `{}`), invisible groups as their contents only. Lexing the text gives
// back the same kinds, texts, spacing and delimiters, invisible groups aside;
// a Joint `/` before `/` or `*` is printed with a blank so as not to open a
// comment, and becomes Alone. Doc attributes print as `#[doc = "..."]`.
std::string to_source(const TokenStream& stream);

// One line per token, indented two blanks per enclosing group:
//   Ident <text>[ raw] @<span>
//   Punct <char> joint|alone @<span>
//   Literal <text> @<span>
//   Group () | [] | {} | none @<span> open @<span_open> close @<span_close>
// A group's contents follow its line, one level deeper; past 32 levels the
// indentation stays and the line starts with "(depth N) ". Control characters
// inside texts are shown as their Unicode control pictures (U+2400 + code,
// U+2421 for DEL) so that every token stays on one line. This format is
// relied upon by golden files: change it only together with them.
std::string debug_dump(const TokenStream& stream);

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_PRINT_H_
