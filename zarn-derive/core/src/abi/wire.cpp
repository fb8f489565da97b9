// Record form <-> token model. Both directions are one iterative pass with a
// stack of group ends, so deep nesting costs no native stack.
#include "abi/wire.h"

#include <cstring>

#include "tokens/str.h"

namespace zarn::abi {

using tokens::Delimiter;
using tokens::Kind;
using tokens::Spacing;
using tokens::Token;
using tokens::TokenStream;

namespace {

static_assert(static_cast<int>(Kind::Ident) == ZARN_KIND_IDENT &&
              static_cast<int>(Kind::Punct) == ZARN_KIND_PUNCT &&
              static_cast<int>(Kind::Literal) == ZARN_KIND_LITERAL &&
              static_cast<int>(Kind::Group) == ZARN_KIND_GROUP);
static_assert(static_cast<int>(Delimiter::Parenthesis) ==
                  ZARN_DELIM_PARENTHESIS &&
              static_cast<int>(Delimiter::Brace) == ZARN_DELIM_BRACE &&
              static_cast<int>(Delimiter::Bracket) == ZARN_DELIM_BRACKET &&
              static_cast<int>(Delimiter::None) == ZARN_DELIM_NONE);

// memcpy for the short texts of identifiers and literals (`n` at least 1):
// two overlapping copies of a fixed size, or three single characters below
// four, which compile to a few moves where a call of memcpy costs more than
// the copy.
void copy_text(char* to, const char* from, std::size_t n) {
  if (n < 4) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  } else if (n < 8) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n <= 16) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else {
    std::memcpy(to, from, n);
  }
}

tokens::Text at(std::size_t index, tokens::Str what) {
  tokens::Text out = "record ";
  out.append_number(index);
  out += ": ";
  out += what;
  return out;
}

// What is wrong with the text fields of an identifier's or a literal's
// record, or null: checked after its flags, before its text is read.
const char* text_fault(const zarn_token& r, std::size_t n_text) {
  if (r.b == 0) return "empty text";
  if (std::uint64_t{r.a} + r.b > n_text) return "text out of range";
  if (r.c != 0) return "unused field set";
  return nullptr;
}

tokens::Text decode_into(const zarn_token* records, std::size_t n,
                         const char* text, std::size_t n_text,
                         TokenStream& out) {
  if (n > 0 && records == nullptr) return "records missing";
  if (n_text > 0 && text == nullptr) return "text arena missing";
  Token* const tokens = out.tokens.extend(n);
  // The end of the innermost open group, and the ends of the ones around it.
  const zarn_token* const first = records;
  const zarn_token* end = records + n;
  tokens::Buffer<const zarn_token*> ends;
  for (std::size_t i = 0; i < n; ++i) {
    const zarn_token* r = first + i;
    while (r == end) {
      end = ends.back();
      ends.pop_back();
    }
    if (r->reserved != 0) return at(i, "reserved field set");
    // Written in place: a token built in a local and copied whole would be
    // read back wide right after its narrow stores, which stalls the copy.
    Token& t = tokens[i];
    t = Token{};
    t.span = r->span;
    switch (r->kind) {
      case ZARN_KIND_IDENT: {
        if (r->flags > ZARN_FLAG_RAW) return at(i, "bad flags");
        if (const char* fault = text_fault(*r, n_text)) return at(i, fault);
        const char* s = text + r->a;
        const bool raw = r->b > 2 && s[0] == 'r' && s[1] == '#';
        if (raw != (r->flags != 0)) {
          return at(i, "raw flag disagrees with the text");
        }
        t.kind = Kind::Ident;
        t.raw = raw;
        t.text = tokens::Str(s, r->b);
        break;
      }
      case ZARN_KIND_PUNCT:
        if (r->flags > ZARN_FLAG_JOINT) return at(i, "bad flags");
        if (r->a > 0x7f || !is_host_punct(static_cast<char>(r->a))) {
          return at(i, "not a punctuation character");
        }
        if (r->b != 0 || r->c != 0) return at(i, "unused field set");
        t.kind = Kind::Punct;
        t.spacing = r->flags != 0 ? Spacing::Joint : Spacing::Alone;
        t.text = tokens::Str(&tokens::kAsciiMarks[r->a - 0x20], 1);
        break;
      case ZARN_KIND_GROUP:
        if (r->flags > ZARN_DELIM_NONE) return at(i, "bad delimiter");
        if (r->a > static_cast<std::size_t>(end - r - 1)) {
          return at(i, "group extends past its parent");
        }
        t.kind = Kind::Group;
        t.delimiter = static_cast<Delimiter>(r->flags);
        t.span_open = r->b;
        t.span_close = r->c;
        t.extent = r->a;
        ends.push_back(end);
        end = r + 1 + r->a;
        break;
      case ZARN_KIND_LITERAL:
        if (r->flags != 0) return at(i, "bad flags");
        if (const char* fault = text_fault(*r, n_text)) return at(i, fault);
        t.kind = Kind::Literal;
        t.text = tokens::Str(text + r->a, r->b);
        break;
      default:
        return at(i, "unknown kind");
    }
  }
  return {};
}

}  // namespace

tokens::Text decode(const zarn_token* records, std::size_t n, const char* text,
                    std::size_t n_text, TokenStream& out) {
  out.tokens.clear();
  tokens::Text error = decode_into(records, n, text, n_text, out);
  if (!error.empty()) out.tokens.clear();
  return error;
}

tokens::Text encode(const TokenStream& stream, Encoded& out) {
  const std::size_t n = stream.size();
  out.records.clear();
  out.text.clear();
  const Token* const first = stream.tokens.data();
  zarn_token* const records = out.records.extend(n);
  // The texts of identifiers and literals go into one arena that record
  // offsets (32-bit) reach, with room for a guess of eight characters a
  // token made once.
  constexpr std::size_t kMaxArena = 0xffffffff;
  out.text.reserve(8 * n);
  // The end of the innermost open group, and the ends of the ones around it.
  const Token* end = first + n;
  tokens::Buffer<const Token*> ends;
  for (std::size_t i = 0; i < n; ++i) {
    const Token* t = first + i;
    while (t == end) {
      end = ends.back();
      ends.pop_back();
    }
    zarn_token& r = records[i];  // In place, as in decode.
    r = zarn_token{};
    r.kind = static_cast<std::uint8_t>(t->kind);
    r.span = t->span;
    switch (t->kind) {
      case Kind::Punct: {
        const tokens::Str mark = t->text;
        if (mark.size() != 1 || !is_host_punct(mark[0])) {
          return at(i, "not a punctuation character the host accepts");
        }
        r.flags = t->spacing == Spacing::Joint ? ZARN_FLAG_JOINT : 0;
        r.a = static_cast<unsigned char>(mark[0]);
        break;
      }
      case Kind::Group:
        if (t->extent > static_cast<std::size_t>(end - t - 1)) {
          return at(i, "group extends past its parent");
        }
        r.flags = static_cast<std::uint8_t>(t->delimiter);
        r.a = t->extent;
        r.b = t->span_open;
        r.c = t->span_close;
        ends.push_back(end);
        end = t + 1 + t->extent;
        break;
      case Kind::Ident:
      case Kind::Literal: {
        const tokens::Str s = t->text;
        if (s.empty()) return at(i, "empty text");
        const bool raw = t->kind == Kind::Ident && t->raw;
        if (raw && (s.size() <= 2 || s[0] != 'r' || s[1] != '#')) {
          return at(i, "raw identifier without `r#`");
        }
        const std::size_t offset = out.text.size();
        if (s.size() > kMaxArena - offset) {
          return at(i, "text arena over 4 GiB");
        }
        r.flags = raw ? ZARN_FLAG_RAW : 0;
        r.a = static_cast<std::uint32_t>(offset);
        r.b = static_cast<std::uint32_t>(s.size());
        copy_text(out.text.extend(s.size()), s.data(), s.size());
        break;
      }
    }
  }
  return {};
}

}  // namespace zarn::abi
