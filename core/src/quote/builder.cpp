// The token builder's out-of-line pieces.
#include "quote/builder.h"

namespace zarn::quote {

using tokens::Spacing;

Builder& Builder::punct(std::string_view marks) {
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // For "->", i = 0 gives a Joint '-' and i = 1 an Alone '>'; empty marks append nothing.
    out_.push(tokens::make_punct(
        marks[i], i + 1 < marks.size() ? Spacing::Joint : Spacing::Alone));
  }
  return *this;
}

Builder& Builder::static_lifetime() {
  // The apostrophe is its own token, so the identifier's text has none.
  out_.push(tokens::make_punct('\'', Spacing::Joint));
  out_.push(tokens::make_ident("static"));
  return *this;
}

}  // namespace zarn::quote
