// A growable string of chars for the messages the core makes up (errors,
// panics): the part of std::string the core uses, on a Buffer, so that the
// files of the derive do without <string>.
#ifndef ZARN_TOKENS_TEXT_H_
#define ZARN_TOKENS_TEXT_H_

#include "tokens/buffer.h"
#include "tokens/str.h"

namespace zarn::tokens {

class Text {
 public:
  Text() = default;
  template <StringLike S>
  Text(const S& s) {  // NOLINT: converts like std::string.
    append(Str(s));
  }
  Text(const char* s) : Text(Str(s)) {}

  Text& append(Str s) {
    chars_.append(s.data(), s.data() + s.size());
    return *this;
  }
  Text& operator+=(Str s) { return append(s); }
  Text& operator+=(char c) {
    chars_.push_back(c);
    return *this;
  }
  void push_back(char c) { chars_.push_back(c); }
  // Appends `n` in decimal.
  Text& append_number(unsigned long long n) {
    char digits[20];
    int i = 0;
    do {
      digits[i++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (i > 0) push_back(digits[--i]);
    return *this;
  }
  void clear() { chars_.clear(); }
  void reserve(std::size_t n) { chars_.reserve(n); }

  Str view() const { return Str(chars_.data(), chars_.size()); }
  const char* data() const { return chars_.data(); }
  std::size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }

  // Against any string (Text, Str, std::string, std::string_view).
  template <StringLike S>
  friend bool operator==(const Text& a, const S& b) {
    return a.view() == Str(b);
  }
  friend bool operator==(const Text& a, const char* b) {
    return a.view() == Str(b);
  }

 private:
  Buffer<char> chars_;
};

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_TEXT_H_
