// Stream building and the arena.
#include "tokens/token.h"

#include <cstring>
#include <new>

#include "tokens/scratch.h"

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

std::size_t substituted_size(std::uint32_t first, std::uint32_t last,
                             const Substitution* subs, std::size_t n) {
  std::size_t size = last - first;
  for (std::size_t k = 0; k < n; ++k) {
    size = size - (subs[k].last - subs[k].first) + subs[k].count;
  }
  return size;
}

Token* copy_substituted(const Token* tokens, std::uint32_t first,
                        std::uint32_t last, const Substitution* subs,
                        std::size_t n, Token* out) {
  std::uint32_t i = first;
  for (std::size_t k = 0;; ++k) {
    const std::uint32_t stop = k < n ? subs[k].first : last;
    // The run before the next substitution is copied as it is, then the
    // headers in it of the groups that hold the substitution (their trees
    // reach past `stop`) get the extent of their substituted contents.
    Token* run = out;
    for (std::uint32_t j = i; j < stop; ++j) *out++ = tokens[j];
    if (k == n) return out;
    for (std::uint32_t h = i; h < stop;) {
      const Token& t = tokens[h];
      const std::uint32_t end = h + 1 + (t.kind == Kind::Group ? t.extent : 0);
      if (end <= stop) {
        h = end;
        continue;
      }
      std::uint32_t extent = t.extent;
      for (std::size_t s = k; s < n && subs[s].first < end; ++s) {
        extent = extent - (subs[s].last - subs[s].first) + subs[s].count;
      }
      run[h - i].extent = extent;
      ++h;
    }
    for (std::uint32_t r = 0; r < subs[k].count; ++r) *out++ = subs[k].with[r];
    i = subs[k].last;
  }
}

Arena::~Arena() {
  while (blocks_ != nullptr) {
    char* previous;
    std::memcpy(&previous, blocks_, kLink);
    release_memory(blocks_);
    blocks_ = previous;
  }
}

char* Arena::allocate(std::size_t n) {
  if (n > left_) {
    std::size_t size = n > kBlockSize ? n : kBlockSize;
    if (size > static_cast<std::size_t>(-1) - kLink) throw std::bad_alloc();
    // Not zeroed: the caller fills it.
    char* block = static_cast<char*>(take_memory(kLink + size));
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

tokens::Str Arena::store(tokens::Str text) {
  if (text.empty()) return {};
  char* out = allocate(text.size());
  std::memcpy(out, text.data(), text.size());
  return tokens::Str(out, text.size());
}

}  // namespace zarn::tokens
