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
// ones on the heap.
class Ends {
 public:
  [[gnu::always_inline]] void push(std::size_t e) {
    if (n_ < kLocal) {
      local_[n_] = e;
    } else {
      more_.push_back(e);
    }
    ++n_;
  }
  [[gnu::always_inline]] std::size_t pop() {
    --n_;
    if (n_ < kLocal) return local_[n_];
    const std::size_t e = more_.back();
    more_.pop_back();
    return e;
  }

 private:
  static constexpr std::size_t kLocal = 32;
  std::size_t local_[kLocal];
  std::size_t n_ = 0;
  tokens::Buffer<std::size_t> more_;
};

// memcpy for the short texts of identifiers: two overlapping fixed-size
// copies, which compile to a few moves at every level, where a call of
// memcpy costs more than the copy.
[[gnu::always_inline]] inline void copy_text(char* to, const char* from,
                                             std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    __builtin_memcpy(&head, from, 8);
    __builtin_memcpy(&tail, from + n - 8, 8);
    __builtin_memcpy(to, &head, 8);
    __builtin_memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    __builtin_memcpy(&head, from, 4);
    __builtin_memcpy(&tail, from + n - 4, 4);
    __builtin_memcpy(to, &head, 4);
    __builtin_memcpy(to + n - 4, &tail, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    __builtin_memcpy(to, from, n);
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
  // Ends of the open groups, innermost last; the whole stream ends at n.
  Ends ends;
  std::size_t end = n;
  for (std::size_t i = 0; i < n; ++i, ++t) {
    while (i == end) end = ends.pop();
    const zarn_token& r = records[i];
    if (r.reserved != 0) return at(i, "reserved field set");
    t->span = r.span;
    switch (r.kind) {
      case ZARN_KIND_IDENT:
      case ZARN_KIND_LITERAL: {
        const bool ident = r.kind == ZARN_KIND_IDENT;
        if (r.flags > (ident ? ZARN_FLAG_RAW : 0u)) return at(i, "bad flags");
        if (r.b == 0) return at(i, "empty text");
        if (std::uint64_t{r.a} + r.b > n_text) {
          return at(i, "text out of range");
        }
        if (r.c != 0) return at(i, "unused field set");
        const char* s = text + r.a;
        t->text = tokens::Str(s, r.b);
        t->spacing = Spacing::Alone;
        t->delimiter = Delimiter::None;
        t->span_open = t->span_close = tokens::kCallSite;
        t->extent = 0;
        if (ident) {
          t->kind = Kind::Ident;
          t->raw = r.b > 2 && s[0] == 'r' && s[1] == '#';
          if (t->raw != ((r.flags & ZARN_FLAG_RAW) != 0)) {
            return at(i, "raw flag disagrees with the text");
          }
        } else {
          t->kind = Kind::Literal;
          t->raw = false;
        }
        break;
      }
      case ZARN_KIND_PUNCT:
        if (r.flags > ZARN_FLAG_JOINT) return at(i, "bad flags");
        if (r.a > 0x7f || !is_host_punct(static_cast<char>(r.a))) {
          return at(i, "not a punctuation character");
        }
        if (r.b != 0 || r.c != 0) return at(i, "unused field set");
        t->kind = Kind::Punct;
        t->delimiter = Delimiter::None;
        t->raw = false;
        t->span_open = t->span_close = tokens::kCallSite;
        t->extent = 0;
        t->spacing = (r.flags & ZARN_FLAG_JOINT) ? Spacing::Joint
                                                 : Spacing::Alone;
        t->text = tokens::Str(&tokens::kAsciiMarks[r.a - 0x20], 1);
        break;
      case ZARN_KIND_GROUP:
        if (r.flags > ZARN_DELIM_NONE) return at(i, "bad delimiter");
        if (r.a > end - i - 1) return at(i, "group extends past its parent");
        t->kind = Kind::Group;
        t->spacing = Spacing::Alone;
        t->raw = false;
        t->text = {};
        t->delimiter = static_cast<Delimiter>(r.flags);
        t->span_open = r.b;
        t->span_close = r.c;
        t->extent = r.a;
        ends.push(end);
        end = i + 1 + r.a;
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
  const Token* const in = stream.tokens.data();
  const std::size_t n = stream.size();
  out.records.clear();
  out.text.clear();
  // The records go into room taken once. The texts go into room that is
  // taken ahead, a guess of eight characters a token, and grown when a text
  // does not fit: one pass, one memcpy a text.
  zarn_token* r = out.records.extend(n);
  std::size_t room = 8 * n;
  char* text = out.text.extend(room);
  std::size_t offset = 0;
  Ends ends;
  std::size_t end = n;
  for (std::size_t i = 0; i < n; ++i, ++r) {
    while (i == end) end = ends.pop();
    const Token& t = in[i];
    // Every field is stored straight into the record: a record built in a
    // local and copied whole would be read back wide right after its narrow
    // stores, which stalls the copy.
    r->reserved = 0;
    r->span = t.span;
    switch (t.kind) {
      case Kind::Ident:
      case Kind::Literal: {
        const std::size_t size = t.text.size();
        if (size == 0) return at(i, "empty text");
        if (t.kind == Kind::Ident) {
          if (t.raw && (size <= 2 || t.text[0] != 'r' || t.text[1] != '#')) {
            return at(i, "raw identifier without `r#`");
          }
          r->kind = ZARN_KIND_IDENT;
          r->flags = t.raw ? ZARN_FLAG_RAW : 0;
        } else {
          r->kind = ZARN_KIND_LITERAL;
          r->flags = 0;
        }
        if (size > std::uint32_t{0xffffffff} - offset) {
          return at(i, "text arena over 4 GiB");
        }
        if (size > room - offset) {
          const std::size_t more = size > room ? size : room;
          out.text.extend(more);
          room += more;
          text = out.text.data();
        }
        r->a = static_cast<std::uint32_t>(offset);
        r->b = static_cast<std::uint32_t>(size);
        r->c = 0;
        copy_text(text + offset, t.text.data(), size);
        offset += size;
        break;
      }
      case Kind::Punct:
        if (t.text.size() != 1 || !is_host_punct(t.text[0])) {
          return at(i, "not a punctuation character the host accepts");
        }
        r->kind = ZARN_KIND_PUNCT;
        r->flags = t.spacing == Spacing::Joint ? ZARN_FLAG_JOINT : 0;
        r->a = static_cast<unsigned char>(t.text[0]);
        r->b = 0;
        r->c = 0;
        break;
      case Kind::Group:
        if (t.extent > end - i - 1) return at(i, "group extends past its parent");
        r->kind = ZARN_KIND_GROUP;
        r->flags = static_cast<std::uint8_t>(t.delimiter);
        r->a = t.extent;
        r->b = t.span_open;
        r->c = t.span_close;
        ends.push(end);
        end = i + 1 + t.extent;
        break;
    }
  }
  out.text.resize(offset);
  return {};
}

}  // namespace zarn::abi
