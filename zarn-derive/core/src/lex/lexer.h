// Rust source text to the token model, so the core can be driven without the
// compiler (zarn-expand, tests, benchmarks). Tokens come out as the compiler's
// procedural-macro interface hands them over: comments dropped, doc comments
// as `#[doc = "..."]` attributes, punctuation one character at a time.
#ifndef ZARN_LEX_LEXER_H_
#define ZARN_LEX_LEXER_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "tokens/error.h"
#include "tokens/token.h"

namespace zarn::lex {

struct Position {
  std::uint32_t line = 0;    // 1-based; 0 for the call site.
  std::uint32_t column = 0;  // 1-based, counted in characters, as rustc does.
  bool operator==(const Position&) const = default;
};

// Where each span handle that the lexer made starts in the source.
struct SourceMap {
  tokens::Buffer<Position> starts;  // Handle h >= 1 starts at starts[h - 1].
  // {0, 0} for the call site and for handles this map did not make.
  Position at(tokens::Span span) const;
};

struct LexResult {
  tokens::TokenStream tokens;  // Empty when lexing failed.
  SourceMap spans;
  tokens::Error error;  // At most one message; its span is in `spans`.
  bool ok() const { return error.empty(); }
};

// Lexes a whole source file (a leading byte order mark is skipped; a shebang
// line is not recognised).
//
// Spans: every token gets its own handle, in source order. A group's `span`
// and `span_open` are two handles at the opening delimiter, `span_close` one
// at the closing delimiter. The tokens made from one doc comment share one
// handle at the comment's start, as in the compiler.
//
// Spacing: a punctuation character is Joint exactly when the next token is
// punctuation that follows it with nothing (blank or comment) in between. The
// apostrophe of a lifetime is always Joint and does not count as punctuation
// for the token before it, so in `&'a` the `&` is Alone.
//
// Texts: identifiers and literals view `source`, which the caller keeps alive;
// doc literals live in `arena`. Errors (unterminated literal or comment,
// unknown character, bad escape, unbalanced delimiter, invalid UTF-8) stop
// lexing; the error's span is where the offending construct starts.
LexResult lex(std::string_view source, tokens::Arena& arena);

// "file:line:column" for a span of `map`, just "file" for the call site.
std::string location(std::string_view file, const SourceMap& map,
                     tokens::Span span);

}  // namespace zarn::lex

#endif  // ZARN_LEX_LEXER_H_
