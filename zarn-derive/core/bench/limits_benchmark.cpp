// How one call through the C entry grows with the size of the item, for the
// shapes the limits test takes to extremes: fields, variants, where
// predicates, nesting past the parser's bound, and raw bytes. Each reports
// its fitted complexity; every one should come out O(N).
#include <benchmark/benchmark.h>

#include <string>

#include "abi/wire.h"
#include "lex/lexer.h"
#include "zarn/abi.h"

namespace zarn::abi {
namespace {

std::string repeat(std::string_view s, std::int64_t n) {
  std::string out;
  for (std::int64_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string fields(std::int64_t n) {
  std::string body;
  for (std::int64_t i = 0; i < n; ++i) {
    body += "f" + std::to_string(i) + ": &'a u8, ";
  }
  return "#[zarn(prove_covariance_manually)] struct S<'a> { " + body + "}";
}

std::string variants(std::int64_t n) {
  std::string body;
  for (std::int64_t i = 0; i < n; ++i) {
    body += "V" + std::to_string(i) + "(&'a u8), ";
  }
  return "#[zarn(prove_covariance_manually)] enum E<'a> { " + body + "}";
}

std::string predicates(std::int64_t n) {
  std::string body;
  for (std::int64_t i = 0; i < n; ++i)
    body += "T: Tr" + std::to_string(i) + ", ";
  return "struct S<'a, T>(&'a T) where " + body + ";";
}

// Past the bound the parser stops; what remains is carrying the records.
std::string nesting(std::int64_t n) {
  return "struct S<'a>(" + repeat("(", n) + "&'a u8" + repeat(")", n) + ");";
}

// About n bytes: long field names with doc comments, in the covariant shape.
std::string bytes(std::int64_t n) {
  std::string source = "struct S<'a, T> {\n";
  while (static_cast<std::int64_t>(source.size()) < n) {
    source += "/// " + std::string(40, 'd') + "\n    " + std::string(150, 'n') +
              std::to_string(source.size()) + ": &'a [T; 3],\n";
  }
  return source + "}\n";
}

// Times zarn_entry alone: the item is lexed and encoded once, outside.
template <std::string (*Make)(std::int64_t)>
void BM_Grow(benchmark::State& state) {
  std::string source = Make(state.range(0));
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(source, arena);
  Encoded input;
  if (!lexed.ok() || !encode(lexed.tokens, input).empty()) {
    state.SkipWithError("the item does not lex");
    return;
  }
  std::size_t answer = 0;
  for (auto _ : state) {
    zarn_output out;
    zarn_entry(ZARN_OP_DERIVE, input.records.data(), input.records.size(),
               input.text.data(), input.text.size(), &out);
    answer = out.n_tokens;
    zarn_output_free(&out);
  }
  state.SetComplexityN(state.range(0));
  state.counters["in_tokens"] = static_cast<double>(input.records.size());
  state.counters["out_tokens"] = static_cast<double>(answer);
}

BENCHMARK(BM_Grow<fields>)
    ->Name("Fields")
    ->RangeMultiplier(4)
    ->Range(1 << 8, 1 << 17)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Grow<variants>)
    ->Name("Variants")
    ->RangeMultiplier(4)
    ->Range(1 << 6, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Grow<predicates>)
    ->Name("WherePredicates")
    ->RangeMultiplier(4)
    ->Range(1 << 6, 1 << 14)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Grow<nesting>)
    ->Name("NestingPastTheBound")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 17)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_Grow<bytes>)
    ->Name("Bytes")
    ->RangeMultiplier(4)
    ->Range(1 << 14, 10 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
}  // namespace zarn::abi
