// Measures how deep a walk takes the stack: runs it on a thread whose stack
// is a buffer filled with a pattern, and counts the bytes overwritten. Used
// by the depth tests, which require every walk at the nesting bound to fit in
// half of a small (2 MiB) thread stack.
#ifndef ZARN_TESTS_STACK_PROBE_H_
#define ZARN_TESTS_STACK_PROBE_H_

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace zarn::test {

// AddressSanitizer's redzones make frames several times larger: under it the
// stack is larger and the budget is not checked.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kUnderAddressSanitizer = __has_feature(address_sanitizer);
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
inline constexpr bool kCheckBudget = !kUnderAddressSanitizer;
inline constexpr std::size_t kStack =
    kUnderAddressSanitizer ? std::size_t{32} << 20 : std::size_t{2} << 20;
inline constexpr std::size_t kBudget = (std::size_t{2} << 20) / 2;

// Runs `body` on a thread whose stack is `buffer` and returns how many bytes
// of it were written: the deepest the stack went.
inline std::size_t stack_high_water(std::vector<unsigned char>& buffer,
                                    const std::function<void()>& body) {
  std::memset(buffer.data(), 0xA5, buffer.size());
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, buffer.data(), buffer.size());
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  auto* arg = const_cast<std::function<void()>*>(&body);
  EXPECT_EQ(pthread_create(&thread, &attr, run, arg), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  std::size_t untouched = 0;  // The stack grows down from the end.
  while (untouched < buffer.size() && buffer[untouched] == 0xA5) ++untouched;
  return buffer.size() - untouched;
}

}  // namespace zarn::test

#endif  // ZARN_TESTS_STACK_PROBE_H_
