// A set of small values compared with == (text views, pointers), kept in
// insertion order. A few entries are searched in order; from nine on, a hash
// table of their indices is kept beside them, so that a large set (hundreds
// of type parameters, or of invisible groups) stays linear to fill.
#ifndef ZARN_TOKENS_SET_H_
#define ZARN_TOKENS_SET_H_

#include <cstddef>
#include <cstdint>

#include "tokens/buffer.h"
#include "tokens/str.h"

namespace zarn::tokens {

// FNV-1a of the characters: equal texts hash alike, whatever their storage.
inline std::size_t hash_of(Str s) {
  std::size_t h = 14695981039346656037ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}
inline std::size_t hash_of(const void* p) {
  return static_cast<std::size_t>(
      (reinterpret_cast<std::uintptr_t>(p) * 0x9E3779B97F4A7C15ull) >> 16);
}

template <class T>
class Set {
 public:
  // Inserts `value`; returns false if it was present.
  bool insert(const T& value) {
    if (contains(value)) return false;
    entries_.push_back(value);
    if (entries_.size() > kSmall) {
      if (2 * entries_.size() > slots_.size()) {
        rehash();
      } else {
        place(entries_.size() - 1);
      }
    }
    return true;
  }
  bool contains(const T& value) const {
    if (slots_.empty()) {
      for (const T& entry : entries_) {
        if (entry == value) return true;
      }
      return false;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash_of(value) & mask; slots_[i] != 0;
         i = (i + 1) & mask) {
      if (entries_[slots_[i] - 1] == value) return true;
    }
    return false;
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Entries in insertion order.
  const Buffer<T>& entries() const { return entries_; }

 private:
  static constexpr std::size_t kSmall = 8;

  // Slots hold an entry's index plus one, 0 when empty; the table is a power
  // of two, never more than half full.
  void place(std::size_t index) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash_of(entries_[index]) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<std::uint32_t>(index + 1);
  }
  void rehash() {
    std::size_t n = 32;
    while (n < 4 * entries_.size()) n *= 2;
    slots_.clear();
    slots_.resize(n);
    for (std::size_t i = 0; i < entries_.size(); ++i) place(i);
  }

  Buffer<T> entries_;
  Buffer<std::uint32_t> slots_;  // Empty while the set is small.
};

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_SET_H_
