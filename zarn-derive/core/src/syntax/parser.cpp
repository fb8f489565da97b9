// The parser's reading state and its error reporting.
#include "syntax/parser.h"

#include <cstddef>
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

const Token* Parser::peek(std::size_t n) const { return cursor_.peek(n); }

bool Parser::peek_punct(char c, std::size_t n) const {
  const Token* t = peek(n);
  return t && t->is_punct(c);
}

bool Parser::peek_group(Delimiter d, std::size_t n) const {
  const Token* t = peek(n);
  return t && t->is_group(d);
}

bool Parser::peek_word(tokens::Str word, std::size_t n) const {
  const Token* t = n == 0 ? peek() : peek(n);
  return t && t->is_word(word);
}

bool Parser::peek_puncts(tokens::Str chars, std::size_t n) const {
  // Punctuation is never a group, so the run's tokens are adjacent. Most
  // runs asked about are not there, which the first token tells.
  const Token* t = n == 0 ? peek() : peek(n);
  if (!t) return false;
  for (std::size_t i = 0; i < chars.size(); ++i, ++t) {
    if (t == cursor_.end() || !t->is_punct(chars[i])) return false;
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
         t + 1 != cursor_.end() && t[1].is_ident();
}

const Token& Parser::bump() {
  if (cursor_.at_end()) return fail_at_end();
  const Token* t = cursor_.position();
  cursor_.advance();
  return *t;
}

const Token& Parser::fail_at_end() {
  fail("unexpected end of input");
  return kEmptyToken;
}

const Token& Parser::expect_punct(char c) {
  if (failed()) return kEmptyToken;
  if (peek_punct(c)) return bump();
  fail_expected(concat({"`", tokens::Str(&c, 1), "`"}));
  return kEmptyToken;
}

void Parser::expect_puncts2(tokens::Str two) {
  if (failed()) return;
  if (peek_puncts(two)) {
    cursor_.advance();
    cursor_.advance();
    return;
  }
  fail_expected(concat({"`", two, "`"}));
}

const Token& Parser::expect_word(tokens::Str word) {
  if (failed()) return kEmptyToken;
  if (peek_word(word)) return bump();
  fail_expected(concat({"`", word, "`"}));
  return kEmptyToken;
}

const Token& Parser::expect_ident() {
  if (failed()) return kEmptyToken;
  if (peek_ident()) return bump();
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
  // The header may be a copy of the one in the buffer that the cursor
  // walks; its contents follow the original header there. Find them by
  // their extent: the caller just took the group, so they end right before
  // the position.
  const Token* end = cursor_.position();
  const Token* begin = header.kind == tokens::Kind::Group && !failed()
                           ? end - header.extent
                           : end;
  Parser inner = *this;
  inner.cursor_ = Cursor(begin, end, header.span_close);
  return inner;
}

Parser Parser::take(std::size_t n) {
  Parser inner = *this;
  for (std::size_t i = 0; i < n && !at_end(); ++i) bump();
  inner.cursor_ = Cursor(inner.cursor_.position(), cursor_.position(), span());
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

// The strict and reserved keywords, and `_`, which the parser handles where
// it is a pattern or a type. `union`, `auto`, `macro_rules`, `raw` and `safe`
// are contextual and remain identifiers. So do `async`, `await`, `dyn` and
// `try`, which are identifiers in the 2015 edition: the derive sees only
// tokens, and an identifier token `try` where a name stands means the
// compiler accepted it there. The parser reads them as keywords where they
// start a construct (`dyn Trait`, `async { ... }`, `x.await`). `gen` is a
// keyword only from the 2024 edition on.
//
// A switch on the first character, then whole words.
bool is_keyword(tokens::Str word) {
  if (word.empty()) return false;
  switch (word[0]) {
    case 'S':
      return word == "Self";
    case '_':
      return word == "_";
    case 'a':
      return word == "as" || word == "abstract";
    case 'b':
      return word == "box" || word == "break" || word == "become";
    case 'c':
      return word == "const" || word == "crate" || word == "continue";
    case 'd':
      return word == "do";
    case 'e':
      return word == "else" || word == "enum" || word == "extern";
    case 'f':
      return word == "fn" || word == "for" || word == "false" ||
             word == "final";
    case 'i':
      return word == "if" || word == "in" || word == "impl";
    case 'l':
      return word == "let" || word == "loop";
    case 'm':
      return word == "mod" || word == "mut" || word == "move" ||
             word == "macro" || word == "match";
    case 'o':
      return word == "override";
    case 'p':
      return word == "pub" || word == "priv";
    case 'r':
      return word == "ref" || word == "return";
    case 's':
      return word == "self" || word == "super" || word == "static" ||
             word == "struct";
    case 't':
      return word == "true" || word == "type" || word == "trait" ||
             word == "typeof";
    case 'u':
      return word == "use" || word == "unsafe" || word == "unsized";
    case 'v':
      return word == "virtual";
    case 'w':
      return word == "where" || word == "while";
    case 'y':
      return word == "yield";
    default:
      return false;
  }
}

}  // namespace zarn::syntax
