// Cost of one call through the C entry for a 300-token item, as the shim
// makes it: decode the records, run the operation, encode the answer, free.
#include <benchmark/benchmark.h>

#include <string>

#include "abi/wire.h"
#include "zarn/abi.h"

namespace zarn::abi {
namespace {

using tokens::Delimiter;
using tokens::Spacing;
using tokens::TokenStream;

// `pub struct Item<'a, T: Clone> where T: Default { pub field_i: Vec<Option<&'a
// T>>, ... }` with enough fields for about 300 tokens, every token its own
// span.
TokenStream item(tokens::Arena& arena) {
  TokenStream s;
  tokens::Span span = 1;
  auto ident = [&](std::string_view t) {
    s.push(tokens::make_ident(t, span++));
  };
  auto punct = [&](char c, Spacing sp = Spacing::Alone) {
    s.push(tokens::make_punct(c, sp, span++));
  };
  ident("pub");
  ident("struct");
  ident("Item");
  punct('<');
  punct('\'', Spacing::Joint);
  ident("a");
  punct(',');
  ident("T");
  punct(':');
  ident("Clone");
  punct('>');
  ident("where");
  ident("T");
  punct(':');
  ident("Default");
  std::size_t body = s.open_group(tokens::make_group(Delimiter::Brace, span++));
  for (int i = 0; s.size() < 300; ++i) {
    ident("pub");
    ident(arena.store("field_" + std::to_string(i)));
    punct(':');
    ident("Vec");
    punct('<');
    ident("Option");
    punct('<');
    punct('&');
    punct('\'', Spacing::Joint);
    ident("a");
    ident("T");
    punct('>', Spacing::Joint);
    punct('>');
    punct(',');
  }
  s.close_group(body);
  return s;
}

void run(benchmark::State& state, std::uint32_t op) {
  tokens::Arena arena;
  TokenStream stream = item(arena);
  Encoded encoded;
  if (!encode(stream, encoded).empty()) state.SkipWithError("encode failed");
  for (auto _ : state) {
    zarn_output out;
    int32_t status =
        zarn_entry(op, encoded.records.data(), encoded.records.size(),
                   encoded.text.data(), encoded.text.size(), &out);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(out.n_tokens);
    zarn_output_free(&out);
  }
  state.counters["tokens"] = static_cast<double>(stream.size());
}

// The bridge alone: decode and encode again.
void BM_EchoRoundTrip300(benchmark::State& state) { run(state, ZARN_OP_ECHO); }
BENCHMARK(BM_EchoRoundTrip300);

// The whole derive call on the same item.
void BM_Derive300(benchmark::State& state) { run(state, ZARN_OP_DERIVE); }
BENCHMARK(BM_Derive300);

}  // namespace
}  // namespace zarn::abi
