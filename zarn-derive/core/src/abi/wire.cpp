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

// The ends of the open groups, innermost last: 32 levels in place, deeper
// ones on the heap. An end is a pointer one past the group's last element.
template <class T>
class Ends {
 public:
  void push(const T* e) {
    if (n_ < kLocal) {
      local_[n_] = e;
    } else {
      more_.push_back(e);
    }
    ++n_;
  }
  const T* pop() {
    --n_;
    if (n_ < kLocal) return local_[n_];
    const T* e = more_.back();
    more_.pop_back();
    return e;
  }

 private:
  static constexpr std::size_t kLocal = 32;
  const T* local_[kLocal];
  std::size_t n_ = 0;
  tokens::Buffer<const T*> more_;
};

// A token's kind, spacing, delimiter and raw marker are its first four bytes,
// and a record's kind, flags and reserved field are its first four; the kinds
// and delimiters number alike on both sides. The loops below write each of
// these headers with one store.
static_assert(offsetof(Token, kind) == 0 && offsetof(Token, spacing) == 1 &&
              offsetof(Token, delimiter) == 2 && offsetof(Token, raw) == 3);
static_assert(offsetof(zarn_token, kind) == 0 &&
              offsetof(zarn_token, flags) == 1 &&
              offsetof(zarn_token, reserved) == 2);
static_assert(static_cast<int>(Kind::Ident) == ZARN_KIND_IDENT &&
              static_cast<int>(Kind::Punct) == ZARN_KIND_PUNCT &&
              static_cast<int>(Kind::Literal) == ZARN_KIND_LITERAL &&
              static_cast<int>(Kind::Group) == ZARN_KIND_GROUP);
static_assert(static_cast<int>(Delimiter::Parenthesis) ==
                  ZARN_DELIM_PARENTHESIS &&
              static_cast<int>(Delimiter::Brace) == ZARN_DELIM_BRACE &&
              static_cast<int>(Delimiter::Bracket) == ZARN_DELIM_BRACKET &&
              static_cast<int>(Delimiter::None) == ZARN_DELIM_NONE);

// Four header bytes, first in memory first, as one value.
inline std::uint32_t header(unsigned b0, unsigned b1, unsigned b2,
                            unsigned b3) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return b0 << 24 | b1 << 16 | b2 << 8 | b3;
#else
  return b0 | b1 << 8 | b2 << 16 | b3 << 24;
#endif
}
inline void store_header(void* to, std::uint32_t h) { std::memcpy(to, &h, 4); }

// memcpy for the short texts of identifiers (`n` at least 1): two
// overlapping fixed-size copies, or three single characters below four, which
// compile to a few moves at every level, where a call of memcpy costs more
// than the copy.
inline void copy_text(char* to, const char* from, std::size_t n) {
  if (n < 4) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  } else if (n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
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

}  // namespace

namespace {

// What is wrong with the text fields of an identifier's or a literal's
// record, or null: checked after its flags, before its text is read.
inline const char* text_fault(const zarn_token& r, std::size_t n_text) {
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
  // Every token is written in room taken once (a push_back per token is an
  // out-of-line call at -Og, much of the cost per token), each field stored
  // straight into it: a token built in a local and copied whole would be
  // read back wide right after its narrow stores, which stalls the copy.
  Token* t = out.tokens.extend(n);
  const zarn_token* const first = records;
  const zarn_token* const last = records + n;
  // The end of the innermost open group, and of the ones around it.
  Ends<zarn_token> ends;
  const zarn_token* end = last;
  // The index of `r`, for a message.
  auto index = [first](const zarn_token* r) {
    return static_cast<std::size_t>(r - first);
  };
  for (const zarn_token* r = first; r != last; ++r, ++t) {
    while (r == end) end = ends.pop();
    if (r->reserved != 0) return at(index(r), "reserved field set");
    t->span = r->span;
    // The kinds by how often they come: identifiers and punctuation are most
    // of any item.
    const std::uint8_t kind = r->kind;
    if (kind == ZARN_KIND_IDENT) {
      if (r->flags > ZARN_FLAG_RAW) return at(index(r), "bad flags");
      if (const char* fault = text_fault(*r, n_text)) {
        return at(index(r), fault);
      }
      const char* s = text + r->a;
      const bool raw = r->b > 2 && s[0] == 'r' && s[1] == '#';
      if (raw != (r->flags != 0)) {
        return at(index(r), "raw flag disagrees with the text");
      }
      store_header(t, header(ZARN_KIND_IDENT, 0, ZARN_DELIM_NONE, raw));
      t->span_open = t->span_close = tokens::kCallSite;
      t->extent = 0;
      t->text = tokens::Str(s, r->b);
    } else if (kind == ZARN_KIND_PUNCT) {
      if (r->flags > ZARN_FLAG_JOINT) return at(index(r), "bad flags");
      if (r->a > 0x7f || !is_host_punct(static_cast<char>(r->a))) {
        return at(index(r), "not a punctuation character");
      }
      if (r->b != 0 || r->c != 0) return at(index(r), "unused field set");
      // The flag is the spacing: Joint is 1, Alone 0.
      store_header(t, header(ZARN_KIND_PUNCT, r->flags, ZARN_DELIM_NONE, 0));
      t->span_open = t->span_close = tokens::kCallSite;
      t->extent = 0;
      t->text = tokens::Str(&tokens::kAsciiMarks[r->a - 0x20], 1);
    } else if (kind == ZARN_KIND_GROUP) {
      if (r->flags > ZARN_DELIM_NONE) return at(index(r), "bad delimiter");
      if (r->a > static_cast<std::size_t>(end - r - 1)) {
        return at(index(r), "group extends past its parent");
      }
      store_header(t, header(ZARN_KIND_GROUP, 0, r->flags, 0));
      t->span_open = r->b;
      t->span_close = r->c;
      t->extent = r->a;
      t->text = {};
      ends.push(end);
      end = r + 1 + r->a;
    } else if (kind == ZARN_KIND_LITERAL) {
      if (r->flags != 0) return at(index(r), "bad flags");
      if (const char* fault = text_fault(*r, n_text)) {
        return at(index(r), fault);
      }
      store_header(t, header(ZARN_KIND_LITERAL, 0, ZARN_DELIM_NONE, 0));
      t->span_open = t->span_close = tokens::kCallSite;
      t->extent = 0;
      t->text = tokens::Str(text + r->a, r->b);
    } else {
      return at(index(r), "unknown kind");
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
  const Token* const first = stream.tokens.data();
  const Token* const last = first + stream.size();
  out.records.clear();
  out.text.clear();
  // The records go into room taken once. The texts go into room that is
  // taken ahead, a guess of eight characters a token (never past the 4 GiB
  // that record offsets reach), and grown when a text does not fit: one
  // pass, one copy a text.
  zarn_token* r = out.records.extend(stream.size());
  constexpr std::size_t kMaxArena = 0xffffffff;
  std::size_t room =
      stream.size() < kMaxArena / 8 ? 8 * stream.size() : kMaxArena;
  char* text = out.text.extend(room);
  char* next = text;             // Where the next text goes.
  char* text_end = text + room;  // The end of the room.
  Ends<Token> ends;
  const Token* end = last;
  // The index of `t`, for a message.
  auto index = [first](const Token* t) {
    return static_cast<std::size_t>(t - first);
  };
  for (const Token* t = first; t != last; ++t, ++r) {
    while (t == end) end = ends.pop();
    // Every field is stored straight into the record: a record built in a
    // local and copied whole would be read back wide right after its narrow
    // stores, which stalls the copy.
    r->span = t->span;
    const Kind kind = t->kind;
    if (kind == Kind::Punct) {
      const tokens::Str mark = t->text;
      if (mark.size() != 1 || !is_host_punct(mark[0])) {
        return at(index(t), "not a punctuation character the host accepts");
      }
      // The flag is the spacing: Joint is 1, Alone 0.
      store_header(
          r, header(ZARN_KIND_PUNCT, static_cast<unsigned>(t->spacing), 0, 0));
      r->a = static_cast<unsigned char>(mark[0]);
      std::memset(&r->b, 0, 2 * sizeof(r->b));  // b and c.
      continue;
    }
    if (kind == Kind::Group) {
      if (t->extent > static_cast<std::size_t>(end - t - 1)) {
        return at(index(t), "group extends past its parent");
      }
      store_header(r, header(ZARN_KIND_GROUP,
                             static_cast<unsigned>(t->delimiter), 0, 0));
      r->a = t->extent;
      r->b = t->span_open;
      r->c = t->span_close;
      ends.push(end);
      end = t + 1 + t->extent;
      continue;
    }
    // An identifier or a literal.
    const std::size_t size = t->text.size();
    if (size == 0) return at(index(t), "empty text");
    const bool raw = t->raw & (kind == Kind::Ident);
    if (raw && (size <= 2 || t->text[0] != 'r' || t->text[1] != '#')) {
      return at(index(t), "raw identifier without `r#`");
    }
    store_header(r, header(static_cast<unsigned>(kind), raw, 0, 0));
    if (size > static_cast<std::size_t>(text_end - next)) {
      // The room is full: grow it, within the 4 GiB that offsets reach.
      const std::size_t offset = static_cast<std::size_t>(next - text);
      if (size > kMaxArena - offset) {
        return at(index(t), "text arena over 4 GiB");
      }
      std::size_t more = size > room ? size : room;
      if (more > kMaxArena - room) more = kMaxArena - room;
      out.text.extend(more);
      room += more;
      text = out.text.data();
      next = text + offset;
      text_end = text + room;
    }
    r->a = static_cast<std::uint32_t>(next - text);
    r->b = static_cast<std::uint32_t>(size);
    r->c = 0;
    copy_text(next, t->text.data(), size);
    next += size;
  }
  out.text.resize(static_cast<std::size_t>(next - text));
  return {};
}

}  // namespace zarn::abi
