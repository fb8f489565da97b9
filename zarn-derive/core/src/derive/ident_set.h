// A set of identifiers keyed by their plain text (no `r#`, exact and
// case-sensitive; spans play no part). The caller keeps the text alive. Small
// sets (the usual zero to three type parameters) are searched in order;
// larger ones also keep an open-addressing hash table of the same views.
#ifndef ZARN_DERIVE_IDENT_SET_H_
#define ZARN_DERIVE_IDENT_SET_H_

#include <cstddef>

#include "tokens/buffer.h"
#include "tokens/str.h"

namespace zarn::syntax {

class IdentSet {
 public:
  // Inserts `plain` (already without `r#`); returns false if it was present.
  bool insert(tokens::Str plain) {
    if (contains(plain)) return false;
    if (plain.data() == nullptr) plain = tokens::Str("", 0);
    entries_.push_back(plain);
    if (entries_.size() > kSmall) {
      if (2 * entries_.size() > slots_.size()) {
        rehash();
      } else {
        place(plain);
      }
    }
    return true;
  }
  bool contains(tokens::Str plain) const {
    if (slots_.empty()) {
      for (tokens::Str entry : entries_) {
        if (entry == plain) return true;
      }
      return false;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash(plain) & mask;; i = (i + 1) & mask) {
      if (slots_[i].data() == nullptr) return false;
      if (slots_[i] == plain) return true;
    }
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Entries in insertion order.
  const tokens::Buffer<tokens::Str>& entries() const { return entries_; }

 private:
  static constexpr std::size_t kSmall = 8;

  static std::size_t hash(tokens::Str s) {
    std::size_t h = 14695981039346656037ull;  // FNV-1a
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
  }
  // Empty slots hold a view with a null data pointer; insert gives every
  // entry a non-null one.
  void place(tokens::Str s) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash(s) & mask;
    while (slots_[i].data() != nullptr) i = (i + 1) & mask;
    slots_[i] = s;
  }
  void rehash() {
    std::size_t n = 32;
    while (n < 4 * entries_.size()) n *= 2;
    slots_.clear();
    slots_.resize(n);
    for (tokens::Str e : entries_) place(e);
  }

  tokens::Buffer<tokens::Str> entries_;
  tokens::Buffer<tokens::Str> slots_;  // Empty until the set is large.
};

}  // namespace zarn::syntax

#endif  // ZARN_DERIVE_IDENT_SET_H_
