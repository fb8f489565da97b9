// Parse plus print throughput of derive inputs, in tokens per second, over a
// large body of varied items, and how the time grows with the number of
// fields, the nesting depth of a type and the length of a where clause (each
// must be linear: the `_BigO` lines report the fitted complexity).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "lex/lexer.h"
#include "syntax/parse.h"

namespace {

using namespace zarn;

// Lexed items whose texts live as long as the benchmark.
struct Corpus {
  std::vector<std::string> sources;
  std::vector<tokens::TokenStream> items;
  std::unique_ptr<tokens::Arena> arena = std::make_unique<tokens::Arena>();
  std::size_t token_count = 0;

  void add(std::string source) {
    sources.push_back(std::move(source));
    lex::LexResult lexed = lex::lex(sources.back(), *arena);
    if (!lexed.ok()) std::abort();
    token_count += lexed.tokens.size();
    items.push_back(std::move(lexed.tokens));
  }
};

// Parses and prints every item once per iteration, each into a tree of its
// own, as the derive does.
// `n` is the size the complexity fit is over (fields, depth, predicates).
void run(benchmark::State& state, const Corpus& corpus, int64_t n = 1) {
  tokens::TokenStream out;
  for (auto _ : state) {
    for (const tokens::TokenStream& item : corpus.items) {
      syntax::Tree tree;
      tokens::Error error;
      if (!syntax::parse_derive_input(item, tree, error)) std::abort();
      out.tokens.clear();
      tree.print(syntax::kRoot, out);
      benchmark::DoNotOptimize(out.tokens.data());
    }
  }
  state.counters["tokens/s"] = benchmark::Counter(
      static_cast<double>(corpus.token_count) * state.iterations(),
      benchmark::Counter::kIsRate);
  state.SetComplexityN(n);
}

const char* const kShapes[] = {
    "#[derive(Clone, Debug)] pub struct S{i}<'a, T: Clone + 'a, const N: "
    "usize> where T: Iterator<Item = &'a u8> {{ pub a: &'a mut [T; N], b: "
    "Option<Box<dyn Fn(&T) -> Result<u8, String> + Send>>, c: "
    "<T as Iterator>::Item, d: (u8, u16, u32), }}",
    "/// Docs.\n#[repr(u8)] pub(crate) enum E{i}<T> {{ A, B(T, u8), C {{ x: "
    "Vec<T>, y: std::collections::HashMap<String, Vec<T>> }}, D = 4, }}",
    "struct T{i}<F>(pub F, for<'b> fn(&'b u8) -> &'b u8, PhantomData<*const "
    "F>) where F: for<'c> FnMut(&'c str) -> usize;",
    "union U{i} {{ a: u32, b: f32, c: [u8; 4] }}",
};

std::string fill(const char* shape, int i) {
  std::string out;
  for (const char* c = shape; *c; ++c) {
    if (c[0] == '{' && c[1] == 'i' && c[2] == '}') {
      out += std::to_string(i);
      c += 2;
    } else if ((c[0] == '{' && c[1] == '{') || (c[0] == '}' && c[1] == '}')) {
      out += *c++;
    } else {
      out += *c;
    }
  }
  return out;
}

void BM_ParsePrintItems(benchmark::State& state) {
  static const Corpus corpus = [] {
    Corpus c;
    for (int i = 0; i < 2000; ++i) c.add(fill(kShapes[i % 4], i));
    return c;
  }();
  run(state, corpus);
}
BENCHMARK(BM_ParsePrintItems);

void BM_Fields(benchmark::State& state) {
  Corpus corpus;
  std::string source = "struct S<'a, T> {";
  for (int i = 0; i < state.range(0); ++i) {
    source += " f" + std::to_string(i) + ": Option<&'a Vec<T>>,";
  }
  corpus.add(source + " }");
  run(state, corpus, state.range(0));
}
BENCHMARK(BM_Fields)->RangeMultiplier(4)->Range(16, 16384)->Complexity();

void BM_NestingDepth(benchmark::State& state) {
  // Depth is bounded by the parser; many fields of the same depth keep the
  // measurement above timer noise.
  Corpus corpus;
  std::string ty = "u8";
  for (int i = 0; i < state.range(0); ++i) ty = "Option<" + ty + ">";
  std::string source = "struct S {";
  for (int i = 0; i < 64; ++i)
    source += " f" + std::to_string(i) + ": " + ty + ",";
  corpus.add(source + " }");
  run(state, corpus, state.range(0));
}
BENCHMARK(BM_NestingDepth)->DenseRange(4, 60, 8)->Complexity();

void BM_WhereClause(benchmark::State& state) {
  Corpus corpus;
  std::string source = "struct S<T> where";
  for (int i = 0; i < state.range(0); ++i) {
    source += " for<'a> T: Tr" + std::to_string(i) + "<'a, Item = u8> + Send,";
  }
  corpus.add(source + " { t: T }");
  run(state, corpus, state.range(0));
}
BENCHMARK(BM_WhereClause)->RangeMultiplier(4)->Range(16, 16384)->Complexity();

}  // namespace
