// The token builder's out-of-line pieces.
#include "quote/builder.h"

namespace zarn::quote {

void Builder::make_room() {
  // A fixed amount of room: the vector's own growth keeps appending
  // amortised, and giving the room back (stream(), which printing a node
  // calls) then costs nothing more than taking it again.
  constexpr std::size_t kRoom = 64;
  const std::size_t used = size();
  out_.tokens.resize(used + kRoom);
  next_ = out_.tokens.data() + used;
  end_ = out_.tokens.data() + out_.tokens.size();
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
