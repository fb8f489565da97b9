// The token builder the impl shapes are written with: each call appends one
// piece of Rust (a word, a run of punctuation, a lifetime, a delimited group,
// a syntax node's or a stream's tokens) so that shape code reads close to
// the Rust it produces. Every token it makes itself carries the call-site span,
// unless a call is given an input span to report the token's errors at.
#ifndef ZARN_QUOTE_BUILDER_H_
#define ZARN_QUOTE_BUILDER_H_

#include <cstddef>
#include <cstdint>

#include "quote/rust.h"
#include "syntax/tree.h"
#include "tokens/str.h"
#include "tokens/token.h"

namespace zarn::quote {

using tokens::Delimiter;
using tokens::Token;
using tokens::TokenStream;

// A lifetime's two tokens: an apostrophe joint to an identifier.
struct Lifetime {
  Token apostrophe;
  Token ident;
  bool operator==(const Lifetime&) const = default;
};

// Appends to a stream that it does not own; the stream may be read, or
// appended to directly, between the builder's calls.
class Builder {
 public:
  // Appends to `out`, which must outlive the builder.
  explicit Builder(TokenStream& out) : out_(out) {}
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // One identifier or keyword. `text` must outlive the stream: a string
  // literal, input text or text stored in the call's arena. A text starting
  // with `r#` becomes a raw identifier.
  Builder& ident(tokens::Str text) { return ident(text, tokens::kCallSite); }

  // The same with `span` in place of the call site. The span decides how the
  // word resolves as well as where the compiler reports it: a name that must
  // resolve to another generated token (`self` to its parameter) must carry
  // the same span at both ends.
  Builder& ident(tokens::Str text, tokens::Span span) {
    out_.push(tokens::make_ident(text, span));
    return *this;
  }

  // A run of punctuation characters written together, such as "::", "->",
  // "=>" or "&": every character but the last is joint to the next, the last
  // is alone. Separate marks take separate calls. Each token's text views its
  // character in `marks`, which must outlive the stream (a string literal).
  Builder& punct(tokens::Str marks);

  // The tokens of `text`, a fixed run of Rust such as "-> Self" (see
  // quote/rust.h), every one with the call-site span. The compiler lexes the
  // text, so a run costs one copy of its tokens.
  template <RustText text>
  Builder& rust() {
    using Run = internal::RustRun<text>;
    static_assert(Run::size > 0, "a run of no tokens");
    out_.append(Run::run.tokens, Run::run.tokens + Run::size);
    return *this;
  }

  // `'name`: the lifetime's own tokens (an apostrophe joint to the name).
  Builder& lifetime(const Lifetime& lt) {
    return token(lt.apostrophe).token(lt.ident);
  }

  // `lt`'s text with the spans of `at`'s apostrophe and name: the lifetime
  // `lt`, reported where `at` was written.
  Builder& lifetime(const Lifetime& lt, const Lifetime& at);

  // `'static`, with the call-site span.
  Builder& static_lifetime() { return rust<"'static">(); }

  // A token taken as it stands, with its own span.
  Builder& token(const Token& token) {
    out_.push(token);
    return *this;
  }

  // A delimited group whose contents are whatever `fill(*this)` appends.
  template <class Fill>
  Builder& group(Delimiter delimiter, Fill&& fill) {
    const std::size_t at = out_.open_group(tokens::make_group(delimiter));
    fill(*this);
    out_.close_group(at);
    return *this;
  }

  // A syntax node's tokens as they were parsed (spans included).
  Builder& append(const syntax::Tree& tree, syntax::NodeId node) {
    return append(tree.token_begin(node), tree.token_end(node));
  }

  // Tokens [begin, end) of a stream, whole token trees, as they are. They
  // must not lie in this builder's stream, which may move as it grows.
  Builder& append(const Token* begin, const Token* end) {
    out_.append(begin, end);
    return *this;
  }

  // Tokens [first, last) of `tokens` with the substitutions applied (see
  // tokens::copy_substituted); not from this builder's stream either.
  Builder& append_substituted(const Token* tokens, std::uint32_t first,
                              std::uint32_t last,
                              const tokens::Substitution* subs, std::size_t n);

  // Another stream's token trees as they are.
  Builder& append_stream(const TokenStream& stream) {
    out_.append(stream);
    return *this;
  }

  // The stream, the tokens written so far.
  TokenStream& stream() { return out_; }

  // Tokens in the stream so far, the ones written before the builder
  // included.
  std::size_t size() const { return out_.size(); }

  // Gives the tokens from index `from` on that carry the call-site span
  // (group delimiters included) the derive's own resolution located at
  // `span` (tokens::located_at), so that an error in what they form points
  // at `span` while they keep the derive's hygiene and edition. Tokens with
  // their own spans keep them.
  Builder& place_since(std::size_t from, tokens::Span span);

 private:
  TokenStream& out_;
};

}  // namespace zarn::quote

#endif  // ZARN_QUOTE_BUILDER_H_
