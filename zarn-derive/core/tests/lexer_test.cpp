// The Rust lexer: tokens, spacing, doc comments, literal forms, errors with
// positions, spans, and lex(to_source(s)) round trips.
#include "lex/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lex/literal.h"
#include "tokens/print.h"

namespace zarn::lex {
namespace {

using tokens::Arena;
using tokens::Delimiter;
using tokens::Kind;
using tokens::Spacing;
using tokens::Token;
using tokens::TokenStream;

// A compact, span-free rendering: identifiers and raw identifiers as written
// (a raw flag that disagrees with the text shows as `?raw`), punctuation as
// the character followed by `j` (Joint) or `a` (Alone), literals as L(text),
// groups as their delimiters around their contents (invisible ones as « »).
std::string brief(const TokenStream& s) {
  std::string out;
  // Each entry pairs the index just past a group's contents with that group's closing text. Groups
  // nest, so the last entry always has the smallest index and only the back needs checking.
  std::vector<std::pair<std::size_t, const char*>> closers;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // This is a loop because several groups can end at the same index. It runs before the token is
    // written, so an empty group closes in time: in `() x` the group at 0 has extent 0, its closer
    // is due at 1, and `)` comes out ahead of `x`.
    while (!closers.empty() && closers.back().first == i) {
      out += std::string(" ") + closers.back().second;
      closers.pop_back();
    }
    const Token& t = s.tokens[i];
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case Kind::Ident:
        out += t.text;
        if (t.raw != (t.text.substr(0, 2) == "r#")) out += "?raw";
        break;
      case Kind::Punct:
        out += t.text;
        out += t.spacing == Spacing::Joint ? 'j' : 'a';
        break;
      case Kind::Literal:
        out += "L(" + std::string(t.text) + ")";
        break;
      case Kind::Group: {
        static const char* kOpen[] = {"(", "{", "[", "«"};
        static const char* kClose[] = {")", "}", "]", "»"};
        // The numeric value of the delimiter indexes both tables, so their order has to follow the
        // enumerators of Delimiter. A reordered enum would still compile and print the wrong
        // brackets.
        int d = static_cast<int>(t.delimiter);
        out += kOpen[d];
        // The extent counts the tokens inside the group at any depth, not just its direct
        // children. In `(a [b])` the outer group at 0 has extent 3 and the inner one at 2 has
        // extent 1, so both are due at index 4.
        closers.emplace_back(i + 1 + t.extent, kClose[d]);
        break;
      }
    }
  }
  // A group that reaches the end of the stream is due at s.size(), an index the loop above never
  // visits. What is left is closed here, innermost first.
  while (!closers.empty()) {
    out += std::string(" ") + closers.back().second;
    closers.pop_back();
  }
  return out;
}

// Folds a failed lex into an `error: ` string, so one table column can expect either tokens or a
// message. The result owns its characters and does not depend on the local arena after the return.
std::string lex_brief(std::string_view source) {
  Arena arena;
  LexResult r = lex(source, arena);
  if (!r.ok()) return "error: " + std::string(r.error.text());
  return brief(r.tokens);
}

// `tokens` is the exact lex_brief output, errors included. Both fields are C strings and end at
// the first NUL, which is why the NUL case in StringLiterals calls lex_brief directly with an
// explicit length.
struct Case {
  const char* source;
  const char* tokens;
};

void run_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(lex_brief(c.source), c.tokens);
  }
}

TEST(Lexer, EmptyAndBlankInputs) {
  run_table({
      {"", ""},
      {" \t\r\n\f\v", ""},
      {"// only a comment", ""},
      {"/* a /* nested */ comment */", ""},
      {"\xEF\xBB\xBFx", "x"},             // Byte order mark.
      {"a\xC2\x85\xE2\x80\xA8z", "a z"},  // U+0085 and U+2028 are blanks.
  });
}

// Apart from the apostrophe, a punctuation character is Joint only when another one touches it:
// `>>=` gives `>j >j =a`. A blank, a comment, an identifier or a delimiter after it makes it
// Alone, as both signs in `+(-)` show.
TEST(Lexer, SpacingFollowsTheNextCharacter) {
  run_table({
      {"a::b", "a :j :a b"},
      {"-> => >>= ..= && ||", "-j >a =j >a >j >j =a .j .j =a &j &a |j |a"},
      {"+ + +-", "+a +a +j -a"},
      {"+/* c */+ +// c\n+", "+a +a +a +a"},  // Comments count as blanks.
      {"+(-)", "+a ( -a )"},
      {",)", "error: unexpected closing delimiter: `)`"},
      {"#![x]", "#j !a [ x ]"},
      {"$x", "$a x"},
  });
}

// A closing quote right after one character decides the form: `'a'` is a single literal, while
// `'ab` becomes an apostrophe and an identifier.
TEST(Lexer, LifetimesAndChars) {
  run_table({
      // The apostrophe is always Joint and never makes the token before it
      // Joint, even with no blank in between.
      {"&'a T", "&a 'j a T"},
      {"<'a>", "<a 'j a >a"},
      {"&&'a", "&j &a 'j a"},
      {"'static '_", "'j static 'j _"},
      {"'r#async", "'j r#async"},
      {"'é", "'j é"},
      {"'a' 'ab", "L('a') 'j ab"},
      {"'\\'' '\\n' '\\u{1F600}' 'é' '\"'",
       "L('\\'') L('\\n') L('\\u{1F600}') L('é') L('\"')"},
      {"b'a' b'\\xff' b'\\''", "L(b'a') L(b'\\xff') L(b'\\'')"},
      {"=''' ", "error: character constant must be escaped: `'`"},
  });
}

TEST(Lexer, IdentifiersRawAndUnicode) {
  run_table({
      {"r#type r#foo", "r#type r#foo"},
      {"_ _x x1 self Self", "_ _x x1 self Self"},
      {"über 变量 ξ_1", "über 变量 ξ_1"},
      {"r b c br cr", "r b c br cr"},  // Prefix letters alone are identifiers.
  });
  // brief shows only the text as written, so the raw flag and plain() are checked on the token
  // itself: the text keeps its `r#` and plain() drops it.
  Arena arena;
  LexResult r = lex("r#match", arena);
  ASSERT_EQ(r.tokens.size(), 1u);
  EXPECT_TRUE(r.tokens.tokens[0].raw);
  EXPECT_EQ(r.tokens.tokens[0].plain(), "match");
}

// The token before a number has no influence on it, so the tuple access `x.0.1` yields the one
// literal `0.1`. A leading minus is a token of its own, whereas the signs in `2.5e-3` and
// `1E+5f64` belong to the exponent.
TEST(Lexer, NumberLiterals) {
  run_table({
      {"0 1_000 0x1F 0o17 0b1010 0xffu8 1i32 2usize 1_u8",
       "L(0) L(1_000) L(0x1F) L(0o17) L(0b1010) L(0xffu8) L(1i32) L(2usize) "
       "L(1_u8)"},
      {"1.5 1e10 1E+5f64 2.5e-3 1.0f32 0x1e5",
       "L(1.5) L(1e10) L(1E+5f64) L(2.5e-3) L(1.0f32) L(0x1e5)"},
      // A dot joins the number unless a dot or an identifier follows.
      {"1. 1..2 1.foo() 1.e3",
       "L(1.) L(1) .j .a L(2) L(1) .a foo ( ) L(1) .a e3"},
      {"x.0.1 t.0", "x .a L(0.1) t .a L(0)"},
      {"1.", "L(1.)"},
      {"-1", "-a L(1)"},
  });
}

// Literals keep their source text unchanged, with prefix, hashes, escapes and suffix; decoding is
// left to unescape. A raw string ends only at a quote followed by as many hashes as opened it, so
// in `r###"x"##"###` the inner `"##` is one hash short and stays content.
TEST(Lexer, StringLiterals) {
  run_table({
      {R"("" "a\"b" "\\" "\0" "é\u{e9}" "\x7f")",
       R"(L("") L("a\"b") L("\\") L("\0") L("é\u{e9}") L("\x7f"))"},
      {"\"line\\\n   continued\"", "L(\"line\\\n   continued\")"},
      {"\"multi\nline\"", "L(\"multi\nline\")"},
      {R"(r"a\b" r#"a"b"# r###"x"##"###)",
       R"(L(r"a\b") L(r#"a"b"#) L(r###"x"##"###))"},
      {R"(b"\xff\0" br"\" br#"x"#)", R"(L(b"\xff\0") L(br"\") L(br#"x"#))"},
      {R"(c"\u{e9}" cr"x" cr#"y"#)", R"(L(c"\u{e9}") L(cr"x") L(cr#"y"#))"},
      {R"("x"suffix 'c'y)", R"(L("x"suffix) L('c'y))"},
  });
  // A NUL character written directly inside a string literal is allowed.
  EXPECT_EQ(lex_brief(std::string_view("\"a\0b\"", 5)),
            std::string("L(\"a\0b\")", 8));
}

TEST(Lexer, DocCommentsBecomeAttributes) {
  run_table({
      {"/// outer", "#a [ doc =a L(\" outer\") ]"},
      {"//! inner", "#a !a [ doc =a L(\" inner\") ]"},
      {"/** block */", "#a [ doc =a L(\" block \") ]"},
      {"/*! inner block */", "#a !a [ doc =a L(\" inner block \") ]"},
      {"///", "#a [ doc =a L(\"\") ]"},
      {"/*!*/", "#a !a [ doc =a L(\"\") ]"},
      {"//// plain\n/***/ /**/ /*** plain */ x", "x"},
      // Text escaped as escape_debug does: quotes, backslashes, controls.
      {"/// \"q\" 'a' \\ \t é \x01",
       R"(#a [ doc =a L(" \"q\" \'a\' \\ \t é \u{1}") ])"},
      {"/** a\n * b */", "#a [ doc =a L(\" a\\n * b \") ]"},
      {"/** x /* nested */ y */", "#a [ doc =a L(\" x /* nested */ y \") ]"},
      {"/// crlf\r\nx", "#a [ doc =a L(\" crlf\") ] x"},
      // The `#` of a doc comment is not punctuation joined to the token before.
      {"+/// d\n", "+a #a [ doc =a L(\" d\") ]"},
  });
}

TEST(Lexer, ErrorsCarryTheirPosition) {
  struct ErrorCase {
    std::string source;
    const char* message;
    std::uint32_t line, column;
  };
  // Unterminated literals and unclosed groups are reported where they open, the innermost group
  // first: `{ (` points at column 3. A bad escape is reported at its backslash. The last row uses
  // 256 hashes, one more than the limit of 255.
  const std::vector<ErrorCase> cases = {
      {"x \"abc", "unterminated double quote string", 1, 3},
      {"\n  b\"abc", "unterminated double quote byte string", 2, 3},
      {"c\"x", "unterminated C string", 1, 1},
      {"r##\"abc\"#", "unterminated raw string", 1, 1},
      {"'", "unterminated character literal", 1, 1},
      {"b'ab", "unterminated byte constant", 1, 1},
      {"é /* never", "unterminated block comment", 1, 3},
      {"/** never", "unterminated block doc-comment", 1, 1},
      {"a \\ b", "unknown start of token: \\", 1, 3},
      {std::string("a\0", 2), "unknown start of token: \\u{0}", 1, 2},
      {"`", "unknown start of token: `", 1, 1},
      {"(]", "mismatched closing delimiter: `]`", 1, 2},
      {"\n)", "unexpected closing delimiter: `)`", 2, 1},
      {"{ (", "unclosed delimiter `(`", 1, 3},
      {"ok \xFF", "invalid UTF-8 in source", 1, 4},
      {"\"\\q\"", "unknown character escape: `q`", 1, 2},
      {"\"\\x80\"", "out of range hex escape", 1, 2},
      {"'\\u{D800}'", "unicode escape must not be a surrogate", 1, 2},
      {"b\"é\"", "non-ASCII character in byte string literal", 1, 3},
      {"b\"\\u{41}\"", "unicode escape in byte string", 1, 3},
      {"c\"a\\0\"", "null characters in C string literals are not supported", 1,
       4},
      {"''", "empty character literal", 1, 2},
      {"'ab'", "character literal may only contain one codepoint", 1, 3},
      {"0x", "no valid digits found for number", 1, 1},
      {"1e+", "expected at least one digit in exponent", 1, 1},
      {"'1a", "lifetimes cannot start with a number", 1, 1},
      {"r#self", "`self` cannot be a raw identifier", 1, 1},
      {"foo\"x\"", "prefix `foo` is unknown", 1, 1},
      {"r#",
       "found invalid character; only `#` is allowed in raw string "
       "delimitation",
       1, 1},
      {"r" + std::string(256, '#') + "\"\"" + std::string(256, '#'),
       "too many `#` symbols: raw strings may be delimited by up to 255 `#` "
       "symbols",
       1, 1},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    Arena arena;
    LexResult r = lex(c.source, arena);
    // This has to stop the case on an unexpected success, because messages()[0] below needs at
    // least one message. A failed lex returns no tokens but still fills the span table, so the
    // error's position can be looked up.
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.tokens.empty());
    EXPECT_EQ(r.error.text(), c.message);
    EXPECT_EQ(r.spans.at(r.error.messages()[0].start),
              (Position{c.line, c.column}));
  }
}

TEST(Lexer, SpansGiveLineAndColumnInCharacters) {
  Arena arena;
  LexResult r = lex("fn f(\n  é: &'a u8) /// d\n", arena);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(tokens::debug_dump(r.tokens),
            "Ident fn @1\n"
            "Ident f @2\n"
            "Group () @3 open @4 close @11\n"
            "  Ident é @5\n"
            "  Punct : alone @6\n"
            "  Punct & alone @7\n"
            "  Punct ' joint @8\n"
            "  Ident a @9\n"
            "  Ident u8 @10\n"
            "Punct # alone @12\n"
            "Group [] @12 open @12 close @12\n"
            "  Ident doc @12\n"
            "  Punct = alone @12\n"
            "  Literal \" d\" @12\n");
  // Span n is entry n - 1, so span 5 is `é` at 2:3. `(` appears twice because the group and its
  // opening delimiter have separate numbers at one place. All tokens made from the doc comment
  // share span 12.
  const std::vector<Position> expected = {
      {1, 1}, {1, 4}, {1, 5}, {1, 5},  {2, 3},  {2, 4},
      {2, 6}, {2, 7}, {2, 8}, {2, 10}, {2, 12}, {2, 14},
  };
  EXPECT_EQ(std::vector<Position>(r.spans.starts.begin(), r.spans.starts.end()),
            expected);
  EXPECT_EQ(location("src/x.rs", r.spans, 5), "src/x.rs:2:3");
  EXPECT_EQ(location("src/x.rs", r.spans, tokens::kCallSite), "src/x.rs");
  // A number past the twelve recorded starts gives a default Position rather than a failure.
  EXPECT_EQ(r.spans.at(999), Position{});
}

// Sources whose tokens must survive printing and lexing again: kinds, texts,
// spacing and delimiters.
TEST(Lexer, LexingPrintedSourceGivesTheSameTokens) {
  const char* sources[] = {
      ("#[derive(Zarnable)] /// doc \"q\"\n pub struct S<'a, T: ?Sized + 'a>"
       " where T: Fn(&'a u8) -> u8 { x: &'a T, y: [u8; { 1 + 2 }] }"),
      "a::b::<c>() => x >>= 1 ..= 2 && 'l: loop {} $x #![inner]",
      "1. 1..2 x.0.1 1.foo() 'c' b'c' \"s\\n\" r#\"r\"# br\"b\" c\"c\" "
      "cr#\"c\"# 1e3f64",
      "/*! inner */ r#type 'r#a über {} [] () *-/ -",
      "a /* comment */ / b",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    Arena arena;
    LexResult first = lex(source, arena);
    ASSERT_TRUE(first.ok()) << first.error.text();
    // Lexed tokens may view their source, so the printed text is kept in a named string that
    // outlives `second`.
    std::string printed = tokens::to_source(first.tokens);
    LexResult second = lex(printed, arena);
    ASSERT_TRUE(second.ok()) << second.error.text() << " in " << printed;
    // Comparing through brief leaves spans out, since printing may move tokens to other columns.
    EXPECT_EQ(brief(second.tokens), brief(first.tokens)) << printed;
  }
}

TEST(Lexer, LargeAndDeepInputs) {
  Arena arena;
  // 100,000 tokens on one line.
  std::string flat;
  // Each round is seven characters and six tokens, so 20,000 rounds give 120,000 tokens in 140,000
  // characters. The last token, `1`, stands just before the final blank, at column 139,999.
  for (int i = 0; i < 20000; ++i) flat += "a+'b,1 ";
  LexResult wide = lex(flat, arena);
  ASSERT_TRUE(wide.ok());
  EXPECT_EQ(wide.tokens.size(), 120000u);  // `'b` is two tokens.
  EXPECT_EQ(wide.spans.at(wide.tokens.tokens.back().span),
            (Position{1, static_cast<std::uint32_t>(flat.size() - 1)}));

  // 100,000 nested parentheses: lexed, printed and dumped without recursion.
  const std::size_t depth = 100000;
  std::string deep = std::string(depth, '(') + "x" + std::string(depth, ')');
  LexResult nested = lex(deep, arena);
  ASSERT_TRUE(nested.ok());
  // A pair of parentheses is one group token and the closing side is not stored, so the stream
  // holds 100,000 groups and the `x`. The outermost extent spans everything after the first token.
  ASSERT_EQ(nested.tokens.size(), depth + 1);
  EXPECT_EQ(nested.tokens.tokens[0].extent, depth);
  EXPECT_EQ(tokens::to_source(nested.tokens), deep);
  std::string dump = tokens::debug_dump(nested.tokens);
  EXPECT_NE(dump.find("(depth 100000) Ident x @"), std::string::npos);
  // Two blanks per level without a cap would add up to about 10 billion characters over 100,000
  // levels; the limit here is 20 million.
  EXPECT_LT(dump.size(), 200 * depth);  // Indentation stops growing.

  Arena unclosed_arena;
  LexResult unclosed = lex(std::string(depth, '['), unclosed_arena);
  EXPECT_EQ(unclosed.error.text(), "unclosed delimiter `[`");
}

TEST(Literal, UnescapeGivesTheValue) {
  struct ValueCase {
    std::string_view body;
    Quoted kind;
    std::string value;
  };
  const ValueCase cases[] = {
      {R"(a\n\t\r\\\0\'\")", Quoted::Str, std::string("a\n\t\r\\\0'\"", 8)},
      {R"(\x41\u{e9}\u{1F_600})", Quoted::Str, "A\xC3\xA9\xF0\x9F\x98\x80"},
      {"a\\\n   b", Quoted::Str, "ab"},
      {R"(\xff\x00)", Quoted::ByteStr, std::string("\xff\0", 2)},
      {R"(\xff\u{e9})", Quoted::CStr, "\xff\xC3\xA9"},
      {R"(a\n)", Quoted::RawStr, "a\\n"},
      {"\\u{10FFFF}", Quoted::Char, "\xF4\x8F\xBF\xBF"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.body);
    std::string value;
    auto error = unescape(c.body, c.kind, &value);
    // The streamed message is evaluated only when the expectation fails, which is exactly when
    // `error` holds something to dereference.
    EXPECT_FALSE(error) << error->message;
    EXPECT_EQ(value, c.value);
  }
  // string_value takes the whole literal, quotes and prefix included, and gives nullopt for a byte
  // string or an unclosed one.
  EXPECT_EQ(string_value("\"a\\\"b\""), "a\"b");
  EXPECT_EQ(string_value("r##\"x\"#y\"##"), "x\"#y");
  EXPECT_EQ(string_value("b\"x\""), std::nullopt);
  EXPECT_EQ(string_value("\"unclosed"), std::nullopt);
}

TEST(Literal, EscapeDebugMatchesTheStandardLibrary) {
  // The explicit length of 7 is needed because the text begins with a NUL, which would otherwise
  // make the view empty.
  EXPECT_EQ(escape_debug(std::string_view("\0\t\r\n\\'\"", 7)),
            R"(\0\t\r\n\\\'\")");
  EXPECT_EQ(escape_debug("\x01\x7f\xC2\x80"), R"(\u{1}\u{7f}\u{80})");
  // Combining marks and invisible format characters are escaped; other
  // non-ASCII text, emoji included, stays.
  EXPECT_EQ(escape_debug("e\xCC\x81 \xE2\x80\x8B \xEF\xBB\xBF"),
            R"(e\u{301} \u{200b} \u{feff})");
  EXPECT_EQ(escape_debug("é 变 😀"), "é 变 😀");
}

}  // namespace
}  // namespace zarn::lex
