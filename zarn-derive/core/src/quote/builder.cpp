// The token builder's out-of-line pieces.
#include "quote/builder.h"

namespace zarn::quote {

Builder& Builder::ident_in_new_room(tokens::Str text, tokens::Span span) {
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

std::size_t Builder::open_group(Delimiter delimiter) {
  Token* t = slot();
  *t = internal::kMarkToken;
  t->kind = tokens::Kind::Group;
  t->delimiter = delimiter;
  return static_cast<std::size_t>(t - out_.tokens.data());
}

void Builder::close_group(std::size_t at) {
  out_.tokens[at].extent = static_cast<std::uint32_t>(size() - at - 1);
}

// A fixed amount of room, or what a long run of copied tokens needs: the
// buffer's own growth keeps appending amortised, and giving the room back
// (stream()) then costs nothing more than taking it again.
void Builder::make_room(std::size_t n) {
  constexpr std::size_t kRoom = 64;
  out_.tokens.resize(size());
  const std::size_t room = n > kRoom ? n : kRoom;
  next_ = out_.tokens.extend(room);
  end_ = next_ + room;
}

Builder& Builder::append(const Token* begin, const Token* end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > static_cast<std::size_t>(end_ - next_)) {
    // A run longer than the room left goes to the stream as it is, in one
    // copy.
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

Builder& Builder::place_since(std::size_t from, tokens::Span at) {
  const tokens::Span span = tokens::located_at(at);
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
