// The token builder's out-of-line pieces.
#include "quote/builder.h"

namespace zarn::quote {

// The tokens below write only what differs from a default token: the room
// holds default tokens, which are punctuation, alone, at the call site.
static_assert(Token{}.kind == tokens::Kind::Punct &&
              Token{}.spacing == tokens::Spacing::Alone &&
              Token{}.span == tokens::kCallSite && Token{}.extent == 0 &&
              Token{}.text.empty());

Builder& Builder::ident_in_new_room(tokens::Str text,
                                    tokens::Span span) {
  make_room();
  return ident(text, span);
}

Builder& Builder::punct_in_new_room(tokens::Str marks) {
  make_room(marks.size());
  return punct(marks);
}

Builder& Builder::token_in_new_room(const Token& token) {
  make_room();
  return this->token(token);
}

Builder& Builder::lifetime(const Lifetime& lt, const Lifetime& at) {
  Token* apostrophe = slot();
  *apostrophe = lt.apostrophe;
  apostrophe->span = at.apostrophe.span;
  Token* ident = slot();
  *ident = lt.ident;
  ident->span = at.ident.span;
  return *this;
}

Builder& Builder::static_lifetime() {
  punct("'");
  next_[-1].spacing = tokens::Spacing::Joint;
  Token* ident = slot();
  ident->kind = tokens::Kind::Ident;
  ident->text = "static";
  return *this;
}

std::size_t Builder::open_group(Delimiter delimiter) {
  Token* t = slot();
  t->kind = tokens::Kind::Group;
  t->delimiter = delimiter;
  return static_cast<std::size_t>(t - out_.tokens.data());
}

void Builder::close_group(std::size_t at) {
  out_.tokens[at].extent = static_cast<std::uint32_t>(size() - at - 1);
}

// A run of default tokens that room is copied from, a block at a time.
constexpr std::size_t kRoom = 64;
constexpr Token kDefaultRoom[kRoom] = {};

void Builder::make_room(std::size_t n) {
  // A fixed amount of room, or what a long run of copied tokens needs: the
  // buffer's own growth keeps appending amortised, and giving the room back
  // (stream()) then costs nothing more than taking it again.
  const std::size_t used = size();
  const std::size_t room = n > kRoom ? n : kRoom;
  out_.tokens.resize(used);
  Token* const first = out_.tokens.extend(room);
  for (std::size_t done = 0; done < room; done += kRoom) {
    const std::size_t run = room - done < kRoom ? room - done : kRoom;
    __builtin_memcpy(static_cast<void*>(first + done), kDefaultRoom,
                     run * sizeof(Token));
  }
  next_ = first;
  end_ = first + room;
}

Builder& Builder::append(const Token* begin, const Token* end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > static_cast<std::size_t>(end_ - next_)) {
    // A run longer than the room left goes to the stream as it is: made
    // room would be written twice, as default tokens and then as these.
    sync();
    out_.append(begin, end);
    return *this;
  }
  for (; begin != end; ++begin) *next_++ = *begin;
  return *this;
}

Builder& Builder::append_substituted(const Token* tokens, std::uint32_t first,
                                     std::uint32_t last,
                                     const tokens::Substitution* subs,
                                     std::size_t n) {
  const std::size_t size = tokens::substituted_size(first, last, subs, n);
  if (size > static_cast<std::size_t>(end_ - next_)) make_room(size);
  next_ = tokens::copy_substituted(tokens, first, last, subs, n, next_);
  return *this;
}

Builder& Builder::place_since(std::size_t from, tokens::Span span) {
  Token* const end = out_.tokens.data() + size();
  for (Token* t = out_.tokens.data() + from; t < end; ++t) {
    if (t->span == tokens::kCallSite) t->span = span;
    if (t->kind != tokens::Kind::Group) continue;
    if (t->span_open == tokens::kCallSite) t->span_open = span;
    if (t->span_close == tokens::kCallSite) t->span_close = span;
  }
  return *this;
}

}  // namespace zarn::quote
