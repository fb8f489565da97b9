// The structure description (variants, bindings, match patterns token for
// token) and the identifier set.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "derive/ident_set.h"
#include "derive/structure.h"
#include "lex/lexer.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "tokens/error.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

// One item lexed and parsed, and its structure description.
struct Described {
  lex::LexResult lexed;
  Tree tree;
  Structure structure;
  tokens::Error error;
  bool parsed = false;
  bool built = false;
};

void describe(std::string_view item, tokens::Arena& arena, Described& d) {
  d.lexed = lex::lex(item, arena);
  d.parsed = parse_derive_input(d.lexed.tokens, d.tree, d.error);
  if (d.parsed) d.built = build_structure(d.tree, d.structure, d.error);
}

struct PatternCase {
  std::string_view item;
  std::vector<std::string_view> patterns;  // One per variant, as source.
};

// The names of the input come out raw, the bindings as `__binding_<i>`.
const PatternCase kPatterns[] = {
    {"struct N { a: u8, b: u16 }",
     {"r#N { r#a: __binding_0, r#b: __binding_1, }"}},
    {"struct N(u8, pub u16);", {"r#N(__binding_0, __binding_1,)"}},
    {"struct N;", {"r#N"}},
    {"struct N {}", {"r#N {}"}},
    {"struct N();", {"r#N()"}},
    {"enum Entry<'a> { Empty, Pair(&'a str, u8), Count { x: u8 } }",
     {"r#Entry::r#Empty", "r#Entry::r#Pair(__binding_0, __binding_1,)",
      "r#Entry::r#Count { r#x: __binding_0, }"}},
    {"enum E {}", {}},
    {"struct r#N { r#type: u8 }", {"r#N { r#type: __binding_0, }"}},
};

TEST(SyntaxStructure, PatternsTokenForToken) {
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(std::string(c.item));
    tokens::Arena arena;
    Described d;
    describe(c.item, arena, d);
    ASSERT_TRUE(d.parsed) << d.error.text();
    ASSERT_TRUE(d.built);
    const Structure& s = d.structure;
    ASSERT_EQ(s.variants().size(), c.patterns.size());
    for (std::size_t i = 0; i < c.patterns.size(); ++i) {
      TokenStream pat;
      s.pat(s.variants()[i], "__binding_", pat, arena);
      // Compare kinds, texts, spacing and delimiters: lex the expectation.
      lex::LexResult want = lex::lex(c.patterns[i], arena);
      EXPECT_EQ(tokens::to_source(pat), tokens::to_source(want.tokens));
      ASSERT_EQ(pat.size(), want.tokens.size());
      for (std::size_t k = 0; k < pat.size(); ++k) {
        EXPECT_EQ(pat.tokens[k].spacing, want.tokens.tokens[k].spacing) << k;
      }
    }
  }
}

TEST(SyntaxStructure, BindingsCarryFieldSpansAndTypes) {
  tokens::Arena arena;
  Described d;
  describe("enum E { A { x: u8, y: &'a str }, B(pub Vec<T>, u8) }", arena, d);
  ASSERT_TRUE(d.parsed && d.built);
  const Tree& t = d.tree;
  const Structure& s = d.structure;
  const auto& variants = s.variants();
  ASSERT_EQ(variants.size(), 2u);
  const BindingInfo* a = s.bindings_begin(variants[0]);
  const BindingInfo* b = s.bindings_begin(variants[1]);
  ASSERT_EQ(s.bindings_end(variants[0]) - a, 2);
  ASSERT_EQ(s.bindings_end(variants[1]) - b, 2);
  ASSERT_EQ(s.all_bindings().size(), 4u);
  EXPECT_EQ(a + 2, b);  // One list, variant by variant.
  EXPECT_EQ(a[0].span, t.token(field(t, a[0].field).ident).span);
  // A tuple field's binding takes its type's first token, not `pub`.
  EXPECT_EQ(b[0].span, t.token_begin(b[0].ty)->span);
  EXPECT_NE(b[0].span, t.token_begin(field(t, b[0].field).vis)->span);
  EXPECT_EQ(a[1].ty, field(t, a[1].field).ty);
  // The pattern places the input's names with the derive's resolution, the
  // bindings mixed-site at their fields, and the rest at the call site.
  TokenStream pat;
  s.pat(variants[0], "__output_", pat, arena);
  EXPECT_EQ(pat.tokens[0].span,
            tokens::located_at(t.token(derive_input(t).ident).span));
  EXPECT_EQ(pat.tokens[1].span, tokens::kCallSite);
  EXPECT_EQ(pat.tokens[1].spacing, tokens::Spacing::Joint);
  // `E :: A {` then `x : __output_0 ,`: the binding is the eighth token.
  EXPECT_EQ(pat.tokens[7].text, "__output_0");
  EXPECT_EQ(pat.tokens[7].span, tokens::mixed_site_at(a[0].span));
}

// Binding names count in decimal from 0 at every width.
TEST(SyntaxStructure, BindingNamesAtEveryWidth) {
  tokens::Arena arena;
  for (std::size_t i :
       {0ull, 9ull, 10ull, 99ull, 100ull, 999ull, 1000ull, 4294967296ull}) {
    EXPECT_EQ(std::string_view(numbered("__binding_", i, arena)),
              "__binding_" + std::to_string(i));
  }
  EXPECT_EQ(std::string_view(numbered("", 7, arena)), "7");
}

TEST(SyntaxStructure, UnionIsRejected) {
  tokens::Arena arena;
  Described d;
  describe("union U<'a, 'b> { a: &'a u8 }", arena, d);
  ASSERT_TRUE(d.parsed);
  EXPECT_FALSE(d.built);
  EXPECT_EQ(d.error.text(), "unexpected unsupported untagged union");
  // At the `union` keyword.
  EXPECT_EQ(d.error.messages()[0].start, d.lexed.tokens.tokens[0].span);
}

TEST(SyntaxIdentSet, SmallAndLarge) {
  IdentSet set;
  EXPECT_TRUE(set.empty());
  EXPECT_TRUE(set.insert("T"));
  EXPECT_FALSE(set.insert("T"));
  EXPECT_TRUE(set.contains("T"));
  EXPECT_FALSE(set.contains("t"));  // Case-sensitive.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("P" + std::to_string(i));
  for (const std::string& n : names) EXPECT_TRUE(set.insert(n));
  EXPECT_EQ(set.size(), 41u);
  for (const std::string& n : names) EXPECT_TRUE(set.contains(n));
  EXPECT_TRUE(set.contains("T"));
  EXPECT_FALSE(set.contains("P40"));
  EXPECT_FALSE(set.insert("P7"));
  EXPECT_EQ(set.entries().front(), "T");
}

}  // namespace
}  // namespace zarn::syntax
