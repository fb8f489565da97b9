// The token builder: what each call appends, groups closed at any size, and
// the stream staying exact around the room the builder keeps at its end.
#include "quote/builder.h"

#include <gtest/gtest.h>

#include <string>

#include "syntax/syntax.h"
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
  syntax::Lifetime lt;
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

// place_since re-spans only what was written since the mark and only where
// the span is the call site's: a token copied from the input keeps its own,
// and a group's delimiters are re-spanned with it.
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
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out.tokens[0].span, tokens::kCallSite);
  EXPECT_EQ(out.tokens[1].span, 7u);
  EXPECT_EQ(out.tokens[2].span, 3u);
  const tokens::Token& group = out.tokens[3];
  EXPECT_EQ(group.span, 7u);
  EXPECT_EQ(group.span_open, 7u);
  EXPECT_EQ(group.span_close, 7u);
  EXPECT_EQ(out.tokens[4].span, 7u);
  EXPECT_EQ(out.tokens[5].span, 7u);
}

// Thousands of tokens in nested groups (every group boundary falls at a
// different place relative to the builder's room), with direct writes
// through stream() and printed nodes in between: the result is exactly the
// tokens in order, and the extents count them.
TEST(Builder, LargeOutputWithDirectWritesInBetween) {
  TokenStream source;
  source.push(tokens::make_ident("Vec", 3));
  source.push(tokens::make_punct('<', Spacing::Alone, 4));
  source.push(tokens::make_ident("u8", 5));
  source.push(tokens::make_punct('>', Spacing::Alone, 6));
  syntax::Parsed<syntax::Type> parsed = syntax::parse_type_tokens(source);
  ASSERT_TRUE(parsed.ok());
  const syntax::Type& ty = *parsed.value;
  TokenStream out;
  Expected e;
  {
    Builder b(out);
    for (int round = 0; round < 300; ++round) {
      b.group(Delimiter::Bracket, [&](Builder& b) {
        for (int i = 0; i < round % 7; ++i) b.ident("a");
        b.stream().push(tokens::make_literal("2"));
        b.append(ty).punct("=>");
      });
      std::size_t at = e.s.open_group(tokens::make_group(Delimiter::Bracket));
      for (int i = 0; i < round % 7; ++i) e.ident("a");
      e.s.push(tokens::make_literal("2"));
      syntax::print(ty, e.s);
      e.punct('=', Spacing::Joint);
      e.punct('>', Spacing::Alone);
      e.s.close_group(at);
      ASSERT_EQ(b.stream().size(), e.s.size());
    }
    b.ident("end");
    e.ident("end");
  }
  EXPECT_EQ(out.size(), e.s.size());
  EXPECT_TRUE(out == e.s);
}

}  // namespace
}  // namespace zarn::quote
