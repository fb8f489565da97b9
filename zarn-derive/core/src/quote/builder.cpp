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

}  // namespace zarn::quote
