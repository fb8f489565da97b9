// What the core asks of a compiler beyond standard C++20, in one place, with
// a branch for each compiler family; every other file of the core is
// standard C++ and names no compiler. docs/performance.md records why each
// marker that is used stays.
#ifndef ZARN_BASE_COMPILER_H_
#define ZARN_BASE_COMPILER_H_

// On the C entry's functions: they stay visible when the core is compiled
// with hidden visibility, as build.rs compiles it for ELF and Mach-O. A
// Windows archive is linked by symbol name and needs nothing.
#if defined(_WIN32)
#define ZARN_EXPORT
#elif defined(__GNUC__)
#define ZARN_EXPORT __attribute__((visibility("default")))
#else
#define ZARN_EXPORT
#endif

// Inlines a function at every optimisation level, -Og included.
#if defined(_MSC_VER) && !defined(__clang__)
#define ZARN_ALWAYS_INLINE __forceinline
#elif defined(__GNUC__)
#define ZARN_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define ZARN_ALWAYS_INLINE inline
#endif

// Keeps a function out of its callers, for a rare case whose locals would
// otherwise enlarge the stack frame of a recursive caller.
#if defined(_MSC_VER) && !defined(__clang__)
#define ZARN_NOINLINE __declspec(noinline)
#elif defined(__GNUC__)
#define ZARN_NOINLINE __attribute__((noinline))
#else
#define ZARN_NOINLINE
#endif

// strlen that folds to a constant for a literal, at every optimisation level,
// as std::char_traits<char>::length does (with the same builtin, in each of
// the three standard libraries); <string> itself costs every unit of the
// derive more to parse than most of its files.
#if defined(__GNUC__) || defined(__clang__) || defined(_MSC_VER)
#define ZARN_CONSTEXPR_STRLEN(s) __builtin_strlen(s)
#else
#define ZARN_CONSTEXPR_STRLEN(s) ::zarn::base::constexpr_strlen(s)
#include <cstddef>
namespace zarn::base {
constexpr std::size_t constexpr_strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}
}  // namespace zarn::base
#endif

// Whether the core is built under AddressSanitizer (GCC, Clang and MSVC).
#if defined(__SANITIZE_ADDRESS__)
#define ZARN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZARN_ADDRESS_SANITIZER
#define ZARN_ADDRESS_SANITIZER 0
#endif

#endif  // ZARN_BASE_COMPILER_H_
