// How the whole C entry's time grows with the size of one item: field count,
// type nesting depth (up to the parser's bound), where-clause length and
// variant count, for the covariant impl and, where the output grows with the
// fields, the manual one. Every step must be linear: the `_BigO` lines give
// the fitted complexity and `_RMS` how well it fits.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "bench_items.h"
#include "syntax/parser.h"
#include "zarn/abi.h"

namespace zarn::bench {
namespace {

// Whether the answer is an impl (it starts with `unsafe`) rather than the
// compile error of an input past some limit, which would time the error path.
bool is_impl(const zarn_output& out) {
  return out.n_tokens > 0 && out.tokens[0].kind == ZARN_KIND_IDENT &&
         std::string_view(out.text + out.tokens[0].a, out.tokens[0].b) ==
             "unsafe";
}

void run(benchmark::State& state, const std::string& source) {
  ItemSet set;
  set.add(source);
  const abi::Encoded& e = set.encoded.front();
  {
    zarn_output out;
    zarn_entry(ZARN_OP_DERIVE, e.records.data(), e.records.size(),
               e.text.data(), e.text.size(), &out);
    const bool ok = is_impl(out);
    zarn_output_free(&out);
    if (!ok) {
      state.SkipWithError("the item does not expand to an impl");
      return;
    }
  }
  for (auto _ : state) {
    zarn_output out;
    int32_t status =
        zarn_entry(ZARN_OP_DERIVE, e.records.data(), e.records.size(),
                   e.text.data(), e.text.size(), &out);
    if (status != ZARN_STATUS_OK) std::abort();
    benchmark::DoNotOptimize(out.n_tokens);
    zarn_output_free(&out);
  }
  state.SetComplexityN(state.range(0));
  // Time per unit of n: flat when growth is linear.
  state.counters["time/n"] =
      benchmark::Counter(static_cast<double>(state.range(0)),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
  state.counters["tokens/s"] =
      benchmark::Counter(static_cast<double>(set.token_count) *
                             static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

const char* attr(bool manual) {
  return manual ? "#[zarn(prove_covariance_manually)]\n" : "";
}

// `n` fields, alternating borrowed, generic and plain types.
std::string fields_item(int64_t n, bool manual) {
  static const char* const kTypes[] = {"Option<&'a str>", "Vec<T>", "u32",
                                       "Cow<'a, str>"};
  std::string s = std::string(attr(manual)) + "struct S<'a, T: Clone> {\n";
  for (int64_t i = 0; i < n; ++i) {
    s += "  /// Doc.\n  pub f" + std::to_string(i) + ": " + kTypes[i % 4] +
         ",\n";
  }
  return s + "}\n";
}

void BM_GrowFields(benchmark::State& state) {
  run(state, fields_item(state.range(0), false));
}
void BM_GrowFieldsManual(benchmark::State& state) {
  run(state, fields_item(state.range(0), true));
}
BENCHMARK(BM_GrowFields)->RangeMultiplier(4)->Range(10, 100000)->Complexity();
BENCHMARK(BM_GrowFieldsManual)
    ->RangeMultiplier(4)
    ->Range(10, 100000)
    ->Complexity();

// 64 fields whose type nests `depth` generic arguments around the lifetime.
// Each level of `Option<...>` takes two levels of the parser's bound (the type
// and its argument list), and the item and field around them three more, so
// the deepest point is the deepest type the derive accepts.
std::string depth_item(int64_t depth, bool manual) {
  std::string ty = "&'a str";
  for (int64_t i = 0; i < depth; ++i) ty = "Option<" + ty + ">";
  std::string s = std::string(attr(manual)) + "struct S<'a> {\n";
  for (int i = 0; i < 64; ++i)
    s += "  f" + std::to_string(i) + ": " + ty + ",\n";
  return s + "}\n";
}

constexpr int64_t kDeepest = (syntax::kMaxNestingDepth - 6) / 2;

void BM_GrowDepth(benchmark::State& state) {
  run(state, depth_item(state.range(0), false));
}
void BM_GrowDepthManual(benchmark::State& state) {
  run(state, depth_item(state.range(0), true));
}
BENCHMARK(BM_GrowDepth)->DenseRange(5, kDeepest, 8)->Complexity();
BENCHMARK(BM_GrowDepthManual)->DenseRange(5, kDeepest, 8)->Complexity();

// `n` where predicates, every other one with a `for<...>` binder, which the
// underscore count reads.
void BM_GrowWhere(benchmark::State& state) {
  std::string s = "struct S<'a, T> where\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    s += i % 2 ? "  for<'b> T: Tr" : "  T: Tr";
    s += std::to_string(i) + "<'a, Item = u8> + Send,\n";
  }
  run(state, s + "{ t: &'a T }\n");
}
BENCHMARK(BM_GrowWhere)->RangeMultiplier(4)->Range(10, 100000)->Complexity();

// An enum of `n` variants of the three kinds.
void BM_GrowVariants(benchmark::State& state) {
  std::string s = "enum E<'a, T> {\n";
  for (int64_t i = 0; i < state.range(0); ++i) {
    const std::string v = "  V" + std::to_string(i);
    switch (i % 3) {
      case 0:
        s += v + "(&'a str, T),\n";
        break;
      case 1:
        s += v + " { x: Option<&'a T>, y: u32 },\n";
        break;
      default:
        s += v + ",\n";
        break;
    }
  }
  run(state, s + "}\n");
}
BENCHMARK(BM_GrowVariants)->RangeMultiplier(4)->Range(10, 100000)->Complexity();

}  // namespace
}  // namespace zarn::bench
