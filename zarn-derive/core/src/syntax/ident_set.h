// A set of identifiers keyed by their plain text (no `r#`, exact and
// case-sensitive; spans play no part). The caller keeps the text alive. Small
// sets (the usual zero to three type parameters) are a plain vector searched
// in order; larger ones switch to hashing.
#ifndef ZARN_SYNTAX_IDENT_SET_H_
#define ZARN_SYNTAX_IDENT_SET_H_

#include <cstddef>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zarn::syntax {

class IdentSet {
 public:
  // Inserts `plain` (already without `r#`); returns false if it was present.
  bool insert(std::string_view plain) {
    if (contains(plain)) return false;
    if (!hashed_.empty() || small_.size() == kSmall) {
      if (hashed_.empty()) hashed_.insert(small_.begin(), small_.end());
      hashed_.insert(plain);
    }
    small_.push_back(plain);
    return true;
  }
  bool contains(std::string_view plain) const {
    if (!hashed_.empty()) return hashed_.count(plain) != 0;
    for (std::string_view entry : small_) {
      if (entry == plain) return true;
    }
    return false;
  }
  std::size_t size() const { return small_.size(); }
  bool empty() const { return small_.empty(); }
  // Entries in insertion order.
  const std::vector<std::string_view>& entries() const { return small_; }

 private:
  static constexpr std::size_t kSmall = 8;
  std::vector<std::string_view> small_;
  std::unordered_set<std::string_view> hashed_;
};

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_IDENT_SET_H_
