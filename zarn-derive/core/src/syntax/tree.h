// Building blocks of the syntax tree: an owning pointer with deep copy and deep
// equality, the separated list used by every comma or `+` list, and lifetimes.
// Every node keeps the tokens it was parsed from, so printing a node is
// emitting its fields in order and spans survive a round trip. Copying a node
// copies the whole subtree; `==` compares whole subtrees, spans included.
#ifndef ZARN_SYNTAX_TREE_H_
#define ZARN_SYNTAX_TREE_H_

#include <type_traits>
#include <optional>
#include <utility>
#include <vector>

#include "tokens/token.h"

namespace zarn::syntax {

using tokens::Delimiter;
using tokens::Span;
using tokens::Token;
using tokens::TokenStream;

// An owning, nullable pointer with value semantics. T may be incomplete where
// Box<T> is declared; it must be complete where a Box<T> is copied, compared or
// destroyed.
template <class T>
class Box {
 public:
  Box() = default;
  Box(T value) : p_(new T(std::move(value))) {}
  Box(const Box& o) : p_(o.p_ ? new T(*o.p_) : nullptr) {}
  Box(Box&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Box& operator=(const Box& o) {
    if (this != &o) {
      T* copy = o.p_ ? new T(*o.p_) : nullptr;
      delete p_;
      p_ = copy;
    }
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) {
      delete p_;
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~Box() { delete p_; }

  explicit operator bool() const { return p_ != nullptr; }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_; }
  const T* operator->() const { return p_; }
  T* get() { return p_; }
  const T* get() const { return p_; }

  friend bool operator==(const Box& a, const Box& b) {
    if (!a.p_ || !b.p_) return !a.p_ && !b.p_;
    return *a.p_ == *b.p_;
  }

 private:
  // Owned. A plain pointer rather than std::unique_ptr keeps <memory> (a
  // quarter of a second of compile time for every file that includes the
  // tree) out of the tree's headers.
  T* p_ = nullptr;
};

// The special members and equality of a node that wraps a OneOf
// `kind`, declared here and defined in one translation unit: the special
// members (defaulted) by ZARN_NODE_DEFINE, equality by hand (clang 14 crashes
// on an out-of-line defaulted comparison). Copying, destroying or comparing the variant instantiates
// the whole subtree of node types below it; out of line, that happens once
// for the library instead of in every file that handles such a node. A node
// converts from any of its alternatives: `Type{TypePath{...}}`.
#define ZARN_NODE_DECLARE(T)                                               \
  T();                                                                     \
  template <class K,                                                       \
            class = std::enable_if_t<!std::is_same_v<std::decay_t<K>, T>>> \
  T(K&& alternative) : kind(std::forward<K>(alternative)) {}               \
  T(const T&);                                                             \
  T(T&&) noexcept;                                                         \
  T& operator=(T&&) noexcept;                                              \
  ~T();                                                                    \
  bool operator==(const T&) const

#define ZARN_NODE_DEFINE(T)                           \
  T::T() = default;                                   \
  T::T(const T&) = default;                           \
  T::T(T&&) noexcept = default;                       \
  T& T::operator=(T&&) noexcept = default;            \
  T::~T() = default

// `::`, `->`, `=>`, `..`, `...`, `..=`: a run of punctuation tokens kept as
// written (the first ones joint).
struct Punct2 {
  Token first;
  Token second;
  bool operator==(const Punct2&) const = default;
};

// Items separated by Sep (a Token, or Punct2 for `::`). There is one separator
// after every item but the last, where it is optional: seps.size() is
// items.size() or items.size() - 1.
template <class T, class Sep = Token>
struct Punctuated {
  std::vector<T> items;
  std::vector<Sep> seps;

  bool empty() const { return items.empty(); }
  std::size_t size() const { return items.size(); }
  bool trailing() const { return !items.empty() && seps.size() == items.size(); }
  void push(T item) {
    items.push_back(std::move(item));
  }
  void push_sep(Sep sep) { seps.push_back(std::move(sep)); }
  bool operator==(const Punctuated&) const = default;
};

// `'a`: the apostrophe (joint) and the identifier, each with its own span.
struct Lifetime {
  Token apostrophe;
  Token ident;
  // The invisible group that a macro_rules! `$lt:lifetime` arrives in.
  std::optional<Token> group;
  bool operator==(const Lifetime&) const = default;
};

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_TREE_H_
