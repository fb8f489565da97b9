// Replays the checked-in fuzz corpora through the fuzz targets' own checks,
// and keeps every input the fuzzers ever found as a named regression case.
// Under the sanitized build this is the fuzzers' run, minus the mutation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/fuzz_targets.h"

namespace zarn::fuzz {
namespace {

namespace fs = std::filesystem;

using Target = std::string (*)(const std::uint8_t*, std::size_t);

struct TargetDir {
  const char* name;
  Target run;
};
constexpr TargetDir kTargets[] = {
    {"lexer", fuzz_lexer}, {"parser", fuzz_parser}, {"entry", fuzz_entry}};

const fs::path kCorpus =
    fs::path(ZARN_TESTDATA_DIR) / ".." / ".." / "fuzz" / "corpus";

std::string run(Target target, std::string_view bytes) {
  return target(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                bytes.size());
}

TEST(FuzzReplayTest, EveryCorpusInputKeepsItsProperties) {
  for (const TargetDir& target : kTargets) {
    fs::path dir = kCorpus / target.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      EXPECT_EQ(run(target.run, bytes), "");
      ++files;
    }
    EXPECT_GT(files, 0u) << "empty corpus " << dir;
  }
}

// The seeds are real items turned into the byte encoding; if the encoding
// did not round trip, the parser corpus would hold other streams than
// intended.
TEST(FuzzReplayTest, ByteEncodingRebuildsTheStream) {
  tokens::Arena arena;
  lex::LexResult item = lex::lex(
      "#[zarn(prove_covariance_manually)] pub struct r#S<'a, T: ?Sized>"
      "(&'a T, [u8; 3], Weird) where T: for<'b> Fn(&'b ()) -> u8;",
      arena);
  ASSERT_TRUE(item.ok());
  std::string bytes = stream_bytes(item.tokens);
  ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                bytes.size());
  TokenStream rebuilt = build_stream(in, arena);
  ASSERT_EQ(rebuilt.size(), item.tokens.size());
  for (std::size_t i = 0; i < rebuilt.size(); ++i) {
    Token a = item.tokens.tokens[i];
    Token b = rebuilt.tokens[i];
    a.span = a.span_open = a.span_close = 0;
    b.span = b.span_open = b.span_close = 0;
    EXPECT_EQ(a, b) << "token " << i;
  }
}

// Found by the lexer fuzzer. U+FEFF past the start of the text was taken as
// an identifier character (every non-ASCII code point that is not white space
// is one), so ` \u{feff}` was one identifier, which to_source printed at the
// start of the text, where lexing skips it as a byte order mark. The compiler
// rejects it as an unknown start of token, and so does the lexer now.
TEST(FuzzReplayTest, ByteOrderMarkInsideTheTextIsNotAnIdentifier) {
  tokens::Arena arena;
  EXPECT_FALSE(lex::lex(" \xEF\xBB\xBF", arena).ok());
  EXPECT_FALSE(lex::lex("a\xEF\xBB\xBF", arena).ok());
  EXPECT_EQ(run(fuzz_lexer,
                " \xEF\xBB\xBF"
                "Acov"),
            "");
}

// Found by the entry fuzzer as a timeout (167 bytes, 14 s under the
// sanitizers). Outer attributes on a statement were parsed three times, twice
// in lookahead (the statement, then the expression statement) and once for
// real, and an attribute's `= expr` can hold a block whose statement has
// attributes again: the work tripled with each level, so the nesting bound
// still let a short item run for hours. The fuzzer's input is in the entry
// corpus as finding-nested-statement-attributes.
TEST(FuzzReplayTest, NestedStatementAttributesParseInLinearTime) {
  std::string source = "#[doc = ";
  for (int i = 0; i < 40; ++i) source += "{ #[b = ";
  source += "x";
  for (int i = 0; i < 40; ++i) source += "] }";
  source += "] struct S;";
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(source, arena);
  ASSERT_TRUE(lexed.ok());
  EXPECT_EQ(check_derive(lexed.tokens), "");
}

// Found while looking for more inputs of the kind above. An invisible group in
// a generic argument is parsed as a type and, when that fails, again as an
// expression. In `A<«f::<«f::<«1»>()»>()»>` every level's type attempt parses
// all inner levels and then fails at the `()`; deciding anew at every attempt
// doubled the work per level (seconds at 22 levels). The parser now decides
// once per group.
TEST(FuzzReplayTest, InvisibleGenericArgumentsParseInLinearTime) {
  // `struct C(x<«x::<«x::<«...0...»>()»>()»>);` in the byte encoding.
  std::string bytes;
  auto word = [&](std::string_view w) {
    for (std::size_t i = 0; i < count_of(kWords); ++i) {
      if (kWords[i] == w) {
        bytes += {'\0', static_cast<char>(i)};
        return;
      }
    }
    ADD_FAILURE() << w;
  };
  auto punct = [&](char c, bool joint) {
    bytes += {static_cast<char>(joint ? 2 | 8 : 2),
              static_cast<char>(kPuncts.find(c))};
  };
  constexpr char kOpenParen = 5, kOpenInvisible = 5 | 3 << 3, kClose = 6;
  word("struct");
  word("C");
  bytes += kOpenParen;
  word("x");
  punct('<', false);
  for (int i = 0; i < 40; ++i) {
    bytes += kOpenInvisible;
    word("x");
    punct(':', true);
    punct(':', false);
    punct('<', false);
  }
  bytes += {3, 0};  // The literal `0`.
  for (int i = 0; i < 40; ++i) {
    punct('>', false);
    bytes += {kOpenParen, kClose, kClose};  // `()`, then the group's end.
  }
  punct('>', false);
  bytes += kClose;
  punct(';', false);
  EXPECT_EQ(run(fuzz_parser, bytes), "");
}

}  // namespace
}  // namespace zarn::fuzz
