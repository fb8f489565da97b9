// The parser's reading state and its error reporting.
#include "syntax/parser.h"

#include <cstdint>
#include <initializer_list>

namespace zarn::syntax {

namespace {
// Joins message pieces.
tokens::Text concat(std::initializer_list<tokens::Str> pieces) {
  std::size_t size = 0;
  for (tokens::Str piece : pieces) size += piece.size();
  tokens::Text out;
  out.reserve(size);
  for (tokens::Str piece : pieces) out.append(piece);
  return out;
}
}  // namespace

// What bump() and the expect functions return when there is no token to
// take.
const Token kEmptyToken{};

const Token* Parser::peek(std::size_t n) const {
  const Token* t = pos_;
  for (; t != end_ && n > 0; --n) {
    t += 1 + (t->kind == tokens::Kind::Group ? t->extent : 0);
  }
  return t != end_ ? t : nullptr;
}

bool Parser::peek_punct(char c, std::size_t n) const {
  const Token* t = peek(n);
  return t && t->is_punct(c);
}

bool Parser::peek_group(Delimiter d, std::size_t n) const {
  const Token* t = peek(n);
  return t && t->is_group(d);
}

bool Parser::peek_word(tokens::Str word, std::size_t n) const {
  // Token::is_word, with the characters compared here: the words are short,
  // and a library comparison is several calls at -Og.
  const Token* t = n == 0 ? peek() : peek(n);
  if (!t || t->kind != tokens::Kind::Ident || t->raw ||
      t->text.size() != word.size()) {
    return false;
  }
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (t->text[i] != word[i]) return false;
  }
  return true;
}

bool Parser::peek_puncts(tokens::Str chars, std::size_t n) const {
  // Punctuation is never a group, so the run's tokens are adjacent. Most
  // runs asked about are not there, which the first token tells.
  const Token* t = n == 0 ? pos_ : peek(n);
  if (!t) return false;
  for (std::size_t i = 0; i < chars.size(); ++i, ++t) {
    if (t == end_ || !t->is_punct(chars[i])) return false;
    if (i + 1 < chars.size() && t->spacing != tokens::Spacing::Joint) {
      return false;
    }
  }
  return true;
}

bool Parser::peek_ident(std::size_t n) const {
  const Token* t = n == 0 ? peek() : peek(n);
  return t && t->is_ident() && (t->raw || !is_keyword(t->text));
}

bool Parser::peek_lifetime(std::size_t n) const {
  const Token* t = n == 0 ? peek() : peek(n);
  if (!t) return false;
  if (t->is_group(Delimiter::None) && t->extent == 2) {
    // `$lt:lifetime` from macro_rules!: the lifetime in an invisible group.
    return t[1].is_punct('\'') && t[1].spacing == tokens::Spacing::Joint &&
           t[2].is_ident();
  }
  // A `'` is a token of its own, so the identifier is the next one.
  return t->is_punct('\'') && t->spacing == tokens::Spacing::Joint &&
         t + 1 != end_ && t[1].is_ident();
}

const Token& Parser::bump() {
  const Token* t = pos_;
  if (t == end_) return fail_at_end();
  pos_ += 1 + (t->kind == tokens::Kind::Group ? t->extent : 0);
  return *t;
}

const Token& Parser::fail_at_end() {
  fail("unexpected end of input");
  return kEmptyToken;
}

const Token& Parser::expect_punct(char c) {
  if (failed()) return kEmptyToken;
  if (peek_punct(c)) return *pos_++;  // Never a group.
  fail_expected(concat({"`", tokens::Str(&c, 1), "`"}));
  return kEmptyToken;
}

void Parser::expect_puncts2(tokens::Str two) {
  if (failed()) return;
  if (peek_puncts(two)) {
    pos_ += 2;
    return;
  }
  fail_expected(concat({"`", two, "`"}));
}

const Token& Parser::expect_word(tokens::Str word) {
  if (failed()) return kEmptyToken;
  if (peek_word(word)) return *pos_++;
  fail_expected(concat({"`", word, "`"}));
  return kEmptyToken;
}

const Token& Parser::expect_ident() {
  if (failed()) return kEmptyToken;
  if (peek_ident()) return *pos_++;
  fail_expected("identifier");
  return kEmptyToken;
}

const Token& Parser::expect_group(Delimiter d) {
  if (failed()) return kEmptyToken;
  if (peek_group(d)) return bump();
  static constexpr const char* kOpen[] = {"`(`", "`{`", "`[`", "a group"};
  fail_expected(kOpen[static_cast<int>(d)]);
  return kEmptyToken;
}

Parser Parser::group(const Token& header) const {
  // The header may be a copy of the one in the buffer that pos_ walks; its
  // contents follow the original header there. Find it by the contents'
  // extent: the caller just took it, so it sits right before the position.
  Parser inner = *this;
  inner.end_span_ = header.span_close;
  if (header.kind == tokens::Kind::Group && !failed()) {
    inner.pos_ = pos_ - header.extent;
  }
  inner.end_ = pos_;
  return inner;
}

Parser Parser::take(std::size_t n) {
  Parser inner = *this;
  for (std::size_t i = 0; i < n && pos_ != end_; ++i) bump();
  inner.end_ = pos_;
  inner.end_span_ = span();
  return inner;
}

void Parser::finish_group(const Parser& inner) {
  if (!failed() && !inner.at_end()) fail_at(inner.span(), "unexpected token");
}

void Parser::fail(tokens::Str message) { fail_at(span(), message); }

void Parser::fail_at(Span span, tokens::Str message) {
  if (failed()) return;
  state_->failed = true;
  state_->error.add(span, span, message);
}

void Parser::fail_expected(tokens::Str what) {
  if (failed()) return;
  const Token* t = peek();
  if (!t) {
    fail(concat({"unexpected end of input, expected ", what}));
  } else {
    fail(concat({"expected ", what, ", found ", describe(*t)}));
  }
}

void Parser::expect_end() {
  if (!failed() && !at_end()) fail("unexpected token");
}

void Parser::DepthGuard::too_deep(Parser& p) {
  static_assert(kMaxNestingDepth == 64, "the message names the bound");
  p.fail("nesting too deep: more than 64 levels");
}

tokens::Text describe(const Token& token) {
  switch (token.kind) {
    case tokens::Kind::Group:
      switch (token.delimiter) {
        case Delimiter::Parenthesis:
          return "`(`";
        case Delimiter::Brace:
          return "`{`";
        case Delimiter::Bracket:
          return "`[`";
        case Delimiter::None:
          return "a group";
      }
      return "a group";
    default:
      return concat({"`", token.text, "`"});
  }
}

namespace {

// A word of up to eight characters as one integer, its first character in
// the highest byte used: distinct words give distinct keys, since no
// identifier contains NUL.
constexpr std::uint64_t pack_word(tokens::Str word) {
  std::uint64_t key = 0;
  for (char c : word) key = key << 8 | static_cast<unsigned char>(c);
  return key;
}

// The strict and reserved keywords, and `_`, which the parser handles where
// it is a pattern or a type. `union`, `auto`, `macro_rules`, `raw` and `safe`
// are contextual and remain identifiers. So do `async`, `await`, `dyn` and
// `try`, which are identifiers in the 2015 edition: the derive sees only
// tokens, and an identifier token `try` where a name stands means the
// compiler accepted it there. The parser reads them as keywords where they
// start a construct (`dyn Trait`, `async { ... }`, `x.await`). `gen` is a
// keyword only from the 2024 edition on.
constexpr tokens::Str kKeywords[] = {
    "Self",     "_",        "abstract", "as",    "become", "box",    "break",
    "const",    "continue", "crate",    "do",    "else",   "enum",   "extern",
    "false",    "final",    "fn",       "for",   "if",     "impl",   "in",
    "let",      "loop",     "macro",    "match", "mod",    "move",   "mut",
    "override", "priv",     "pub",      "ref",   "return", "self",   "static",
    "struct",   "super",    "trait",    "true",  "type",   "typeof", "unsafe",
    "unsized",  "use",      "virtual",  "where", "while",  "yield"};

// The keywords packed, each in its own slot of a table indexed by the top
// byte of key * kKeywordHash: one multiplication and one comparison decide.
// kKeywordHash is an odd multiplier that gives every keyword a slot of its
// own (the compiler checks it below); a change to the list may need another,
// such as the next odd multiple of 0x9E3779B97F4A7C15 that passes.
constexpr std::uint64_t kKeywordHash = 0x879fe2eedda0fec9ull;
constexpr std::size_t keyword_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * kKeywordHash) >> 56);
}
struct KeywordTable {
  std::uint64_t slots[256];  // 0: no keyword has this slot.
  bool perfect;
};
constexpr KeywordTable kKeywordTable = [] {
  KeywordTable out{};
  out.perfect = true;
  for (tokens::Str word : kKeywords) {
    const std::uint64_t key = pack_word(word);
    std::uint64_t& slot = out.slots[keyword_slot(key)];
    if (slot != 0) out.perfect = false;
    slot = key;
  }
  return out;
}();
static_assert(kKeywordTable.perfect, "two keywords share a slot");

// A keyword's first character as a bit: `a`-`z`, `S` and `_`, or 32 for any
// other character, which starts no keyword.
constexpr unsigned start_bit(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<unsigned>(c - 'a')
         : c == 'S'           ? 26
         : c == '_'           ? 27
                              : 32;
}

// For each length up to eight, the first characters of the keywords of that
// length: most identifiers the parser asks about (`name`, `u32`, `data`)
// differ from every keyword there, which this small table tells without the
// larger one above.
struct KeywordStarts {
  std::uint32_t by_size[9];
};
constexpr KeywordStarts kKeywordStarts = [] {
  KeywordStarts out{};
  for (tokens::Str word : kKeywords) {
    out.by_size[word.size()] |= 1u << start_bit(word[0]);
  }
  return out;
}();

}  // namespace

bool is_keyword(tokens::Str word) {
  // Every keyword is one to eight characters long and starts with a
  // lower-case letter, `S` or `_`; of those, only a few first characters
  // start a keyword of a given length. That rejects type names (`Vec`, `T`)
  // and most field names before any arithmetic. The parser asks this for
  // most identifiers.
  if (word.empty() || word.size() > 8) return false;
  const unsigned bit = start_bit(word[0]);
  if (bit == 32 || !(kKeywordStarts.by_size[word.size()] >> bit & 1)) {
    return false;
  }
  const std::uint64_t key = pack_word(word);
  return kKeywordTable.slots[keyword_slot(key)] == key;
}

}  // namespace zarn::syntax
