// OneOf<Ts...>: the tagged union behind every node with alternatives (a type
// is one of fourteen kinds, an expression one of thirty-seven). It does what
// the tree needs of std::variant and no more: construct from an alternative,
// emplace, copy, move, compare, get_if / holds_alternative / get and visit.
//
// Why not std::variant: every special member, comparison and visit of a
// std::variant goes through a stack of base classes, converting-constructor
// overload sets and constexpr visitation tables, which made it the largest
// part of the core's compile time. Here each operation is one table of plain
// functions, one per alternative, indexed by the tag.
//
// Moves of every alternative must not throw (the nodes' moves do not). A
// OneOf is never empty: assigning or emplacing builds the new alternative
// before the old one is destroyed (unless building it cannot throw), so a
// throwing copy leaves the old value.
#ifndef ZARN_SYNTAX_ONE_OF_H_
#define ZARN_SYNTAX_ONE_OF_H_

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace zarn::syntax {

// The alternative of a OneOf that holds nothing (a path segment without
// arguments, a unit struct's fields).
struct Empty {
  bool operator==(const Empty&) const = default;
};

namespace one_of_detail {

template <class T, class... Ts>
constexpr std::size_t index_of() {
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  for (std::size_t i = 0; i < sizeof...(Ts); ++i) {
    if (same[i]) return i;
  }
  return sizeof...(Ts);
}

template <class... Ts>
constexpr std::size_t max_size() {
  std::size_t sizes[] = {sizeof(Ts)...};
  std::size_t m = 0;
  for (std::size_t s : sizes) m = s > m ? s : m;
  return m;
}

template <class T>
void destroy(void* p) noexcept {
  static_cast<T*>(p)->~T();
}
template <class T>
void copy(void* to, const void* from) {
  ::new (to) T(*static_cast<const T*>(from));
}
template <class T>
void move(void* to, void* from) noexcept {
  ::new (to) T(std::move(*static_cast<T*>(from)));
}
template <class T>
bool equal(const void* a, const void* b) {
  return *static_cast<const T*>(a) == *static_cast<const T*>(b);
}

// A wrong get<T>: a fault in the caller, raised as an exception so that the
// C entry reports it rather than the process reading the wrong alternative.
[[noreturn]] void bad_access();

template <class T, class...>
struct First {
  using type = T;
};

template <class T, class Qualified>
using like_t = std::conditional_t<
    std::is_const_v<std::remove_reference_t<Qualified>>,
    std::conditional_t<std::is_lvalue_reference_v<Qualified>, const T&,
                       const T&&>,
    std::conditional_t<std::is_lvalue_reference_v<Qualified>, T&, T&&>>;

}  // namespace one_of_detail

template <class... Ts>
class OneOf {
  static_assert(sizeof...(Ts) > 0 && sizeof...(Ts) < 256);
  using First = typename one_of_detail::First<Ts...>::type;

 public:
  OneOf() { ::new (storage_) First(); }

  // From an alternative, by its exact type.
  template <class K, class T = std::decay_t<K>,
            std::size_t I = one_of_detail::index_of<T, Ts...>(),
            class = std::enable_if_t<(I < sizeof...(Ts))>>
  OneOf(K&& value) : index_(static_cast<unsigned char>(I)) {
    ::new (storage_) T(std::forward<K>(value));
  }

  OneOf(const OneOf& o) : index_(o.index_) {
    static constexpr void (*table[])(void*, const void*) = {
        &one_of_detail::copy<Ts>...};
    table[index_](storage_, o.storage_);
  }
  OneOf(OneOf&& o) noexcept : index_(o.index_) { move_from(o); }

  OneOf& operator=(const OneOf& o) {
    if (this != &o) {
      OneOf copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  OneOf& operator=(OneOf&& o) noexcept {
    if (this != &o) {
      destroy();
      index_ = o.index_;
      move_from(o);
    }
    return *this;
  }

  template <class K, class T = std::decay_t<K>,
            std::size_t I = one_of_detail::index_of<T, Ts...>(),
            class = std::enable_if_t<(I < sizeof...(Ts))>>
  OneOf& operator=(K&& value) {
    emplace<T>(std::forward<K>(value));
    return *this;
  }

  ~OneOf() { destroy(); }

  // Replaces the value by a T built from args; returns the new value.
  template <class T, class... Args>
  T& emplace(Args&&... args) {
    constexpr std::size_t i = one_of_detail::index_of<T, Ts...>();
    static_assert(i < sizeof...(Ts), "not an alternative of this OneOf");
    if constexpr (std::is_nothrow_constructible_v<T, Args...>) {
      destroy();
      ::new (storage_) T(std::forward<Args>(args)...);
    } else {
      T fresh(std::forward<Args>(args)...);
      destroy();
      ::new (storage_) T(std::move(fresh));
    }
    index_ = static_cast<unsigned char>(i);
    return *std::launder(reinterpret_cast<T*>(storage_));
  }

  std::size_t index() const { return index_; }

  bool operator==(const OneOf& o) const {
    static constexpr bool (*table[])(const void*, const void*) = {
        &one_of_detail::equal<Ts>...};
    return index_ == o.index_ && table[index_](storage_, o.storage_);
  }

  // The value as a T, or null when it holds another alternative.
  template <class T>
  T* get_if() {
    constexpr std::size_t i = one_of_detail::index_of<T, Ts...>();
    static_assert(i < sizeof...(Ts), "not an alternative of this OneOf");
    return index_ == i ? std::launder(reinterpret_cast<T*>(storage_)) : nullptr;
  }
  template <class T>
  const T* get_if() const {
    return const_cast<OneOf*>(this)->template get_if<T>();
  }

  // Calls f with the value as its own type, keeping the OneOf's constness
  // and value category. Every call must return the same type.
  template <class F, class Self>
  static decltype(auto) visit(F&& f, Self&& self) {
    using R = decltype(std::forward<F>(f)(
        std::declval<one_of_detail::like_t<First, Self&&>>()));
    static constexpr R (*table[])(F&&, void*) = {&call<R, Ts, F, Self>...};
    return table[self.index_](std::forward<F>(f),
                              const_cast<unsigned char*>(self.storage_));
  }

 private:
  template <class R, class T, class F, class Self>
  static R call(F&& f, void* p) {
    return std::forward<F>(f)(static_cast<one_of_detail::like_t<T, Self&&>>(
        *std::launder(static_cast<T*>(p))));
  }

  void destroy() noexcept {
    static constexpr void (*table[])(void*) = {&one_of_detail::destroy<Ts>...};
    table[index_](storage_);
  }
  void move_from(OneOf& o) noexcept {
    static constexpr void (*table[])(void*, void*) = {
        &one_of_detail::move<Ts>...};
    table[index_](storage_, o.storage_);
  }

  alignas(Ts...) unsigned char storage_[one_of_detail::max_size<Ts...>()];
  unsigned char index_ = 0;
};

// The std::variant-style free functions, found by argument-dependent lookup.
template <class T, class... Ts>
T* get_if(OneOf<Ts...>* v) {
  return v ? v->template get_if<T>() : nullptr;
}
template <class T, class... Ts>
const T* get_if(const OneOf<Ts...>* v) {
  return v ? v->template get_if<T>() : nullptr;
}
template <class T, class... Ts>
bool holds_alternative(const OneOf<Ts...>& v) {
  return v.template get_if<T>() != nullptr;
}
template <class T, class... Ts>
T& get(OneOf<Ts...>& v) {
  if (T* p = v.template get_if<T>()) return *p;
  one_of_detail::bad_access();
}
template <class T, class... Ts>
const T& get(const OneOf<Ts...>& v) {
  if (const T* p = v.template get_if<T>()) return *p;
  one_of_detail::bad_access();
}
template <class F, class V,
          class = decltype(std::remove_cvref_t<V>::visit(std::declval<F>(),
                                                          std::declval<V>()))>
decltype(auto) visit(F&& f, V&& v) {
  return std::remove_cvref_t<V>::visit(std::forward<F>(f), std::forward<V>(v));
}

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_ONE_OF_H_
