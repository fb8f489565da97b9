// A read-only view of characters: the part of std::string_view that the core
// uses, in a header that includes nothing, because <string_view> alone costs
// every unity unit of the derive more to parse than most of its files.
//
// It converts both ways with the standard strings, so that the tools and the
// tests can keep theirs: any contiguous string with data() and size()
// (std::string, std::string_view, Text) converts to a Str, and a Str converts
// to any type built from a pointer and a length (std::string,
// std::string_view). Comparisons with those strings take the Str side, and
// any stream with write() (std::ostream) prints one.
#ifndef ZARN_TOKENS_STR_H_
#define ZARN_TOKENS_STR_H_

#include <cstddef>

#include "base/compiler.h"

namespace zarn::tokens {

// std::move without <utility>.
template <class T>
constexpr T&& move(T& value) noexcept {
  return static_cast<T&&>(value);
}

// A contiguous string of chars: std::string, std::string_view, Text, Str.
template <class S>
concept StringLike = requires(const S& s) {
  static_cast<const char*>(s.data());
  static_cast<std::size_t>(s.size());
};

class Str {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr Str() = default;
  constexpr Str(const char* data, std::size_t size)
      : data_(data), size_(size) {}
  // A NUL-terminated string, such as a literal.
  constexpr Str(const char* s)  // NOLINT: converts like a std::string_view.
      : data_(s), size_(ZARN_CONSTEXPR_STRLEN(s)) {}
  template <StringLike S>
  constexpr Str(const S& s) : data_(s.data()), size_(s.size()) {}  // NOLINT

  template <class V>
  requires requires(const char* p, std::size_t n) { V(p, n); }
  constexpr operator V() const {  // NOLINT: converts like a std::string_view.
    return V(data_, size_);
  }

  constexpr const char* data() const { return data_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const char* begin() const { return data_; }
  constexpr const char* end() const { return data_ + size_; }
  constexpr char operator[](std::size_t i) const { return data_[i]; }
  constexpr char front() const { return data_[0]; }
  constexpr char back() const { return data_[size_ - 1]; }

  // The characters from `pos` on, at most `n` of them; `pos` must not be
  // past the end.
  constexpr Str substr(std::size_t pos, std::size_t n = npos) const {
    const std::size_t left = size_ - pos;
    return Str(data_ + pos, n < left ? n : left);
  }
  constexpr bool starts_with(Str prefix) const {
    return size_ >= prefix.size_ && substr(0, prefix.size_) == prefix;
  }

  friend constexpr bool operator==(Str a, Str b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i) {
      if (a.data_[i] != b.data_[i]) return false;
    }
    return true;
  }
  // Against another string type, without converting the Str to it.
  template <StringLike S>
  friend constexpr bool operator==(Str a, const S& b) {
    return a == Str(b);
  }

  template <class Stream>
  requires requires(Stream& os, const char* p, long n) { os.write(p, n); }
  friend Stream& operator<<(Stream& os, Str s) {
    os.write(s.data_, static_cast<long>(s.size_));
    return os;
  }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_STR_H_
