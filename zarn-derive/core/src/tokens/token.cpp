// Stream building, the cursor and the arena.
#include "tokens/token.h"

#include <cstring>

namespace zarn::tokens {

void TokenStream::append(const TokenStream& other) {
  tokens.insert(tokens.end(), other.tokens.begin(), other.tokens.end());
}

void TokenStream::append(const Token* begin, const Token* end) {
  tokens.insert(tokens.end(), begin, end);
}

std::size_t TokenStream::open_group(const Token& header) {
  tokens.push_back(header);
  tokens.back().kind = Kind::Group;
  return tokens.size() - 1;
}

void TokenStream::close_group(std::size_t index) {
  tokens[index].extent = static_cast<std::uint32_t>(tokens.size() - index - 1);
}

Arena::~Arena() {
  for (char* block : blocks_) delete[] block;
}

char* Arena::allocate(std::size_t n) {
  if (n > left_) {
    std::size_t size = n > 4096 ? n : 4096;
    // Room first, so that a failing push_back cannot leak the block. The
    // block is not zeroed: the caller fills it.
    if (blocks_.size() == blocks_.capacity()) {
      blocks_.reserve(blocks_.empty() ? 8 : 2 * blocks_.size());
    }
    blocks_.push_back(new char[size]);
    cur_ = blocks_.back();
    left_ = size;
  }
  char* out = cur_;
  cur_ += n;
  left_ -= n;
  return out;
}

std::string_view Arena::store(std::string_view text) {
  if (text.empty()) return {};
  char* out = allocate(text.size());
  std::memcpy(out, text.data(), text.size());
  return std::string_view(out, text.size());
}

}  // namespace zarn::tokens
