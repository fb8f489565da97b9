// Printing token streams as Rust source and as the debug dump.
#include "tokens/print.h"

#include <gtest/gtest.h>

#include "tokens/error.h"

namespace zarn::tokens {
namespace {

// `a: Vec<(T)>` wrapped in invisible groups the way macro_rules! hands over
// `$t:ty`, nested twice, followed by `{ }` and a raw identifier.
TokenStream invisible_fixture() {
  TokenStream s;
  s.push(make_ident("a", 1));
  s.push(make_punct(':', Spacing::Alone, 2));
  std::size_t outer = s.open_group(make_group(Delimiter::None, 3));
  std::size_t inner = s.open_group(make_group(Delimiter::None, 4));
  s.push(make_ident("Vec", 5));
  s.push(make_punct('<', Spacing::Alone, 6));
  std::size_t paren = s.open_group(make_group(Delimiter::Parenthesis, 7));
  s.push(make_ident("T", 8));
  s.close_group(paren);
  s.push(make_punct('>', Spacing::Alone, 9));
  s.close_group(inner);
  s.close_group(outer);
  std::size_t brace = s.open_group(make_group(Delimiter::Brace, 10));
  s.close_group(brace);
  s.push(make_ident("r#type", 11));
  return s;
}

TEST(ToSource, InvisibleGroupsPrintTheirContentsOnly) {
  EXPECT_EQ(to_source(invisible_fixture()), "a : Vec < (T) > {} r#type");
}

TEST(ToSource, SpacingAndDelimiters) {
  TokenStream s;
  // `'a` with the apostrophe marked Alone still prints as a lifetime.
  s.push(make_punct('\'', Spacing::Alone));
  s.push(make_ident("a"));
  // `->` then a Joint `/` before `*`, which must not open a comment.
  s.push(make_punct('-', Spacing::Joint));
  s.push(make_punct('>', Spacing::Alone));
  s.push(make_punct('/', Spacing::Joint));
  s.push(make_punct('*', Spacing::Alone));
  std::size_t brace = s.open_group(make_group(Delimiter::Brace));
  s.push(make_literal("\"x\""));
  std::size_t bracket = s.open_group(make_group(Delimiter::Bracket));
  s.push(make_literal("1"));
  s.close_group(bracket);
  s.close_group(brace);
  EXPECT_EQ(to_source(s), "'a -> / * { \"x\" [1] }");
  EXPECT_EQ(to_source(TokenStream{}), "");
}

TEST(ToSource, CompileErrorTokens) {
  Arena arena;
  TokenStream s;
  Error(1, 2, "bad \"x\"").to_compile_error(s, arena);
  EXPECT_EQ(to_source(s), R"(:: core :: compile_error ! { "bad \"x\"" })");
}

TEST(DebugDump, OneLinePerTokenWithSpansAndDepth) {
  TokenStream s = invisible_fixture();
  s.push(make_literal("\"a\nb\x7f\"", 12));
  s.push(make_punct('=', Spacing::Joint, 13));
  s.tokens[2].span_open = 20;
  s.tokens[2].span_close = 21;
  EXPECT_EQ(debug_dump(s),
            "Ident a @1\n"
            "Punct : alone @2\n"
            "Group none @3 open @20 close @21\n"
            "  Group none @4 open @4 close @4\n"
            "    Ident Vec @5\n"
            "    Punct < alone @6\n"
            "    Group () @7 open @7 close @7\n"
            "      Ident T @8\n"
            "    Punct > alone @9\n"
            "Group {} @10 open @10 close @10\n"
            "Ident r#type raw @11\n"
            "Literal \"a\xE2\x90\x8A"
            "b\xE2\x90\xA1\" @12\n"
            "Punct = joint @13\n");
}

}  // namespace
}  // namespace zarn::tokens
