// The token builder: what each call appends, groups closed at any size, and
// the stream staying exact around the room the builder keeps at its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/lexer.h"
#include "quote/builder.h"
#include "syntax/parse.h"
#include "tokens/error.h"
#include "tokens/print.h"

namespace zarn::quote {
namespace {

using tokens::Spacing;

// The same tokens pushed one by one on a plain stream.
struct Expected {
  TokenStream s;
  void ident(std::string_view text) { s.push(tokens::make_ident(text)); }
  void punct(char c, Spacing spacing) {
    s.push(tokens::make_punct(c, spacing));
  }
};

TEST(Builder, EachCallAppendsItsTokens) {
  TokenStream out;
  Lifetime lt;
  lt.apostrophe = tokens::make_punct('\'', Spacing::Joint, 5);
  lt.ident = tokens::make_ident("a", 6);
  {
    Builder b(out);
    b.ident("r#fn").punct("::").punct("").punct("&").lifetime(lt);
    b.static_lifetime().token(tokens::make_literal("1", 9));
    b.group(Delimiter::Parenthesis, [](Builder& b) {
      b.ident("x").group(Delimiter::Brace, [](Builder&) {});
    });
  }
  Expected e;
  e.ident("r#fn");
  e.punct(':', Spacing::Joint);
  e.punct(':', Spacing::Alone);
  e.punct('&', Spacing::Alone);
  e.s.push(lt.apostrophe);
  e.s.push(lt.ident);
  e.punct('\'', Spacing::Joint);
  e.ident("static");
  e.s.push(tokens::make_literal("1", 9));
  std::size_t paren =
      e.s.open_group(tokens::make_group(Delimiter::Parenthesis));
  e.ident("x");
  e.s.close_group(e.s.open_group(tokens::make_group(Delimiter::Brace)));
  e.s.close_group(paren);
  EXPECT_EQ(tokens::debug_dump(out), tokens::debug_dump(e.s));
  EXPECT_TRUE(out == e.s);
  EXPECT_TRUE(out.tokens[0].raw);
}

// A fixed run is the tokens the calls it stands for would make: words,
// marks joint only to a mark written right after them, an apostrophe joint
// to its word, groups nested with their extents, all at the call site; and
// runs land whole wherever the room ends.
TEST(Builder, RustRunsAreTheTokensOfTheirCalls) {
  auto made_by = [](auto fill) {
    TokenStream out;
    {
      Builder b(out);
      for (int i = 0; i < 70; ++i) fill(b);
    }
    return out;
  };
  const TokenStream runs = made_by([](Builder& b) {
    b.rust<"unsafe impl<">();
    b.rust<"> :: core :: mem -> &">();
    b.rust<"< 'static , x: 'static +">();
    b.rust<"#[inline] f (& self) {a {b [] c}} ;">();
  });
  const TokenStream calls = made_by([](Builder& b) {
    b.ident("unsafe").ident("impl").punct("<");
    b.punct(">").punct("::").ident("core").punct("::").ident("mem");
    b.punct("->").punct("&");
    b.punct("<").static_lifetime().punct(",").ident("x").punct(":");
    b.static_lifetime().punct("+");
    b.punct("#").group(Delimiter::Bracket,
                       [](Builder& b) { b.ident("inline"); });
    b.ident("f").group(Delimiter::Parenthesis,
                       [](Builder& b) { b.punct("&").ident("self"); });
    b.group(Delimiter::Brace, [](Builder& b) {
      b.ident("a").group(Delimiter::Brace, [](Builder& b) {
        b.ident("b").group(Delimiter::Bracket, [](Builder&) {});
        b.ident("c");
      });
    });
    b.punct(";");
  });
  EXPECT_EQ(tokens::debug_dump(runs), tokens::debug_dump(calls));
  EXPECT_TRUE(runs == calls);
}

// place_since re-spans only what was written since the mark and only where
// the span is the call site's: a token copied from the input keeps its own,
// and a group's delimiters are re-spanned with it. The new span is the
// derive's own, located at the given one.
TEST(Builder, PlaceSinceSpansOnlyNewCallSiteTokens) {
  TokenStream out;
  {
    Builder b(out);
    b.ident("before");
    const std::size_t mark = b.size();
    b.ident("f").token(tokens::make_ident("own", 3));
    b.group(Delimiter::Parenthesis, [](Builder& b) { b.punct("::"); });
    b.place_since(mark, 7);
  }
  const tokens::Span at = tokens::located_at(7);
  EXPECT_NE(at, 7u);
  EXPECT_EQ(tokens::span_index(at), 7u);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out.tokens[0].span, tokens::kCallSite);
  EXPECT_EQ(out.tokens[1].span, at);
  EXPECT_EQ(out.tokens[2].span, 3u);
  const tokens::Token& group = out.tokens[3];
  EXPECT_EQ(group.span, at);
  EXPECT_EQ(group.span_open, at);
  EXPECT_EQ(group.span_close, at);
  EXPECT_EQ(out.tokens[4].span, at);
  EXPECT_EQ(out.tokens[5].span, at);
}

// Thousands of tokens in nested groups (every group boundary falls at a
// different place relative to the builder's room), with direct writes
// through stream(), printed nodes and runs longer than the room in between:
// the result is exactly the tokens in order, and the extents count them.
TEST(Builder, LargeOutputWithDirectWritesInBetween) {
  TokenStream source;
  source.push(tokens::make_ident("Vec", 3));
  source.push(tokens::make_punct('<', Spacing::Alone, 4));
  source.push(tokens::make_ident("u8", 5));
  source.push(tokens::make_punct('>', Spacing::Alone, 6));
  syntax::Tree tree;
  tokens::Error error;
  ASSERT_TRUE(syntax::parse_type_tokens(source, tree, error));
  TokenStream run;
  for (int i = 0; i < 150; ++i) run.push(tokens::make_literal("7"));
  TokenStream out;
  Expected e;
  {
    Builder b(out);
    for (int round = 0; round < 300; ++round) {
      b.group(Delimiter::Bracket, [&](Builder& b) {
        for (int i = 0; i < round % 7; ++i) b.ident("a");
        b.stream().push(tokens::make_literal("2"));
        b.append(tree, syntax::kRoot).punct("=>");
        if (round % 50 == 0) b.append_stream(run);
      });
      std::size_t at = e.s.open_group(tokens::make_group(Delimiter::Bracket));
      for (int i = 0; i < round % 7; ++i) e.ident("a");
      e.s.push(tokens::make_literal("2"));
      tree.print(syntax::kRoot, e.s);
      e.punct('=', Spacing::Joint);
      e.punct('>', Spacing::Alone);
      if (round % 50 == 0) e.s.append(run);
      e.s.close_group(at);
      ASSERT_EQ(b.stream().size(), e.s.size());
    }
    b.ident("end");
    e.ident("end");
  }
  EXPECT_EQ(out.size(), e.s.size());
  EXPECT_TRUE(out == e.s);
}

// A copy with substitutions: replacements at the first and last token,
// adjacent ones, one taking a whole group and removals, inside and around
// groups whose extents must shrink or grow with their contents.
TEST(Builder, AppendSubstituted) {
  tokens::Arena arena;
  lex::LexResult in = lex::lex("a ( b [ c d ] e ) f", arena);
  lex::LexResult with = lex::lex("x y z", arena);
  ASSERT_TRUE(in.ok() && with.ok());
  const Token* xyz = with.tokens.tokens.data();
  using Subs = std::vector<tokens::Substitution>;
  struct Case {
    const char* name;
    Subs subs;
    const char* expected;
  };
  const Case cases[] = {
      {"none", {}, "a ( b [ c d ] e ) f"},
      {"first token", {{0, 1, xyz, 2}}, "x y ( b [ c d ] e ) f"},
      {"last token removed", {{7, 8, nullptr, 0}}, "a ( b [ c d ] e )"},
      {"group removed", {{3, 6, nullptr, 0}}, "a ( b e ) f"},
      {"adjacent in a nested group",
       {{4, 5, nullptr, 0}, {5, 6, xyz, 3}},
       "a ( b [ x y z ] e ) f"},
      {"two depths",
       {{2, 3, xyz, 3}, {5, 6, xyz, 1}, {6, 7, xyz, 2}},
       "a ( x y z [ c x ] x y ) f"},
      {"whole group", {{1, 7, xyz + 2, 1}}, "a z f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenStream out;
    {
      Builder b(out);
      b.ident("pre");
      b.append_substituted(in.tokens.tokens.data(), 0,
                           static_cast<std::uint32_t>(in.tokens.size()),
                           c.subs.data(), c.subs.size());
      b.ident("post");
    }
    // Token texts view the source, so it lives in the arena.
    lex::LexResult want = lex::lex(
        arena.store(std::string("pre ") + c.expected + " post"), arena);
    EXPECT_EQ(tokens::to_source(out), tokens::to_source(want.tokens));
    EXPECT_EQ(out.size(), want.tokens.size());
  }
}

}  // namespace
}  // namespace zarn::quote
