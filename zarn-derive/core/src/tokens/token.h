// The token model shared by every stage of the core: spans as opaque handles,
// token trees in one flat preorder array (a group token is followed by its
// contents and knows how many tokens they take), a cheap cursor over them, and
// the arena that owns text the core makes up itself.
#ifndef ZARN_TOKENS_TOKEN_H_
#define ZARN_TOKENS_TOKEN_H_

#include <cstddef>
#include <cstdint>

#include "tokens/buffer.h"
#include "tokens/str.h"

namespace zarn::tokens {

// A span is a handle that only the producer of the tokens can interpret: the
// shim maps it back to the host's span, the lexer to a line and column. The
// core never looks inside the index. 0 is the call site of the derive.
//
// The two high bits say how an output token resolves (see abi.h): as the
// input token whose index the rest holds (0), by the derive's own call-site
// resolution but located at that token (kLocated), or with mixed-site
// hygiene located there (kMixed; with index 0 plainly mixed-site). A token
// that only carries a position for an error takes a located span: the user's
// span would also give it the user's hygiene and edition, and lints would
// take it for the user's code.
using Span = std::uint32_t;
inline constexpr Span kCallSite = 0;
inline constexpr Span kSpanIndex = (Span{1} << 30) - 1;
inline constexpr Span kLocated = Span{1} << 30;
inline constexpr Span kMixed = Span{2} << 30;
inline constexpr Span kMixedSite = kMixed;

// The input token a span stands at (0 for the call site).
inline Span span_index(Span span) { return span & kSpanIndex; }
// The derive's own call-site resolution, located at `at`.
inline Span located_at(Span at) {
  return span_index(at) == 0 ? kCallSite : span_index(at) | kLocated;
}
// Mixed-site hygiene, located at `at`.
inline Span mixed_site_at(Span at) { return span_index(at) | kMixed; }

enum class Kind : std::uint8_t { Ident, Punct, Literal, Group };
enum class Spacing : std::uint8_t { Alone, Joint };
enum class Delimiter : std::uint8_t { Parenthesis, Brace, Bracket, None };

// One token tree header. Text views point into storage that outlives every
// stream holding the token: the input buffer of the call, static storage for
// fixed tokens, or the call's Arena.
struct Token {
  Kind kind = Kind::Punct;
  Spacing spacing = Spacing::Alone;       // Punct only.
  Delimiter delimiter = Delimiter::None;  // Group only.
  bool raw = false;                       // Ident only: written `r#...`.
  Span span = kCallSite;                  // Group: the whole group.
  Span span_open = kCallSite;             // Group only.
  Span span_close = kCallSite;            // Group only.
  std::uint32_t extent = 0;  // Group only: tokens inside, at every depth.
  // Ident: as written, `r#` included. Punct: the one character. Literal: the
  // exact source text. Group: empty.
  tokens::Str text;

  // The identifier without a leading `r#`.
  tokens::Str plain() const {
    return raw && text.size() > 2 ? text.substr(2) : text;
  }
  char ch() const { return text.empty() ? '\0' : text[0]; }

  bool is_ident() const { return kind == Kind::Ident; }
  bool is_punct(char c) const { return kind == Kind::Punct && ch() == c; }
  bool is_group(Delimiter d) const {
    return kind == Kind::Group && delimiter == d;
  }
  // A keyword or a fixed word: a non-raw identifier with exactly this text.
  bool is_word(tokens::Str word) const {
    return kind == Kind::Ident && !raw && text == word;
  }

  bool operator==(const Token&) const = default;
};

// The constructors are inline: the decoder and the token builder make one
// token per call, and a call per token costs more than the work.
inline Token make_ident(tokens::Str text, Span span = kCallSite) {
  Token t;
  t.kind = Kind::Ident;
  t.span = span;
  t.text = text;
  t.raw = text.size() > 2 && text[0] == 'r' && text[1] == '#';
  return t;
}

// The punctuation characters the host accepts in a Punct, the one list of
// them: the wire checks both directions against it, the lexer and the fixed
// runs of quote/rust.h make Puncts only of these.
inline constexpr char kHostPunctuation[] = "=<>!~+-*/%^&|@.,;:#$?'";

struct HostPunctTable {
  bool accepts[128] = {};
  constexpr HostPunctTable() {
    for (const char* c = kHostPunctuation; *c != '\0'; ++c) {
      accepts[static_cast<unsigned char>(*c)] = true;
    }
  }
};
inline constexpr HostPunctTable kHostPunctTable;

// Whether `c` is in kHostPunctuation.
constexpr bool is_host_punct(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 128 && kHostPunctTable.accepts[u];
}

// One static character per printable ASCII mark, so a Punct's text can view
// it without an arena.
inline constexpr char kAsciiMarks[] =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~";

// A character outside printable ASCII gets an empty text.
inline Token make_punct(char c, Spacing spacing, Span span = kCallSite) {
  Token t;
  t.kind = Kind::Punct;
  t.spacing = spacing;
  t.span = span;
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 0x20 && u < 0x7f) t.text = tokens::Str(&kAsciiMarks[u - 0x20], 1);
  return t;
}

inline Token make_literal(tokens::Str text, Span span = kCallSite) {
  Token t;
  t.kind = Kind::Literal;
  t.span = span;
  t.text = text;
  return t;
}

// A group header with every span set to `span`; its extent is set when the
// group is closed in a stream.
inline Token make_group(Delimiter delimiter, Span span = kCallSite) {
  Token t;
  t.kind = Kind::Group;
  t.delimiter = delimiter;
  t.span = t.span_open = t.span_close = span;
  return t;
}

// Token trees in preorder. The tokens of a group's contents follow its header
// directly; header.extent counts them, so the next sibling of the group at i
// is at i + 1 + extent.
class TokenStream {
 public:
  Buffer<Token> tokens;

  bool empty() const { return tokens.empty(); }
  std::size_t size() const { return tokens.size(); }
  void reserve(std::size_t n) { tokens.reserve(n); }

  void push(const Token& token) { tokens.push_back(token); }
  // Appends another stream's token trees as they are.
  void append(const TokenStream& other);
  void append(const Token* begin, const Token* end);

  // Opens a group (its header is `header`, extent ignored) and returns the
  // index to give close_group once its contents have been pushed.
  std::size_t open_group(const Token& header);
  void close_group(std::size_t index);

  bool operator==(const TokenStream&) const = default;
};

// A run of whole token trees [first, last) of a token buffer that a copy
// writes as the `count` tokens at `with` instead (none: the run is left out).
// The replacement must be whole token trees too.
struct Substitution {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  const Token* with = nullptr;
  std::uint32_t count = 0;
};

// The number of tokens copy_substituted writes for the same arguments.
std::size_t substituted_size(std::uint32_t first, std::uint32_t last,
                             const Substitution* subs, std::size_t n);

// Writes tokens [first, last) of `tokens` to `out` with the `n` substitutions
// applied, and returns the end of what it wrote. The substitutions are
// sorted, do not overlap and lie inside [first, last); the range is whole
// token trees. A group that holds a substitution keeps its header, with the
// extent it has once its contents are substituted; every other token is
// copied as it is, spans included.
Token* copy_substituted(const Token* tokens, std::uint32_t first,
                        std::uint32_t last, const Substitution* subs,
                        std::size_t n, Token* out);

// A read position over a run of sibling token trees, with the span to blame
// when the run ends too early (the closing delimiter of the enclosing group,
// or the call site at top level). Copying a cursor is free.
class Cursor {
 public:
  Cursor() = default;
  Cursor(const Token* begin, const Token* end, Span end_span)
      : pos_(begin), end_(end), end_span_(end_span) {}
  explicit Cursor(const TokenStream& stream, Span end_span = kCallSite)
      : Cursor(stream.tokens.data(), stream.tokens.data() + stream.size(),
               end_span) {}

  bool at_end() const { return pos_ == end_; }
  // The token tree n siblings ahead, or nullptr past the end.
  const Token* peek(std::size_t n = 0) const {
    const Token* p = pos_;
    for (; p != end_ && n > 0; --n) {
      p += 1 + (p->kind == Kind::Group ? p->extent : 0);
    }
    return p != end_ ? p : nullptr;
  }
  // Moves past one token tree (a group with all its contents).
  void advance() {
    if (pos_ != end_)
      pos_ += 1 + (pos_->kind == Kind::Group ? pos_->extent : 0);
  }
  // A cursor over the contents of the group at the current position, which
  // must be a group.
  Cursor enter() const {
    return Cursor(pos_ + 1, pos_ + 1 + pos_->extent, pos_->span_close);
  }
  const Token* position() const { return pos_; }
  const Token* end() const { return end_; }
  Span end_span() const { return end_span_; }
  // The span of the current token, or the end span at the end.
  Span span() const { return pos_ != end_ ? pos_->span : end_span_; }

 private:
  const Token* pos_ = nullptr;
  const Token* end_ = nullptr;
  Span end_span_ = kCallSite;
};

// Owns text that the core creates during one call (generated names, doc
// literals made by the lexer). Strings live until the arena is destroyed.
// The blocks form a list through their first bytes, so the arena needs no
// container.
class Arena {
 public:
  Arena() = default;
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  tokens::Str store(tokens::Str text);
  // Room for n characters that the caller fills before reading the view.
  char* allocate(std::size_t n);

 private:
  char* blocks_ = nullptr;  // The newest block; each starts with the previous.
  char* cur_ = nullptr;
  std::size_t left_ = 0;
};

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_TOKEN_H_
