// zarn_entry from many threads at once, as the compiler may run derives in
// parallel: every answer must be byte for byte the one the same input gets
// on its own. Built under ThreadSanitizer by the test command as well, where
// any shared mutable state in the core shows up as a race report.
#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "abi/wire.h"
#include "lex/lexer.h"
#include "zarn/abi.h"

namespace zarn::abi {
namespace {

constexpr int kThreads = 16;
// Each thread runs every item this many times, starting at a different one,
// so that different inputs overlap in time.
constexpr int kRounds = 8;

// One of each outcome: the three impl shapes, user errors, a union (panic),
// and items that stress the hash set, the underscore count and the walks.
constexpr std::string_view kItems[] = {
    "struct Unit;",
    "struct Plain<T: Clone, U>(T, Vec<U>) where U: Default;",
    "enum Shape<'a, T> { A(&'a T), B { b: Box<[&'a str]> }, C }",
    "#[zarn(prove_covariance_manually)] struct M<'a, K, V> { m: Map<K, &'a V>,"
    " k: K, n: u8 }",
    "struct Two<'a, 'b>(&'a u8, &'b u8);",
    "struct Broken<'a>(&'a u8) + ;",
    "union U { a: u8, b: u16 }",
    "struct Bound<'a, T: for<'zarn, '_zarn> Fn(&'zarn T)>(&'a T) where "
    "for<'__zarn>"
    " T: Tr<'__zarn>;",
    "struct Raw<'r#a, r#T, r#U: r#Into<r#T>>(&'r#a r#T, r#U);",
    "struct Arr<'a, const N: usize>([&'a u8; N], [u8; { N * 2 }]);",
    "enum Many<'a, A, B, C, D, E, F, G, H> { V(&'a (A, B, C, D, E, F, G, H)) }",
    "struct Dyn<'a>(Box<dyn Fn(&'a u8) -> &'a u8 + 'a>, fn(&'a ()) -> u8);",
    "#[zarn(prove_covariance_manually)] enum Me<'a, T> { A(&'a T), B(Cell<T>)"
    ", C { x: <T as Tr>::Out } }",
    "pub(crate) struct Gen<'a, T = u8>(&'a T) where T: 'a, 'a: 'static;",
    "#[zarn(prove_covariance_manually)] union Mu<'a> { a: &'a u8 }",
    "struct Deep<'a>(Option<Option<Option<Option<Option<&'a u8>>>>>);",
};
constexpr int kItemCount = sizeof kItems / sizeof kItems[0];

// Everything zarn_entry answered, copied out of the core's allocation.
struct Answer {
  std::int32_t status = -1;
  std::string records;  // The records' bytes.
  std::string text;
  std::string message;
  bool operator==(const Answer&) const = default;
};

Answer call(const Encoded& input) {
  zarn_output out;
  Answer a;
  a.status =
      zarn_entry(ZARN_OP_DERIVE, input.records.data(), input.records.size(),
                 input.text.data(), input.text.size(), &out);
  a.records.assign(reinterpret_cast<const char*>(out.tokens),
                   out.n_tokens * sizeof(zarn_token));
  a.text.assign(out.text ? out.text : "", out.n_text);
  a.message.assign(out.message ? out.message : "", out.n_message);
  zarn_output_free(&out);
  return a;
}

TEST(ConcurrencyTest, ParallelCallsAnswerAsSingleCallsDo) {
  tokens::Arena arena;
  std::vector<Encoded> inputs(kItemCount);
  std::vector<Answer> expected(kItemCount);
  for (int i = 0; i < kItemCount; ++i) {
    lex::LexResult lexed = lex::lex(kItems[i], arena);
    ASSERT_TRUE(lexed.ok()) << kItems[i];
    ASSERT_EQ(encode(lexed.tokens, inputs[i]), "");
    expected[i] = call(inputs[i]);
  }
  // The items above must reach every road, or the test proves less.
  int panics = 0;
  for (const Answer& a : expected) panics += a.status == ZARN_STATUS_PANIC;
  EXPECT_EQ(panics, 2);  // The two unions.

  std::vector<int> mismatches(kThreads, 0);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int r = 0; r < kRounds * kItemCount; ++r) {
        int item = (t + r) % kItemCount;
        if (!(call(inputs[item]) == expected[item])) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  }
}

}  // namespace
}  // namespace zarn::abi
