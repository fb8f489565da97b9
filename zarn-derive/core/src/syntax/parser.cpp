// The parser's reading state and its error reporting.
#include "syntax/parser.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace zarn::syntax {

namespace {
// Joins message pieces.
tokens::Text concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  tokens::Text out;
  out.reserve(size);
  for (std::string_view piece : pieces) out.append(piece);
  return out;
}
}  // namespace

bool Parser::peek_puncts(std::string_view chars, std::size_t n) const {
  // Punctuation is never a group, so the run's tokens are adjacent.
  const Token* t = cur_.peek(n);
  if (!t || chars.size() > static_cast<std::size_t>(cur_.end() - t)) {
    return false;
  }
  for (std::size_t i = 0; i < chars.size(); ++i, ++t) {
    if (!t->is_punct(chars[i])) return false;
    if (i + 1 < chars.size() && t->spacing != tokens::Spacing::Joint) return false;
  }
  return true;
}

bool Parser::peek_ident(std::size_t n) const {
  const Token* t = cur_.peek(n);
  return t && t->is_ident() && (t->raw || !is_keyword(t->text));
}

bool Parser::peek_lifetime(std::size_t n) const {
  const Token* t = cur_.peek(n);
  if (t && t->is_group(Delimiter::None) && t->extent == 2) {
    // `$lt:lifetime` from macro_rules!: the lifetime in an invisible group.
    return t[1].is_punct('\'') && t[1].spacing == tokens::Spacing::Joint &&
           t[2].is_ident();
  }
  if (!t || !t->is_punct('\'') || t->spacing != tokens::Spacing::Joint)
    return false;
  const Token* id = cur_.peek(n + 1);
  return id && id->is_ident();
}

Token Parser::fail_at_end() {
  fail("unexpected end of input");
  return Token{};
}

Token Parser::expect_punct(char c) {
  if (failed()) return Token{};
  if (peek_punct(c)) return bump();
  fail_expected(concat({"`", std::string_view(&c, 1), "`"}));
  return Token{};
}

void Parser::expect_puncts2(std::string_view two) {
  if (failed()) return;
  if (peek_puncts(two)) {
    cur_.advance();
    cur_.advance();
    return;
  }
  fail_expected(concat({"`", two, "`"}));
}

Token Parser::expect_word(std::string_view word) {
  if (failed()) return Token{};
  if (peek_word(word)) return bump();
  fail_expected(concat({"`", word, "`"}));
  return Token{};
}

Token Parser::expect_ident() {
  if (failed()) return Token{};
  if (peek_ident()) return bump();
  fail_expected("identifier");
  return Token{};
}

Token Parser::expect_group(Delimiter d) {
  if (failed()) return Token{};
  if (peek_group(d)) return bump();
  static constexpr const char* kOpen[] = {"`(`", "`{`", "`[`", "a group"};
  fail_expected(kOpen[static_cast<int>(d)]);
  return Token{};
}

Parser Parser::group(const Token& header) const {
  // The header was copied out of the buffer that cur_ walks; its contents
  // follow the original header there. Find it by the contents' extent: the
  // caller just bumped it, so it sits right before the current position.
  const Token* end = cur_.position();
  const Token* begin = end - header.extent;
  if (header.kind != tokens::Kind::Group || failed())
    return Parser(Cursor(end, end, header.span_close), state_);
  return Parser(Cursor(begin, end, header.span_close), state_);
}

Parser Parser::take(std::size_t n) {
  const Token* begin = cur_.position();
  for (std::size_t i = 0; i < n && !cur_.at_end(); ++i) cur_.advance();
  return Parser(Cursor(begin, cur_.position(), cur_.span()), state_);
}

void Parser::finish_group(Parser& inner) {
  if (failed()) return;
  if (inner.failed()) {
    error_ = inner.take_error();
    return;
  }
  if (!inner.at_end()) fail_at(inner.span(), "unexpected token");
}

void Parser::fail(std::string_view message) { fail_at(span(), message); }

void Parser::fail_at(Span span, std::string_view message) {
  if (failed()) return;
  error_.add(span, span, message);
}

void Parser::fail_expected(std::string_view what) {
  if (failed()) return;
  const Token* t = cur_.peek();
  if (!t) {
    fail(concat({"unexpected end of input, expected ", what}));
  } else {
    fail(concat({"expected ", what, ", found ", describe(*t)}));
  }
}

void Parser::expect_end() {
  if (!failed() && !at_end()) fail("unexpected token");
}

Parser::DepthGuard::DepthGuard(Parser& p) : p_(p) {
  if (p_.failed()) return;
  if (p_.state_->depth >= kMaxNestingDepth) {
    static_assert(kMaxNestingDepth == 64, "the message names the bound");
    p_.fail("nesting too deep: more than 64 levels");
    return;
  }
  ++p_.state_->depth;
  entered_ = true;
}

Parser::DepthGuard::~DepthGuard() {
  if (entered_) --p_.state_->depth;
}

tokens::Text describe(const Token& token) {
  switch (token.kind) {
    case tokens::Kind::Group:
      switch (token.delimiter) {
        case Delimiter::Parenthesis: return "`(`";
        case Delimiter::Brace: return "`{`";
        case Delimiter::Bracket: return "`[`";
        case Delimiter::None: return "a group";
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
constexpr std::uint64_t pack_word(std::string_view word) {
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
constexpr std::string_view kKeywords[] = {
    "Self",  "_",        "abstract", "as",       "become",   "box",
    "break", "const",    "continue", "crate",    "do",       "else",
    "enum",  "extern",   "false",    "final",    "fn",       "for",
    "if",    "impl",     "in",       "let",      "loop",     "macro",
    "match", "mod",      "move",     "mut",      "override", "priv",
    "pub",   "ref",      "return",   "self",     "static",   "struct",
    "super", "trait",    "true",     "type",     "typeof",   "unsafe",
    "unsized", "use",    "virtual",  "where",    "while",    "yield"};
constexpr std::size_t kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);

// The keywords packed and sorted (an insertion sort, run by the compiler),
// for a binary search over integers.
struct KeywordKeys {
  std::uint64_t keys[kKeywordCount];
};
constexpr KeywordKeys kKeywordKeys = [] {
  KeywordKeys out{};
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    std::uint64_t key = pack_word(kKeywords[i]);
    std::size_t j = i;
    for (; j > 0 && out.keys[j - 1] > key; --j) out.keys[j] = out.keys[j - 1];
    out.keys[j] = key;
  }
  return out;
}();
constexpr bool all_distinct(const KeywordKeys& k) {
  for (std::size_t i = 1; i < kKeywordCount; ++i) {
    if (k.keys[i - 1] == k.keys[i]) return false;
  }
  return true;
}
static_assert(all_distinct(kKeywordKeys));

}  // namespace

bool is_keyword(std::string_view word) {
  // Every keyword is one to eight characters long and starts with a
  // lower-case letter, `S` or `_`: that rejects type names (`Vec`, `T`) and
  // long field names without a search. The parser asks this for most
  // identifiers.
  if (word.empty() || word.size() > 8) return false;
  const char c = word[0];
  if (!((c >= 'a' && c <= 'z') || c == 'S' || c == '_')) return false;
  const std::uint64_t key = pack_word(word);
  std::size_t lo = 0, hi = kKeywordCount;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kKeywordKeys.keys[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < kKeywordCount && kKeywordKeys.keys[lo] == key;
}

}  // namespace zarn::syntax
