// Throughput of each stage on realistic items (lexing, parsing, generating,
// and the whole C entry as the shim calls it), and of the C entry on one item
// of each impl shape. Reports items and input tokens per second, and heap
// allocations per item: this binary counts every call of the global
// operator new (a syntax tree's one block of nodes comes from malloc and is
// not among them).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "bench_items.h"
#include "derive/derive.h"
#include "derive/generator.h"
#include "lex/lexer.h"
#include "syntax/parse.h"
#include "zarn/abi.h"

namespace zarn::bench {

std::atomic<std::uint64_t> g_allocations{0};

namespace {

constexpr std::size_t kItems = 1000;

// The allocations so far, and the count since `since` per item processed.
std::uint64_t allocations_now() {
  return g_allocations.load(std::memory_order_relaxed);
}
void allocations_per_item(benchmark::State& state, std::uint64_t since,
                          std::size_t n_items) {
  state.counters["allocs/item"] =
      static_cast<double>(allocations_now() - since) /
      static_cast<double>(state.iterations() * n_items);
}

const ItemSet& items() {
  static const ItemSet set = realistic_items(kItems);
  return set;
}

void count(benchmark::State& state, std::size_t n_items, std::size_t n_tokens) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * n_items));
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(n_tokens) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["tokens/item"] =
      static_cast<double>(n_tokens) / static_cast<double>(n_items);
}

// Source text to tokens, one item at a time (what zarn-expand does).
void BM_Lex(benchmark::State& state) {
  const ItemSet& set = items();
  for (auto _ : state) {
    tokens::Arena arena;
    for (const std::string& source : set.sources) {
      lex::LexResult lexed = lex::lex(source, arena);
      benchmark::DoNotOptimize(lexed.tokens.tokens.data());
    }
  }
  count(state, set.items.size(), set.token_count);
}
BENCHMARK(BM_Lex);

void BM_Parse(benchmark::State& state) {
  const ItemSet& set = items();
  const std::uint64_t since = allocations_now();
  for (auto _ : state) {
    for (const tokens::TokenStream& item : set.items) {
      syntax::Tree tree;
      tokens::Error error;
      if (!syntax::parse_derive_input(item, tree, error)) std::abort();
      benchmark::DoNotOptimize(&tree.at(syntax::kRoot));
    }
  }
  allocations_per_item(state, since, set.items.size());
  count(state, set.items.size(), set.token_count);
}
BENCHMARK(BM_Parse);

// Preparation, dispatch and the impl's tokens from an already parsed input.
void BM_Generate(benchmark::State& state) {
  const ItemSet& set = items();
  std::vector<syntax::Tree> parsed(set.items.size());
  for (std::size_t i = 0; i < set.items.size(); ++i) {
    tokens::Error error;
    if (!syntax::parse_derive_input(set.items[i], parsed[i], error)) {
      std::abort();
    }
  }
  const std::uint64_t since = allocations_now();
  for (auto _ : state) {
    for (const syntax::Tree& tree : parsed) {
      tokens::Arena arena;
      derive::Expansion out = derive::zarnable_derive_impl(tree, arena);
      if (out.panicked) std::abort();
      benchmark::DoNotOptimize(out.tokens.tokens.data());
    }
  }
  allocations_per_item(state, since, set.items.size());
  count(state, set.items.size(), set.token_count);
}
BENCHMARK(BM_Generate);

// Parse and generate: the derive on the token model.
void BM_Derive(benchmark::State& state) {
  const ItemSet& set = items();
  const std::uint64_t since = allocations_now();
  for (auto _ : state) {
    for (const tokens::TokenStream& item : set.items) {
      tokens::Arena arena;
      derive::Expansion out = derive::zarnable_derive(item, arena);
      benchmark::DoNotOptimize(out.tokens.tokens.data());
    }
  }
  allocations_per_item(state, since, set.items.size());
  count(state, set.items.size(), set.token_count);
}
BENCHMARK(BM_Derive);

// The bridge alone on realistic items: the records of every input decoded,
// and every derive's answer encoded, as the C entry does around the derive.
void BM_Decode(benchmark::State& state) {
  const ItemSet& set = items();
  tokens::TokenStream out;
  for (auto _ : state) {
    for (const abi::Encoded& e : set.encoded) {
      if (!abi::decode(e.records.data(), e.records.size(), e.text.data(),
                       e.text.size(), out)
               .empty()) {
        std::abort();
      }
      benchmark::DoNotOptimize(out.tokens.data());
    }
  }
  count(state, set.items.size(), set.token_count);
}
BENCHMARK(BM_Decode);

void BM_Encode(benchmark::State& state) {
  const ItemSet& set = items();
  std::vector<tokens::Arena> arenas(set.items.size());
  std::vector<derive::Expansion> answers;
  std::size_t out_tokens = 0;
  for (std::size_t i = 0; i < set.items.size(); ++i) {
    answers.push_back(derive::zarnable_derive(set.items[i], arenas[i]));
    out_tokens += answers.back().tokens.size();
  }
  abi::Encoded out;
  for (auto _ : state) {
    for (const derive::Expansion& answer : answers) {
      if (!abi::encode(answer.tokens, out).empty()) std::abort();
      benchmark::DoNotOptimize(out.records.data());
    }
  }
  count(state, set.items.size(), out_tokens);
}
BENCHMARK(BM_Encode);

// Everything the shim pays in C++: decode the records, derive, encode the
// answer, free it.
void run_entry(benchmark::State& state, const ItemSet& set) {
  std::size_t out_tokens = 0;
  const std::uint64_t since = allocations_now();
  for (auto _ : state) {
    out_tokens = 0;
    for (const abi::Encoded& e : set.encoded) {
      zarn_output out;
      int32_t status =
          zarn_entry(ZARN_OP_DERIVE, e.records.data(), e.records.size(),
                     e.text.data(), e.text.size(), &out);
      if (status != ZARN_STATUS_OK) std::abort();
      out_tokens += out.n_tokens;
      zarn_output_free(&out);
    }
  }
  allocations_per_item(state, since, set.items.size());
  count(state, set.items.size(), set.token_count);
  state.counters["out tokens/item"] =
      static_cast<double>(out_tokens) / static_cast<double>(set.items.size());
}

void BM_Entry(benchmark::State& state) { run_entry(state, items()); }
BENCHMARK(BM_Entry);

void BM_EntryShape(benchmark::State& state, const Shape& shape) {
  ItemSet set;
  set.add(shape.source);
  run_entry(state, set);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Shape& shape : kShapes) {
    benchmark::RegisterBenchmark(
        (std::string("BM_EntryShape/") + shape.name).c_str(), BM_EntryShape,
        shape);
  }
  return true;
}();

}  // namespace
}  // namespace zarn::bench

// The counting operator new: the array and nothrow forms call this one. Not
// inlined, so that the compiler never sees `free` meet a pointer from `new`.
[[gnu::noinline]] void* operator new(std::size_t n) {
  zarn::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
