// Inputs for the benchmarks: realistic derive items drawn from a fixed seed
// (the mix a typical crate derives on), one item of each impl shape, and the
// lexed, parsed and encoded forms every stage starts from.
#ifndef ZARN_BENCH_BENCH_ITEMS_H_
#define ZARN_BENCH_BENCH_ITEMS_H_

#include <cstddef>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "abi/wire.h"
#include "lex/lexer.h"
#include "tokens/token.h"

namespace zarn::bench {

// One lifetime `'a`, 0-2 type parameters (weights 4:4:2, bounds inline or in
// a where clause), 3-8 fields mixing borrowed, plain and generic types, every
// parameter used at least once, a doc comment on the item and on about a
// third of the fields. Deterministic for a given index.
inline std::string realistic_item(std::size_t index) {
  static const char* const kLt[] = {"&'a str", "Option<&'a str>",
                                    "Vec<&'a str>", "&'a [u8]", "Cow<'a, str>"};
  static const char* const kPlain[] = {
      "u32",     "u64",     "bool",        "String",        "Option<u16>",
      "Vec<u8>", "[u8; 4]", "(u32, bool)", "Option<String>"};
  static const char* const kGen[] = {"",  "Option<", "Vec<", "Option<Vec<",
                                     "(", "Box<"};
  static const char* const kGenClose[] = {"", ">", ">", ">>", ", u8)", ">"};
  static const char* const kBounds[] = {"", ": Clone", ": core::fmt::Debug",
                                        ": Clone + Default", "where"};
  static const char* const kNames[] = {
      "id",    "name",  "label", "count",  "tags",  "data", "parent",
      "flags", "kind",  "value", "extra",  "note",  "path", "items",
      "key",   "owner", "size",  "offset", "title", "body"};

  std::mt19937 rng(static_cast<unsigned>(0x5eed + index));
  auto pick = [&](std::size_t n) {
    return static_cast<std::size_t>(rng() % n);
  };
  const std::size_t n_fields = 3 + pick(6);
  const std::size_t weights = pick(10);
  const std::size_t n_params = weights < 4 ? 0 : weights < 8 ? 1 : 2;
  const char* params[] = {"T", "U"};

  std::string head = "/// Generated record " + std::to_string(index) +
                     ".\n#[derive(Zarnable)]\npub struct Rec" +
                     std::to_string(index) + "<'a";
  std::string where;
  for (std::size_t p = 0; p < n_params; ++p) {
    const std::string bound = kBounds[pick(5)];
    if (bound == "where") {
      where += (where.empty() ? " where " : ", ") + std::string(params[p]) +
               ": Clone + Default";
      head += std::string(", ") + params[p];
    } else {
      head += std::string(", ") + params[p] + bound;
    }
  }
  std::string out = head + ">" + where + " {\n";
  // Field kinds: the first n_params fields use one parameter each, the next
  // one the lifetime, the rest are drawn.
  for (std::size_t f = 0; f < n_fields; ++f) {
    std::string ty;
    std::size_t kind = f < n_params ? 2 : f == n_params ? 0 : pick(5) % 3;
    if (kind == 2 && n_params == 0) kind = 1;
    if (kind == 0) {
      ty = kLt[pick(5)];
    } else if (kind == 1) {
      ty = kPlain[pick(9)];
    } else {
      const std::size_t g = pick(6);
      ty = std::string(kGen[g]) + params[f % (n_params ? n_params : 1)] +
           kGenClose[g];
    }
    if (pick(3) == 0) {
      out += "    /// The " + std::string(kNames[f]) + " of this record.\n";
    }
    out += "    pub " + std::string(kNames[f]) + ": " + ty + ",\n";
  }
  return out + "}\n";
}

// One item per impl shape, and the error path.
struct Shape {
  const char* name;
  const char* source;
};
inline const Shape kShapes[] = {
    {"lifetime_free",
     "/// Plain.\n#[derive(Zarnable)]\npub struct Plain<T: Clone> {\n"
     "  /// Id.\n  pub id: u32,\n  pub name: String,\n  pub items: Vec<T>,\n"
     "  pub extra: Option<Box<T>>,\n  pub flags: (u32, bool),\n}\n"},
    {"covariant",
     "/// Borrowed.\n#[derive(Zarnable)]\npub struct Borrowed<'a, T> where T: "
     "Clone {\n  /// Text.\n  pub text: &'a str,\n  pub note: Option<&'a "
     "str>,\n"
     "  pub items: Vec<T>,\n  pub cow: Cow<'a, str>,\n  pub size: u64,\n}\n"},
    {"manual",
     "/// Indexed.\n#[derive(Zarnable)]\n#[zarn(prove_covariance_manually)]\n"
     "pub struct Index<'a, T: Clone> {\n  /// By name.\n  pub by_name: "
     "HashMap<&'static str, Borrowed<'a, T>>,\n  pub first: Option<&'a str>,\n"
     "  pub items: Vec<T>,\n  pub count: usize,\n}\n"},
    {"enum",
     "/// Either.\n#[derive(Zarnable)]\npub enum Either<'a, T> {\n"
     "  /// Text.\n  Text(&'a str),\n  Pair { left: Cow<'a, str>, right: T },\n"
     "  Many(Vec<&'a [u8]>, u32),\n  Empty,\n}\n"},
    {"multiple_lifetimes",
     "#[derive(Zarnable)]\npub struct Two<'a, 'b> {\n  pub a: &'a str,\n"
     "  pub b: &'b str,\n  pub n: u32,\n}\n"},
};

// Items in every form the stages take: source text, lexed tokens (spans one
// per token, as the host gives them) and records for the C entry. Texts live
// as long as the set.
struct ItemSet {
  std::deque<std::string> sources;  // A deque keeps views into them valid.
  std::vector<tokens::TokenStream> items;
  std::vector<abi::Encoded> encoded;
  std::unique_ptr<tokens::Arena> arena = std::make_unique<tokens::Arena>();
  std::size_t token_count = 0;  // Input tokens over all items.

  void add(std::string source) {
    sources.push_back(std::move(source));
    lex::LexResult lexed = lex::lex(sources.back(), *arena);
    if (!lexed.ok()) std::abort();
    token_count += lexed.tokens.size();
    encoded.emplace_back();
    if (!abi::encode(lexed.tokens, encoded.back()).empty()) std::abort();
    items.push_back(std::move(lexed.tokens));
  }
};

inline ItemSet realistic_items(std::size_t n) {
  ItemSet set;
  for (std::size_t i = 0; i < n; ++i) set.add(realistic_item(i));
  return set;
}

}  // namespace zarn::bench

#endif  // ZARN_BENCH_BENCH_ITEMS_H_
