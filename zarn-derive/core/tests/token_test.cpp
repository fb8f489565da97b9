// Token streams, cursors and compile-error tokens.
#include "tokens/token.h"

#include <gtest/gtest.h>

#include <vector>

#include "tokens/error.h"

namespace zarn::tokens {
namespace {

TEST(TokenStream, GroupsKnowTheirExtentAndCursorSkipsThem) {
  TokenStream s;
  s.push(make_ident("a"));
  std::size_t g = s.open_group(make_group(Delimiter::Parenthesis, 7));
  s.push(make_ident("b"));
  std::size_t inner = s.open_group(make_group(Delimiter::None));
  s.push(make_punct('+', Spacing::Alone));
  s.close_group(inner);
  s.close_group(g);
  s.push(make_literal("1"));
  ASSERT_EQ(s.size(), 6u);
  EXPECT_EQ(s.tokens[g].extent, 3u);
  Cursor c(s);
  ASSERT_NE(c.peek(2), nullptr);
  EXPECT_EQ(c.peek(2)->text, "1");
  EXPECT_EQ(c.peek(3), nullptr);
  c.advance();
  Cursor in = c.enter();
  EXPECT_EQ(in.end_span(), 7u);
  in.advance();
  in.advance();
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(in.span(), 7u);
}

// Growth moves the elements with realloc, so these cross several
// reallocations and check that nothing is lost or shared.
TEST(Buffer, KeepsValueSemanticsAcrossGrowth) {
  Buffer<int> b;
  b.push_back(7);
  // Each push is given an element of the buffer itself, also when it must
  // grow.
  for (int i = 1; i < 100; ++i) {
    b.push_back(b.back());
    ++b.back();
  }
  ASSERT_EQ(b.size(), 100u);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(b[i], 7 + i);

  Buffer<int> copy = b;
  copy[0] = 0;
  EXPECT_EQ(b[0], 7);  // The copy owns its elements.
  copy = b;
  EXPECT_TRUE(copy == b);

  Buffer<int> moved = static_cast<Buffer<int>&&>(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_TRUE(moved == b);

  moved.erase(moved.begin() + 1);
  EXPECT_EQ(moved.size(), 99u);
  EXPECT_EQ(moved[1], 9);
  EXPECT_EQ(moved.back(), 106);
  moved.resize(101);  // New elements are zero, like std::vector's.
  EXPECT_EQ(moved[99], 0);
  EXPECT_EQ(moved[100], 0);
  moved.append(b.begin(), b.begin() + 2);
  EXPECT_EQ(moved.size(), 103u);
  EXPECT_EQ(moved.back(), 8);
}

// The tokens stand at the error's start and end, with the derive's own
// resolution there (never the user's hygiene or edition).
TEST(Error, CompileErrorTokensCarryStartAndEndSpans) {
  Arena arena;
  TokenStream out;
  Error(3, 9, "bad \"thing\"\n").to_compile_error(out, arena);
  ASSERT_EQ(out.size(), 9u);
  const char* texts[] = {":", ":", "core", ":", ":", "compile_error", "!"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out.tokens[i].text, texts[i]);
    EXPECT_EQ(out.tokens[i].span, tokens::located_at(3));
  }
  EXPECT_EQ(out.tokens[0].spacing, Spacing::Joint);
  EXPECT_EQ(out.tokens[1].spacing, Spacing::Alone);
  EXPECT_TRUE(out.tokens[7].is_group(Delimiter::Brace));
  EXPECT_EQ(out.tokens[7].span, tokens::located_at(9));
  EXPECT_EQ(out.tokens[8].text, "\"bad \\\"thing\\\"\\n\"");
  EXPECT_EQ(out.tokens[8].span, tokens::located_at(9));
}

// Errors own their messages: copies are independent, a moved-from error is
// empty, and combining keeps the order.
TEST(Error, KeepsMessagesInOrderThroughCopiesAndMoves) {
  Error e(1, "first");
  e.add(2, 3, "second");
  Error more(4, "third");
  e.combine(more);
  ASSERT_EQ(e.messages().size(), 3u);
  EXPECT_EQ(e.text(), "first");
  EXPECT_EQ(e.messages()[1].start, 2u);
  EXPECT_EQ(e.messages()[1].end, 3u);
  EXPECT_EQ(e.messages()[2].text, "third");

  Error copy = e;
  copy.add(5, 5, "fourth");
  EXPECT_EQ(e.messages().size(), 3u);
  copy = e;
  EXPECT_TRUE(copy == e);

  Error moved = static_cast<Error&&>(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy.text(), "");
  EXPECT_TRUE(moved == e);
  EXPECT_FALSE(moved == Error(1, "first"));
}

TEST(Error, StringLiteralEscapesNulAndControlsButKeepsUtf8) {
  EXPECT_EQ(string_literal(std::string("a\0b", 3)), "\"a\\0b\"");
  EXPECT_EQ(string_literal("\x01\\é"), "\"\\x01\\\\é\"");
}

}  // namespace
}  // namespace zarn::tokens
