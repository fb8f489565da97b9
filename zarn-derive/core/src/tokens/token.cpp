// Stream building and the arena.
#include "tokens/token.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zarn::tokens {

// An arena block is the previous block's address followed by its characters.
constexpr std::size_t kBlockSize = 4096;
constexpr std::size_t kLink = sizeof(char*);

void TokenStream::append(const TokenStream& other) {
  tokens.append(other.tokens.begin(), other.tokens.end());
}

void TokenStream::append(const Token* begin, const Token* end) {
  tokens.append(begin, end);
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
  while (blocks_ != nullptr) {
    char* previous;
    std::memcpy(&previous, blocks_, kLink);
    std::free(blocks_);
    blocks_ = previous;
  }
}

char* Arena::allocate(std::size_t n) {
  if (n > left_) {
    std::size_t size = n > kBlockSize ? n : kBlockSize;
    if (size > static_cast<std::size_t>(-1) - kLink) throw std::bad_alloc();
    // Not zeroed: the caller fills it.
    char* block = static_cast<char*>(std::malloc(kLink + size));
    if (block == nullptr) throw std::bad_alloc();
    std::memcpy(block, &blocks_, kLink);
    blocks_ = block;
    cur_ = block + kLink;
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
