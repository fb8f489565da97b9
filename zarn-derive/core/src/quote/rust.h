// Fixed runs of Rust tokens, lexed by the compiler that builds the core:
// Builder::rust<"-> Self">() appends the tokens of its text, which the
// compiler turned into a constant array of call-site tokens, so that a run
// costs one copy at run time and reads in the shape code as the Rust it is.
//
// The text knows words (`fn`, `Self`, `r#` is not supported), the host's
// punctuation and the three delimiters. Punctuation written together is
// joint, as in `->` or `::`, the last mark of a run alone; a space, a word or
// a delimiter after a mark leaves it alone. An apostrophe before a word is
// joint to it (`'static`), as a lifetime's is. Anything else, or unbalanced
// delimiters, stops the build of the core.
#ifndef ZARN_QUOTE_RUST_H_
#define ZARN_QUOTE_RUST_H_

#include <cstddef>

#include "tokens/token.h"

namespace zarn::quote {

// The text of a run, as a template argument.
template <std::size_t N>
struct RustText {
  char text[N];
  consteval RustText(const char (&s)[N]) {  // NOLINT: takes a literal.
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

namespace internal {

// Called only where a run's text is not well formed: not a constant
// expression, so the build stops there.
inline void bad_rust_text() {}

consteval bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}
consteval bool is_mark(char c) { return tokens::is_host_punct(c); }
consteval tokens::Delimiter opener(char c) {
  return c == '('   ? tokens::Delimiter::Parenthesis
         : c == '[' ? tokens::Delimiter::Bracket
         : c == '{' ? tokens::Delimiter::Brace
                    : tokens::Delimiter::None;
}
consteval tokens::Delimiter closer(char c) {
  return c == ')'   ? tokens::Delimiter::Parenthesis
         : c == ']' ? tokens::Delimiter::Bracket
         : c == '}' ? tokens::Delimiter::Brace
                    : tokens::Delimiter::None;
}

// Lexes `s` into `out` when given, and returns the number of tokens.
consteval std::size_t lex_rust(const char* s, tokens::Token* out) {
  constexpr std::size_t kMaxDepth = 8;
  std::size_t open[kMaxDepth] = {};
  std::size_t depth = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; s[i] != '\0';) {
    const char c = s[i];
    tokens::Token t;
    if (c == ' ') {
      ++i;
      continue;
    }
    if (is_word_char(c)) {
      std::size_t end = i;
      while (is_word_char(s[end])) ++end;
      t.kind = tokens::Kind::Ident;
      t.text = tokens::Str(s + i, end - i);
      i = end;
    } else if (is_mark(c)) {
      t.text = tokens::Str(s + i, 1);
      const char next = s[i + 1];
      if (c == '\'' ? is_word_char(next) : next != '\'' && is_mark(next)) {
        t.spacing = tokens::Spacing::Joint;
      }
      ++i;
    } else if (opener(c) != tokens::Delimiter::None) {
      if (depth == kMaxDepth) bad_rust_text();
      t.kind = tokens::Kind::Group;
      t.delimiter = opener(c);
      open[depth++] = n;
      ++i;
    } else if (closer(c) != tokens::Delimiter::None) {
      if (depth == 0) bad_rust_text();
      const std::size_t at = open[--depth];
      if (out) {
        if (out[at].delimiter != closer(c)) bad_rust_text();
        out[at].extent = static_cast<std::uint32_t>(n - at - 1);
      }
      ++i;
      continue;
    } else {
      bad_rust_text();
    }
    if (out) out[n] = t;
    ++n;
  }
  if (depth != 0) bad_rust_text();
  return n;
}

template <std::size_t N>
struct RustTokens {
  tokens::Token tokens[N];
};

template <std::size_t N>
consteval RustTokens<N> lex_rust_tokens(const char* s) {
  RustTokens<N> run{};
  lex_rust(s, run.tokens);
  return run;
}

// The tokens of one text, made once for the whole program.
template <RustText T>
struct RustRun {
  static constexpr std::size_t size = lex_rust(T.text, nullptr);
  static constexpr RustTokens<size> run = lex_rust_tokens<size>(T.text);
};

}  // namespace internal
}  // namespace zarn::quote

#endif  // ZARN_QUOTE_RUST_H_
