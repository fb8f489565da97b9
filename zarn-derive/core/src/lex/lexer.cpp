// The Rust lexer: one forward pass over the text with an explicit stack of
// open groups (never recursive, so nesting depth is bounded only by memory),
// positions tracked incrementally so a long line costs no more than a short
// one.
#include "lex/lexer.h"

#include <cstring>

#include "lex/literal.h"
#include "lex/utf8.h"

namespace zarn::lex {

namespace {

using tokens::Delimiter;
using tokens::Spacing;
using tokens::Span;
using tokens::Token;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr std::size_t kMaxRawHashes = 255;

// Pattern_White_Space, which is what the compiler skips between tokens.
bool is_whitespace(char32_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || c == 0x85 || c == 0x200E ||
         c == 0x200F || c == 0x2028 || c == 0x2029;
}

// Identifier characters. Beyond ASCII every code point that is not white
// space counts, which accepts all of XID_Start/XID_Continue and some more,
// except U+FEFF: a byte order mark is skipped at the start of the text and
// is no token anywhere else.
bool is_id_start(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         (c >= 0x80 && c != 0xFEFF && !is_whitespace(c));
}
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_id_continue(char32_t c) { return is_id_start(c) || is_digit(c); }
bool is_hex(char c) {
  return is_digit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f') ||
         (c >= 'A' && c <= 'F');
}

class Lexer {
 public:
  Lexer(std::string_view source, tokens::Arena& arena, LexResult& out)
      : src_(source), arena_(arena), out_(out) {}

  void run();

 private:
  struct OpenGroup {
    std::size_t index;  // Of the group header in the stream.
    char close;         // The closing delimiter that matches.
    Span span;          // The opening delimiter.
  };

  char at(std::size_t i) const { return i < src_.size() ? src_[i] : '\0'; }
  char32_t code_point(std::size_t i, std::size_t* len = nullptr) const {
    char32_t cp;
    std::size_t n = decode_utf8(src_, i, &cp);
    if (len) *len = n;
    return cp;
  }
  std::size_t eat_identifier(std::size_t i) const;

  Position position_of(std::size_t offset);
  Span new_span(std::size_t offset);
  void fail(std::size_t offset, std::string message);
  void fail_at(Span span, std::string message);

  // Pushing tokens keeps track of the last punctuation pushed, which becomes
  // Joint when more punctuation follows it directly.
  void push(const Token& token) {
    out_.tokens.push(token);
    last_punct_ = kNone;
  }
  void push_punct(char c, std::size_t offset);
  void push_lifetime(std::size_t start, std::size_t name_end);
  void push_literal(std::size_t start, std::size_t end);
  void gap() { last_punct_ = kNone; }

  void line_comment();
  void block_comment();
  void doc_comment(std::size_t start, std::string_view text, bool inner);
  void open_group(char c);
  void close_group(char c);
  void ident_or_prefixed_literal();
  void raw_identifier(std::size_t start);
  void number();
  void lifetime_or_char();
  void single_quoted(std::size_t start, std::size_t quote, Quoted kind);
  void double_quoted(std::size_t start, std::size_t quote, Quoted kind);
  void raw_string(std::size_t start, std::size_t first_hash, Quoted kind);
  std::size_t eat_suffix(std::size_t i) const {
    return i < src_.size() && is_id_start(code_point(i)) ? eat_identifier(i)
                                                         : i;
  }

  std::string_view src_;
  tokens::Arena& arena_;
  LexResult& out_;
  std::size_t pos_ = 0;
  bool failed_ = false;
  std::size_t last_punct_ = kNone;
  tokens::Buffer<OpenGroup> open_;
  // Position tracking: the line and column of byte offset track_offset_.
  std::size_t track_offset_ = 0;
  Position track_{1, 1};
};

std::size_t Lexer::eat_identifier(std::size_t i) const {
  while (i < src_.size()) {
    std::size_t len;
    if (!is_id_continue(code_point(i, &len))) break;
    i += len;
  }
  return i;
}

Position Lexer::position_of(std::size_t offset) {
  if (offset < track_offset_) {  // Only errors look back; start over.
    track_offset_ = 0;
    track_ = Position{1, 1};
  }
  for (; track_offset_ < offset && track_offset_ < src_.size();
       ++track_offset_) {
    unsigned char b = static_cast<unsigned char>(src_[track_offset_]);
    if (b == '\n') {
      ++track_.line;
      track_.column = 1;
    } else if ((b & 0xC0) != 0x80) {
      ++track_.column;
    }
  }
  return track_;
}

Span Lexer::new_span(std::size_t offset) {
  out_.spans.starts.push_back(position_of(offset));
  return static_cast<Span>(out_.spans.starts.size());
}

void Lexer::fail(std::size_t offset, std::string message) {
  if (failed_) return;
  fail_at(new_span(offset), std::move(message));
}

void Lexer::fail_at(Span span, std::string message) {
  if (failed_) return;
  failed_ = true;
  out_.error = tokens::Error(span, std::string_view(message));
}

void Lexer::push_punct(char c, std::size_t offset) {
  if (last_punct_ != kNone)
    out_.tokens.tokens[last_punct_].spacing = Spacing::Joint;
  out_.tokens.push(tokens::make_punct(c, Spacing::Alone, new_span(offset)));
  last_punct_ = out_.tokens.size() - 1;
}

// `'a`, `'r#a`: the apostrophe is Joint and leaves the token before it alone.
void Lexer::push_lifetime(std::size_t start, std::size_t name_end) {
  Token quote = tokens::make_punct('\'', Spacing::Joint, new_span(start));
  push(quote);
  push(tokens::make_ident(src_.substr(start + 1, name_end - start - 1),
                          new_span(start + 1)));
  pos_ = name_end;
}

void Lexer::push_literal(std::size_t start, std::size_t end) {
  if (failed_) return;
  push(tokens::make_literal(src_.substr(start, end - start), new_span(start)));
  pos_ = end;
}

void Lexer::run() {
  const std::size_t n = src_.size();
  if (std::size_t bad = invalid_utf8(src_); bad != std::string_view::npos) {
    fail(bad, "invalid UTF-8 in source");
  }
  if (src_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  while (!failed_ && pos_ < n) {
    const unsigned char c = static_cast<unsigned char>(src_[pos_]);
    if (c == '/' && at(pos_ + 1) == '/') {
      line_comment();
    } else if (c == '/' && at(pos_ + 1) == '*') {
      block_comment();
    } else if (c >= 0x80) {
      std::size_t len;
      const char32_t cp = code_point(pos_, &len);
      if (is_whitespace(cp)) {
        pos_ += len;
        gap();
      } else if (!is_id_start(cp)) {
        fail(pos_, "unknown start of token: \\u{feff}");
      } else {
        ident_or_prefixed_literal();
      }
    } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
      ++pos_;
      gap();
    } else if (is_id_start(c)) {
      ident_or_prefixed_literal();
    } else if (is_digit(c)) {
      number();
    } else if (c == '"') {
      double_quoted(pos_, pos_, Quoted::Str);
    } else if (c == '\'') {
      lifetime_or_char();
    } else if (c == '(' || c == '[' || c == '{') {
      open_group(static_cast<char>(c));
    } else if (c == ')' || c == ']' || c == '}') {
      close_group(static_cast<char>(c));
    } else if (tokens::is_host_punct(static_cast<char>(c))) {
      // Every one but `'`, which lifetime_or_char() took above.
      push_punct(static_cast<char>(c), pos_);
      ++pos_;
    } else {
      // Printable characters as themselves (`\`, a backtick), the rest as
      // `\u{..}` like escape_debug.
      std::string shown = c >= 0x20 && c < 0x7F
                              ? std::string(1, static_cast<char>(c))
                          : c == 0 ? std::string("\\u{0}")
                                   : escape_debug(src_.substr(pos_, 1));
      fail(pos_, "unknown start of token: " + shown);
    }
  }
  if (!failed_ && !open_.empty()) {
    const OpenGroup& g = open_.back();
    char opener = g.close == ')' ? '(' : g.close == ']' ? '[' : '{';
    fail_at(g.span, std::string("unclosed delimiter `") + opener + "`");
  }
  if (failed_) out_.tokens.tokens.clear();
}

// `// x`, `/// doc`, `//! inner doc`; `////` is a plain comment.
void Lexer::line_comment() {
  const std::size_t start = pos_;
  std::size_t end = src_.find('\n', start);
  if (end == std::string_view::npos) end = src_.size();
  const char c2 = at(start + 2);
  const bool inner = c2 == '!';
  const bool outer = c2 == '/' && at(start + 3) != '/';
  if (inner || outer) {
    std::string_view text = src_.substr(start + 3, end - start - 3);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    doc_comment(start, text, inner);
  }
  pos_ = end;
  gap();
}

// `/* x */` (nested), `/** doc */`, `/*! inner doc */`; `/**/` and `/*** x */`
// are plain comments.
void Lexer::block_comment() {
  const std::size_t start = pos_;
  const char c2 = at(start + 2);
  const char c3 = at(start + 3);
  const bool inner = c2 == '!';
  const bool outer = c2 == '*' && c3 != '*' && c3 != '/';
  std::size_t i = start + 2;
  int depth = 1;
  while (i < src_.size()) {
    if (src_[i] == '/' && at(i + 1) == '*') {
      ++depth;
      i += 2;
    } else if (src_[i] == '*' && at(i + 1) == '/') {
      if (--depth == 0) break;
      i += 2;
    } else {
      ++i;
    }
  }
  if (depth != 0) {
    fail(start, inner || outer ? "unterminated block doc-comment"
                               : "unterminated block comment");
    return;
  }
  if (inner || outer)
    doc_comment(start, src_.substr(start + 3, i - start - 3), inner);
  pos_ = i + 2;
  gap();
}

// `#[doc = "text"]`, or `#![doc = "text"]` for an inner comment, every token
// Alone and on the comment's one span.
void Lexer::doc_comment(std::size_t start, std::string_view text, bool inner) {
  const Span span = new_span(start);
  push(tokens::make_punct('#', Spacing::Alone, span));
  if (inner) push(tokens::make_punct('!', Spacing::Alone, span));
  std::size_t group =
      out_.tokens.open_group(tokens::make_group(Delimiter::Bracket, span));
  push(tokens::make_ident("doc", span));
  push(tokens::make_punct('=', Spacing::Alone, span));
  std::string literal = escape_debug(text);
  literal.insert(literal.begin(), '"');
  literal.push_back('"');
  push(tokens::make_literal(arena_.store(literal), span));
  out_.tokens.close_group(group);
  gap();
}

void Lexer::open_group(char c) {
  Token header = tokens::make_group(c == '('   ? Delimiter::Parenthesis
                                    : c == '[' ? Delimiter::Bracket
                                               : Delimiter::Brace,
                                    new_span(pos_));
  header.span_open = new_span(pos_);
  std::size_t index = out_.tokens.open_group(header);
  open_.push_back(OpenGroup{index,
                            c == '('   ? ')'
                            : c == '[' ? ']'
                                       : '}',
                            header.span});
  ++pos_;
  gap();
}

void Lexer::close_group(char c) {
  if (open_.empty()) {
    fail(pos_, std::string("unexpected closing delimiter: `") + c + "`");
    return;
  }
  if (open_.back().close != c) {
    fail(pos_, std::string("mismatched closing delimiter: `") + c + "`");
    return;
  }
  std::size_t index = open_.back().index;
  open_.pop_back();
  out_.tokens.tokens[index].span_close = new_span(pos_);
  out_.tokens.close_group(index);
  ++pos_;
  gap();
}

// An identifier, or a literal whose prefix looks like one: `r"..."`,
// `r#"..."#`, `r#ident`, `b'x'`, `b"..."`, `br"..."`, `c"..."`, `cr"..."`.
void Lexer::ident_or_prefixed_literal() {
  const std::size_t start = pos_;
  const char c = src_[start];
  const char c1 = at(start + 1);
  const char c2 = at(start + 2);
  if (c == 'r' && c1 == '#' && is_id_start(code_point(start + 2))) {
    return raw_identifier(start);
  }
  if (c == 'r' && (c1 == '#' || c1 == '"'))
    return raw_string(start, start + 1, Quoted::RawStr);
  if (c == 'b' && c1 == '\'')
    return single_quoted(start, start + 1, Quoted::Byte);
  if (c == 'b' && c1 == '"')
    return double_quoted(start, start + 1, Quoted::ByteStr);
  if (c == 'b' && c1 == 'r' && (c2 == '"' || c2 == '#')) {
    return raw_string(start, start + 2, Quoted::RawByteStr);
  }
  if (c == 'c' && c1 == '"')
    return double_quoted(start, start + 1, Quoted::CStr);
  if (c == 'c' && c1 == 'r' && (c2 == '"' || c2 == '#')) {
    return raw_string(start, start + 2, Quoted::RawCStr);
  }
  const std::size_t end = eat_identifier(start);
  const char next = at(end);
  if (end < src_.size() && (next == '#' || next == '"' || next == '\'')) {
    // Reserved since the 2021 edition.
    fail(start, "prefix `" + std::string(src_.substr(start, end - start)) +
                    "` is unknown");
    return;
  }
  push(tokens::make_ident(src_.substr(start, end - start), new_span(start)));
  pos_ = end;
}

// `r#type`: the token's text keeps the `r#`, and it is flagged raw.
void Lexer::raw_identifier(std::size_t start) {
  const std::size_t end = eat_identifier(start + 2);
  std::string_view name = src_.substr(start + 2, end - start - 2);
  if (name == "_" || name == "crate" || name == "self" || name == "super" ||
      name == "Self") {
    std::string message = "`";
    message.append(name).append("` cannot be a raw identifier");
    fail(start, std::move(message));
    return;
  }
  push(tokens::make_ident(src_.substr(start, end - start), new_span(start)));
  pos_ = end;
}

// Integers `1_000`, `0x1F`, `0o7`, `0b1`, floats `1.5`, `1e-3`, `2.`, each
// with an optional suffix. A dot belongs to the number only when what follows
// is neither another dot (`1..2`) nor an identifier (`1.foo()`), so `x.0.1`
// lexes as `x`, `.`, `0.1`, as in the compiler.
void Lexer::number() {
  const std::size_t start = pos_;
  std::size_t i = start + 1;
  auto eat_digits = [&](bool hex) {
    bool any = false;
    while (i < src_.size()) {
      char d = src_[i];
      if (d == '_') {
        ++i;
      } else if (hex ? is_hex(d) : is_digit(static_cast<unsigned char>(d))) {
        any = true;
        ++i;
      } else {
        break;
      }
    }
    return any;
  };
  auto eat_exponent = [&]() {
    ++i;  // The `e`.
    if (at(i) == '+' || at(i) == '-') ++i;
    if (!eat_digits(false))
      fail(start, "expected at least one digit in exponent");
  };
  const char radix = src_[start] == '0' ? at(i) : '\0';
  if (radix == 'b' || radix == 'o' || radix == 'x') {
    ++i;
    if (!eat_digits(radix == 'x')) {
      fail(start, "no valid digits found for number");
      return;
    }
  } else {
    eat_digits(false);
  }
  const char next = at(i);
  if (next == '.' && at(i + 1) != '.' && !is_id_start(code_point(i + 1))) {
    ++i;
    if (is_digit(static_cast<unsigned char>(at(i)))) {
      eat_digits(false);
      if (at(i) == 'e' || at(i) == 'E') eat_exponent();
    }
  } else if (radix != 'x' && (next == 'e' || next == 'E')) {
    eat_exponent();
  }
  push_literal(start, eat_suffix(i));
}

// After `'`: a char literal (`'a'`, `'\n'`) when a closing quote follows the
// first character, else a lifetime (`'a`, `'r#a`, `'_`).
void Lexer::lifetime_or_char() {
  const std::size_t start = pos_;
  std::size_t len;
  const char32_t c1 = code_point(start + 1, &len);
  const bool can_be_lifetime = start + 1 < src_.size() &&
                               at(start + 1 + len) != '\'' &&
                               (is_id_start(c1) || is_digit(c1));
  if (!can_be_lifetime) return single_quoted(start, start, Quoted::Char);
  if (c1 == 'r' && at(start + 2) == '#' && is_id_start(code_point(start + 3))) {
    return push_lifetime(start, eat_identifier(start + 3));
  }
  const std::size_t end = eat_identifier(start + 1 + len);
  if (at(end) == '\'' && end < src_.size()) {
    return single_quoted(start, start,
                         Quoted::Char);  // 'ab': reports the length.
  }
  if (is_digit(c1)) {
    fail(start, "lifetimes cannot start with a number");
    return;
  }
  if (at(end) == '#' && end < src_.size()) {
    fail(start, "prefix `" + std::string(src_.substr(start, end - start)) +
                    "` is unknown");
    return;
  }
  push_lifetime(start, end);
}

// `'x'` or `b'x'`; `quote` is the offset of the opening `'`.
void Lexer::single_quoted(std::size_t start, std::size_t quote, Quoted kind) {
  std::size_t i = quote + 1;
  bool closed = false;
  // One character and then a quote is a literal whatever the character is
  // (so `'''` is reported as an unescaped quote); otherwise scan on.
  std::size_t len;
  const char32_t first = code_point(i, &len);
  if (i < src_.size() && first != '\\' && i + len < src_.size() &&
      at(i + len) == '\'') {
    i += len;
    closed = true;
  }
  while (!closed && i < src_.size()) {
    char c = src_[i];
    if (c == '\'') {
      closed = true;
      break;
    }
    if (c == '\n' && at(i + 1) != '\'') break;
    i += c == '\\' ? 2 : 1;
  }
  if (!closed) {
    fail(start, kind == Quoted::Byte ? "unterminated byte constant"
                                     : "unterminated character literal");
    return;
  }
  std::string_view body = src_.substr(quote + 1, i - quote - 1);
  if (auto e = unescape(body, kind, nullptr)) {
    fail(quote + 1 + e->offset, e->message);
    return;
  }
  push_literal(start, eat_suffix(i + 1));
}

// `"..."`, `b"..."`, `c"..."`; `quote` is the offset of the opening `"`.
void Lexer::double_quoted(std::size_t start, std::size_t quote, Quoted kind) {
  std::size_t i = quote + 1;
  bool closed = false;
  while (i < src_.size()) {
    char c = src_[i];
    if (c == '"') {
      closed = true;
      break;
    }
    i += c == '\\' ? 2 : 1;
  }
  if (!closed) {
    fail(start, kind == Quoted::Str ? "unterminated double quote string"
                : kind == Quoted::ByteStr
                    ? "unterminated double quote byte string"
                    : "unterminated C string");
    return;
  }
  std::string_view body = src_.substr(quote + 1, i - quote - 1);
  if (auto e = unescape(body, kind, nullptr)) {
    fail(quote + 1 + e->offset, e->message);
    return;
  }
  push_literal(start, eat_suffix(i + 1));
}

// `r"..."`, `r##"..."##` and the byte and C forms; `first_hash` is the offset
// just after the prefix letters.
void Lexer::raw_string(std::size_t start, std::size_t first_hash, Quoted kind) {
  std::size_t i = first_hash;
  while (at(i) == '#' && i < src_.size()) ++i;
  const std::size_t hashes = i - first_hash;
  if (at(i) != '"' || i >= src_.size()) {
    fail(start,
         "found invalid character; only `#` is allowed in raw string "
         "delimitation");
    return;
  }
  if (hashes > kMaxRawHashes) {
    fail(start,
         "too many `#` symbols: raw strings may be delimited by up to 255 `#` "
         "symbols");
    return;
  }
  const std::size_t body = i + 1;
  std::size_t close = body;
  for (;;) {
    close = src_.find('"', close);
    if (close == std::string_view::npos) {
      fail(start, "unterminated raw string");
      return;
    }
    std::size_t k = 0;
    while (k < hashes && at(close + 1 + k) == '#' &&
           close + 1 + k < src_.size())
      ++k;
    if (k == hashes) break;
    ++close;
  }
  if (auto e = unescape(src_.substr(body, close - body), kind, nullptr)) {
    fail(body + e->offset, e->message);
    return;
  }
  push_literal(start, eat_suffix(close + 1 + hashes));
}

}  // namespace

Position SourceMap::at(tokens::Span span) const {
  span = tokens::span_index(span);
  if (span == tokens::kCallSite || span > starts.size()) return Position{};
  return starts[span - 1];
}

LexResult lex(std::string_view source, tokens::Arena& arena) {
  LexResult out;
  // Dense Rust has a token every three to five bytes; reserving for that
  // saves the repeated growth of both buffers on large files.
  out.tokens.reserve(source.size() / 4 + 16);
  out.spans.starts.reserve(source.size() / 4 + 16);
  Lexer(source, arena, out).run();
  return out;
}

std::string location(std::string_view file, const SourceMap& map,
                     tokens::Span span) {
  std::string out(file);
  Position p = map.at(span);
  if (p.line != 0) {
    out.append(":").append(std::to_string(p.line));
    out.append(":").append(std::to_string(p.column));
  }
  return out;
}

}  // namespace zarn::lex
