// Inputs far beyond real code, end to end through zarn_entry: nesting at the
// parser's bound and 100,000 levels deep, 100,000 fields, 10,000 variants,
// 10,000 where predicates, a 10 MB item. Each must come back as an impl or as
// a compile error at the token that crossed the line, never as a crash. How
// the time grows with size is shown by bench/limits_benchmark.cpp.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "abi/wire.h"
#include "lex/lexer.h"
#include "syntax/parser.h"
#include "tokens/token.h"

namespace zarn::abi {
namespace {

using tokens::Span;
using tokens::TokenStream;

std::string repeat(std::string_view s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// What came back for one item, with the lexed input to find spans in.
struct Outcome {
  lex::LexResult input;
  bool panicked = false;
  bool is_impl = false;
  std::string error;       // The compile error's literal, quotes included.
  Span error_span = 0;     // Where the compiler reports it.
  std::size_t tokens = 0;  // Tokens in the answer.
};

// The arena must outlive the outcome: it keeps the source, which the lexed
// input views.
Outcome expand(const std::string& source, tokens::Arena& arena) {
  Outcome o;
  o.input = lex::lex(arena.store(source), arena);
  EXPECT_TRUE(o.input.ok()) << o.input.error.text();
  EntryCall call(ZARN_OP_DERIVE, o.input.tokens);
  o.panicked = call.panicked();
  const TokenStream& out = call.tokens();
  o.tokens = out.size();
  if (out.size() >= 9 && out.tokens[5].is_word("compile_error")) {
    o.error = std::string(out.tokens[8].text);
    o.error_span = tokens::span_index(out.tokens[0].span);
  } else if (out.size() >= 2 && out.tokens[0].is_word("unsafe") &&
             out.tokens[1].is_word("impl")) {
    o.is_impl = true;
  }
  return o;
}

// The span of the n-th (0-based) identifier `word` of the input, at any
// depth.
Span nth_word(const Outcome& o, std::string_view word, std::size_t n) {
  for (const tokens::Token& t : o.input.tokens.tokens) {
    if (t.is_word(word) && n-- == 0) return t.span;
  }
  ADD_FAILURE() << "no such word " << word;
  return 0;
}

std::string nested_option(int levels) {
  return "struct S<'a>(" + repeat("Option<", levels) + "&'a u8" +
         repeat(">", levels) + ");";
}

// Nesting: a few levels under the bound give an impl; one level more gives
// "nesting too deep" where the bound was crossed (inside the innermost level
// that still fitted or the next ones, never at the item's start or at the
// far end of the nest); 100,000 levels give the same error at the same place
// rather than exhausting the stack.
TEST(LimitsTest, NestingUpToTheBoundAndFarPastIt) {
  int deepest = 0;
  for (int n = 1; n <= syntax::kMaxNestingDepth + 1; ++n) {
    tokens::Arena arena;
    Outcome o = expand(nested_option(n), arena);
    if (!o.is_impl) break;
    deepest = n;
  }
  // Real types are nowhere near this deep; the bound must still allow them.
  EXPECT_GE(deepest, 32);
  EXPECT_LE(deepest, syntax::kMaxNestingDepth);

  for (int n : {deepest + 1, 100'000}) {
    SCOPED_TRACE(n);
    tokens::Arena arena;
    Outcome o = expand(nested_option(n), arena);
    EXPECT_FALSE(o.panicked);
    EXPECT_NE(o.error.find("nesting too deep"), std::string::npos) << o.error;
    // Spans count tokens in source order, so they compare as positions.
    EXPECT_GE(o.error_span, nth_word(o, "Option", deepest - 1));
    if (n > deepest + 3) {
      EXPECT_LT(o.error_span, nth_word(o, "Option", deepest + 3));
    }
  }
}

// 100,000 levels of every kind of group and of other recursive productions:
// never a crash; the parsed positions give the depth error, token trees the
// derive only carries along give an impl.
TEST(LimitsTest, HundredThousandLevelsOfEveryShape) {
  constexpr int kDeep = 100'000;
  const std::string open_paren = repeat("(", kDeep);
  const std::string close_paren = repeat(")", kDeep);
  struct Case {
    const char* what;
    std::string source;
    bool is_impl;
  } cases[] = {
      {"parenthesised type",
       "struct S<'a>(" + open_paren + "&'a u8" + close_paren + ");", false},
      {"references", "struct S<'a>(" + repeat("&'a ", kDeep) + "u8);", false},
      {"slices",
       "struct S<'a>(" + repeat("[", kDeep) + "&'a u8" + repeat("]", kDeep) +
           ");",
       false},
      {"array length expression",
       "struct S<'a>([&'a u8; " + open_paren + "1" + close_paren + "]);",
       false},
      {"unary expression",
       "struct S<'a>([&'a u8; " + repeat("-", kDeep) + "1]);", false},
      {"attribute arguments",
       "#[doc" + open_paren + close_paren + "] struct S<'a>(&'a u8);", true},
      {"macro type in the manual shape",
       "#[zarn(prove_covariance_manually)] struct S<'a> { f: m!" + open_paren +
           "'a" + close_paren + " }",
       true},
      {"where clause bound",
       "struct S<'a, T>(&'a T) where T: " + repeat("Tr<", kDeep) + "u8" +
           repeat(">", kDeep) + ";",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tokens::Arena arena;
    Outcome o = expand(c.source, arena);
    EXPECT_FALSE(o.panicked);
    if (c.is_impl) {
      EXPECT_TRUE(o.is_impl) << o.error;
    } else {
      EXPECT_NE(o.error.find("nesting too deep"), std::string::npos) << o.error;
    }
  }
}

// Wide items: every field, variant and predicate makes it through, and a
// mistake at the very end is reported at that token.
TEST(LimitsTest, WideItems) {
  std::string fields, variants, predicates;
  for (int i = 0; i < 100'000; ++i) {
    fields += "f" + std::to_string(i) + ": &'a u8, ";
  }
  for (int i = 0; i < 10'000; ++i) {
    variants += "V" + std::to_string(i) + "(&'a u8), ";
    predicates += "T: Tr" + std::to_string(i) + ", ";
  }
  struct Case {
    const char* what;
    std::string source;
    std::size_t min_tokens;  // A floor that only a complete output reaches.
  } cases[] = {
      {"100,000 fields", "struct S<'a> { " + fields + "}", 0},
      {"100,000 fields, manual shape",
       "#[zarn(prove_covariance_manually)] struct S<'a> { " + fields + "}",
       100'000 * 4},
      {"10,000 variants, manual shape",
       "#[zarn(prove_covariance_manually)] enum E<'a> { " + variants + "}",
       10'000 * 4},
      {"10,000 where predicates",
       "struct S<'a, T>(&'a T) where " + predicates + ";", 10'000 * 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tokens::Arena arena;
    Outcome o = expand(c.source, arena);
    EXPECT_TRUE(o.is_impl) << o.error;
    EXPECT_GE(o.tokens, c.min_tokens);
  }

  tokens::Arena arena;
  Outcome o = expand("struct S<'a> { " + fields + "last: &'a }", arena);
  EXPECT_NE(o.error.find("expected"), std::string::npos) << o.error;
  // The type is missing at the end of the brace group: the error is at the
  // closing brace.
  const tokens::Token* body = nullptr;
  for (tokens::Cursor c(o.input.tokens); !c.at_end(); c.advance()) {
    if (c.peek()->is_group(tokens::Delimiter::Brace)) body = c.peek();
  }
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(o.error_span, body->span_close);
}

// Long runs of separators and attributes: a million commas or `#`s that the
// parse rejects at the second entry are an error there, and many attributes
// on one field all arrive.
TEST(LimitsTest, RunsOfSeparatorsAndAttributes) {
  struct Case {
    const char* what;
    std::string source;
  } cases[] = {
      {"a million commas in a brace group",
       "struct S<'a> { a: &'a u8 " + repeat(",", 1'000'000) + " }"},
      {"a million commas in a tuple struct",
       "struct S<'a>(&'a u8 " + repeat(",", 1'000'000) + ");"},
      {"a million commas in an enum",
       "enum E<'a> { A(&'a u8) " + repeat(",", 1'000'000) + " }"},
      {"a million `#` before a field",
       "struct S<'a> { " + repeat("#", 1'000'000) + " a: &'a u8 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tokens::Arena arena;
    Outcome o = expand(c.source, arena);
    EXPECT_FALSE(o.panicked);
    EXPECT_FALSE(o.is_impl);
    EXPECT_NE(o.error.find("expected"), std::string::npos) << o.error;
  }

  // 1,000 attributes on a field and on the item come through to the impl's
  // input unchanged: a manual-shape item reads its own attribute after them.
  tokens::Arena arena;
  const std::string attrs = repeat("#[doc = \"x\"] #[allow(dead_code)] ", 500);
  Outcome o =
      expand(attrs + "#[zarn(prove_covariance_manually)] " + attrs +
                 "struct S<'a> { " + attrs + "a: &'a u8, " + attrs + "b: u8 }",
             arena);
  EXPECT_TRUE(o.is_impl) << o.error;
}

// A 10 MB item: long names and doc comments on 50,000 fields.
TEST(LimitsTest, TenMegabyteItem) {
  const std::string name(150, 'n');
  const std::string doc = "/// " + std::string(40, 'd') + "\n";
  std::string source = "struct S<'a, T> {\n";
  while (source.size() < 10'000'000) {
    source +=
        doc + "    " + name + std::to_string(source.size()) + ": &'a [T; 3],\n";
  }
  source += "}\n";
  tokens::Arena arena;
  Outcome o = expand(source, arena);
  EXPECT_TRUE(o.is_impl) << o.error;
}

}  // namespace
}  // namespace zarn::abi
