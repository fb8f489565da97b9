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

namespace internal {
// What the calls below start a token from.
inline constexpr Token kMarkToken{};
inline constexpr Token kWordToken = [] {
  Token t;
  t.kind = tokens::Kind::Ident;
  return t;
}();
}  // namespace internal

// While a builder is alive, its stream is written only through it: it keeps
// room at the end of the stream (uninitialised tokens past the ones written)
// so that appending a token is a few stores rather than a call, and gives
// the room back when destroyed. stream() gives the room back too, so the
// stream is exact until the builder's next token. A token made in the room
// is copied whole from a constant one and then given its own fields.
class Builder {
 public:
  // Appends to `out`, which must outlive the builder.
  explicit Builder(TokenStream& out) : out_(out) {}
  ~Builder() { sync(); }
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
    if (next_ == end_) return ident_in_new_room(text, span);
    Token* t = next_++;
    *t = internal::kWordToken;
    t->raw = text.size() > 2 && text[0] == 'r' && text[1] == '#';
    t->span = span;
    t->text = text;
    return *this;
  }

  // A run of punctuation characters written together, such as "::", "->",
  // "=>" or "&": every character but the last is joint to the next, the last
  // is alone. Separate marks take separate calls. Each token's text views its
  // character in `marks`, which must outlive the stream (a string literal).
  Builder& punct(tokens::Str marks) {
    if (marks.size() * sizeof(Token) > room_bytes()) {
      return punct_in_new_room(marks);
    }
    const char* c = marks.data();
    const char* const end = c + marks.size();
    while (c != end) {
      Token* t = next_++;
      *t = internal::kMarkToken;
      t->text = tokens::Str(c, 1);
      if (++c != end) t->spacing = tokens::Spacing::Joint;
    }
    return *this;
  }

  // The tokens of `text`, a fixed run of Rust such as "-> Self" (see
  // quote/rust.h), every one with the call-site span. The compiler lexes the
  // text, so a run costs one copy of its tokens.
  template <RustText text>
  Builder& rust() {
    using Run = internal::RustRun<text>;
    static_assert(Run::size > 0, "a run of no tokens");
    if (sizeof(Run::run.tokens) > room_bytes()) make_room(Run::size);
    // A copy of a constant size: a few moves, no call.
    __builtin_memcpy(static_cast<void*>(next_), Run::run.tokens,
                     sizeof(Run::run.tokens));
    next_ += Run::size;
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
    if (next_ == end_) return token_in_new_room(token);
    *next_++ = token;
    return *this;
  }

  // A delimited group whose contents are whatever `fill(*this)` appends.
  template <class Fill>
  Builder& group(Delimiter delimiter, Fill&& fill) {
    const std::size_t at = open_group(delimiter);
    fill(*this);
    close_group(at);
    return *this;
  }

  // A syntax node's tokens as they were parsed (spans included).
  Builder& append(const syntax::Tree& tree, syntax::NodeId node) {
    return append(tree.token_begin(node), tree.token_end(node));
  }

  // Tokens [begin, end) of a stream, whole token trees, as they are. They
  // must not lie in this builder's stream, which may move as it grows.
  Builder& append(const Token* begin, const Token* end);

  // Tokens [first, last) of `tokens` with the substitutions applied (see
  // tokens::copy_substituted); not from this builder's stream either.
  Builder& append_substituted(const Token* tokens, std::uint32_t first,
                              std::uint32_t last,
                              const tokens::Substitution* subs, std::size_t n);

  // Another stream's token trees as they are.
  Builder& append_stream(const TokenStream& stream) {
    const Token* begin = stream.tokens.data();
    return append(begin, begin + stream.size());
  }

  // The stream, exactly the tokens written so far; it may be read or
  // appended to directly until the builder's next token.
  TokenStream& stream() {
    sync();
    return out_;
  }

  // Tokens in the stream so far, the ones written before the builder
  // included.
  std::size_t size() const {
    return next_ ? static_cast<std::size_t>(next_ - out_.tokens.data())
                 : out_.size();
  }

  // Gives the tokens from index `from` on that carry the call-site span
  // (group delimiters included) the derive's own resolution located at
  // `span` (tokens::located_at), so that an error in what they form points
  // at `span` while they keep the derive's hygiene and edition. Tokens with
  // their own spans keep them.
  Builder& place_since(std::size_t from, tokens::Span span);

 private:
  // The slot for the next token, uninitialised. Inlined at every level that
  // builds are made at (-Og included).
  [[gnu::always_inline]] Token* slot() {
    if (next_ == end_) make_room();
    return next_++;
  }
  // The room left, in bytes: a difference in tokens would divide by the
  // token's size on every call.
  std::size_t room_bytes() const {
    return static_cast<std::size_t>(reinterpret_cast<const char*>(end_) -
                                    reinterpret_cast<const char*>(next_));
  }
  // ident(), punct() and token() once the room has run out: they make room
  // and call again. The calls that run once per token the derive emits test
  // for the end of the room first and leave the rest to these, out of line,
  // so that they need no registers saved (at -Og they stay calls).
  Builder& ident_in_new_room(tokens::Str text, tokens::Span span);
  Builder& punct_in_new_room(tokens::Str marks);
  Builder& token_in_new_room(const Token& token);
  // Writes a group header and returns its index, for close_group.
  std::size_t open_group(Delimiter delimiter);
  // Closes the group whose header is at `at`.
  void close_group(std::size_t at);
  // Adds room for at least `n` tokens at the end of the stream; next_ and
  // end_ then span it. The room is uninitialised: every call above writes
  // whole tokens.
  void make_room(std::size_t n = 1);
  // Gives the room back: the stream ends at the last token written.
  void sync() {
    if (next_) out_.tokens.resize(size());
    next_ = end_ = nullptr;
  }

  TokenStream& out_;
  Token* next_ = nullptr;  // The next free slot in out_, or null.
  Token* end_ = nullptr;   // The end of the room.
};

}  // namespace zarn::quote

#endif  // ZARN_QUOTE_BUILDER_H_
