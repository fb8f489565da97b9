// The record form and the C entry: exact round trips, and malformed buffers
// that must come back as panic messages rather than crashes.
#include "abi/wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "zarn/abi.h"

// AddressSanitizer aborts on a failed operator new instead of throwing.
#if defined(__SANITIZE_ADDRESS__)
#define ZARN_NEW_CAN_THROW 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through `__has_feature`, which is tested in an `#if` of its own
// because a preprocessor without it could not parse the call.
#define ZARN_NEW_CAN_THROW 0
#endif
#endif
#ifndef ZARN_NEW_CAN_THROW
// Reached also when `__has_feature` exists but the sanitizer is off, which is why this is an
// `#ifndef` and not an `#else`.
#define ZARN_NEW_CAN_THROW 1
#endif

namespace zarn::abi {
namespace {

using tokens::Delimiter;
using tokens::Spacing;
using tokens::Token;
using tokens::TokenStream;

// `r#type 'a: x::<"s\0ü">{} (« «[1.5e3f32]» »)` with a distinct span on
// every token and group delimiter.
TokenStream fixture() {
  // The array's own terminator is dropped below with `sizeof - 1`, leaving 6 bytes: two quotes,
  // `s`, the NUL and the two bytes of ü. A length found by `strlen` would stop at the NUL after 2.
  static const char kLiteral[] = "\"s\0\xc3\xbc\"";  // NUL and ü inside.
  TokenStream s;
  tokens::Span next = 1;
  auto span = [&] { return next++; };
  // Takes three spans at once, before the contents take theirs. The brace group gets 11, 12 and
  // 13, so a codec that mixes up a group's spans cannot pass.
  auto open = [&](Delimiter d) {
    Token g = tokens::make_group(d, span());
    g.span_open = span();
    g.span_close = span();
    return s.open_group(g);
  };
  s.push(tokens::make_ident("r#type", span()));
  s.push(tokens::make_punct('\'', Spacing::Joint, span()));
  s.push(tokens::make_ident("a", span()));
  s.push(tokens::make_punct(':', Spacing::Alone, span()));
  s.push(tokens::make_ident("x", span()));
  s.push(tokens::make_punct(':', Spacing::Joint, span()));
  s.push(tokens::make_punct(':', Spacing::Alone, span()));
  s.push(tokens::make_punct('<', Spacing::Alone, span()));
  s.push(tokens::make_literal(std::string_view(kLiteral, sizeof kLiteral - 1),
                              span()));
  s.push(tokens::make_punct('>', Spacing::Alone, span()));
  s.close_group(open(Delimiter::Brace));  // empty group
  // Groups are closed innermost first, each by the index its opening returned. The extents come
  // out as 4, 3, 2 and 1 from the parenthesis inwards, since an extent counts all nested tokens
  // and not just direct children.
  std::size_t paren = open(Delimiter::Parenthesis);
  std::size_t outer = open(Delimiter::None);
  std::size_t inner = open(Delimiter::None);
  std::size_t bracket = open(Delimiter::Bracket);
  s.push(tokens::make_literal("1.5e3f32", span()));
  s.close_group(bracket);
  s.close_group(inner);
  s.close_group(outer);
  s.close_group(paren);
  return s;
}

TEST(WireTest, EncodeDecodeIsExact) {
  // The empty stream covers zero records with zero bytes of text; the fixture has 16 tokens.
  for (const TokenStream& stream : {TokenStream{}, fixture()}) {
    SCOPED_TRACE(stream.size());
    Encoded encoded;
    ASSERT_EQ(encode(stream, encoded), "");
    ASSERT_EQ(encoded.records.size(), stream.size());
    TokenStream decoded;
    ASSERT_EQ(decode(encoded.records.data(), encoded.records.size(),
                     encoded.text.data(), encoded.text.size(), decoded),
              "");
    EXPECT_EQ(decoded, stream);  // kinds, texts, flags, extents, all spans
  }
}

// Texts of every short length (each copied by a different path) and texts
// longer than the room taken ahead for them, which makes the arena grow.
TEST(WireTest, EncodeCopiesTextsOfEveryLength) {
  // The short texts take 1 + 2 + ... + 40 = 820 bytes, and neighbouring ones start with different
  // letters, so a copy from the wrong offset shows. The string is complete before views of it are
  // taken, because growing it could move its characters.
  std::string all;
  for (std::size_t n = 1; n <= 40; ++n) {
    for (std::size_t i = 0; i < n; ++i)
      all += static_cast<char>('a' + (n + i) % 26);
  }
  all += std::string(700, 'z');
  TokenStream stream;
  std::size_t at = 0;
  // `at` advances by the old `n` before `n` grows, so the text of length n starts at n(n-1)/2. The
  // loop leaves `at` at 820, where the long run of `z` begins.
  for (std::size_t n = 1; n <= 40; at += n, ++n) {
    stream.push(tokens::make_ident(std::string_view(all).substr(at, n)));
  }
  stream.push(tokens::make_literal(std::string_view(all).substr(at)));
  // One more short text after the long one checks that copying goes on at the right place once the
  // arena has grown.
  stream.push(tokens::make_ident(std::string_view(all).substr(0, 1)));
  Encoded encoded;
  ASSERT_EQ(encode(stream, encoded), "");
  // Texts lie end to end in stream order without separators, and a repeated text is stored again:
  // the last `b` is appended although offset 0 already holds one.
  EXPECT_EQ(std::string_view(encoded.text.data(), encoded.text.size()),
            all + all.substr(0, 1));
  TokenStream decoded;
  ASSERT_EQ(decode(encoded.records.data(), encoded.records.size(),
                   encoded.text.data(), encoded.text.size(), decoded),
            "");
  EXPECT_EQ(decoded, stream);
}

TEST(WireTest, EchoThroughTheEntryIsExact) {
  TokenStream input = fixture();
  EntryCall call(ZARN_OP_ECHO, input);
  ASSERT_FALSE(call.panicked()) << call.message();
  EXPECT_EQ(call.tokens(), input);

  // Moving the call keeps the answer's texts alive.
  EntryCall moved = std::move(call);
  EXPECT_EQ(moved.tokens(), input);
}

TEST(WireTest, DeepNestingNeedsNoStack) {
  constexpr int kDepth = 200000;
  TokenStream s;
  // The indices of the open groups are kept in a vector, so that the test itself does not recurse
  // either. The outermost extent becomes 200000 and the innermost 1.
  std::vector<std::size_t> open;
  for (int i = 0; i < kDepth; ++i) {
    open.push_back(s.open_group(tokens::make_group(Delimiter::None, 1)));
  }
  s.push(tokens::make_ident("x", 2));
  while (!open.empty()) {
    s.close_group(open.back());
    open.pop_back();
  }
  EntryCall call(ZARN_OP_ECHO, s);
  ASSERT_FALSE(call.panicked()) << call.message();
  EXPECT_EQ(call.tokens(), s);
}

// These helpers build records by position. The second field holds flags or, for a group, the
// delimiter; the fifth holds the text offset, the character or the extent, depending on the kind.
zarn_token ident(uint32_t offset, uint32_t length) {
  return zarn_token{ZARN_KIND_IDENT, 0, 0, 1, offset, length, 0};
}
zarn_token punct(uint32_t c) {
  return zarn_token{ZARN_KIND_PUNCT, 0, 0, 1, c, 0, 0};
}
zarn_token group(uint32_t extent, uint8_t delimiter = ZARN_DELIM_PARENTHESIS) {
  return zarn_token{ZARN_KIND_GROUP, delimiter, 0, 1, extent, 2, 3};
}

TEST(WireTest, MalformedRecordsPanicWithAMessage) {
  struct Case {
    const char* name;
    std::vector<zarn_token> records;
    std::string text;
    const char* message;
  };
  zarn_token raw_without_prefix = ident(0, 3);
  raw_without_prefix.flags = ZARN_FLAG_RAW;
  zarn_token reserved = punct(',');
  reserved.reserved = 1;
  zarn_token literal_flags{ZARN_KIND_LITERAL, 1, 0, 1, 0, 1, 0};
  // Some rows aim at one particular mistake. In "group past its parent" the inner group claims
  // record 2, which exists but lies outside the outer group's extent of 1. In "offset overflow"
  // the end would wrap to 1 in 32 bits and seem to fit in 3 bytes. In "punctuation past ASCII" the
  // value is 300, which cut to a byte would be a valid comma.
  const Case cases[] = {
      {"unknown kind", {{7, 0, 0, 1, 0, 0, 0}}, "", "record 0: unknown kind"},
      {"group past the end",
       {group(2), punct(',')},
       "",
       "record 0: group extends past its parent"},
      {"group past its parent",
       {group(1), group(1), punct(',')},
       "",
       "record 1: group extends past its parent"},
      {"bad delimiter", {group(0, 4)}, "", "record 0: bad delimiter"},
      {"text past the arena", {ident(2, 10)}, "abc", "text out of range"},
      {"offset overflow", {ident(0xffffffffu, 2)}, "abc", "text out of range"},
      {"empty text", {ident(0, 0)}, "abc", "empty text"},
      {"raw flag without r#",
       {raw_without_prefix},
       "abc",
       "raw flag disagrees"},
      {"r# without raw flag", {ident(0, 5)}, "r#abc", "raw flag disagrees"},
      {"letter as punctuation",
       {punct('a')},
       "",
       "not a punctuation character"},
      {"punctuation past ASCII",
       {punct(0x100 + ',')},
       "",
       "not a punctuation character"},
      {"literal with flags", {literal_flags}, "1", "bad flags"},
      {"reserved field", {reserved}, "", "reserved field set"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Left uninitialised on purpose of the check: the entry has to fill in every field read below,
    // on the panic path too.
    zarn_output out;
    ASSERT_EQ(zarn_entry(ZARN_OP_ECHO, c.records.data(), c.records.size(),
                         c.text.data(), c.text.size(), &out),
              ZARN_STATUS_PANIC);
    std::string message(out.message, out.n_message);
    // Only a part is compared, as the full message may say more, such as the record's index.
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(out.n_tokens, 0u);
    // The output is released in each round, since the next one starts with a fresh `zarn_output`.
    zarn_output_free(&out);
  }
}

TEST(WireTest, EntryRefusals) {
  zarn_token comma = punct(',');
  zarn_output out;
  EXPECT_EQ(zarn_entry(99, &comma, 1, nullptr, 0, &out), ZARN_STATUS_PANIC);
  EXPECT_EQ(std::string(out.message, out.n_message),
            "zarn-derive: unknown operation 99");
  zarn_output_free(&out);
  zarn_output_free(&out);  // zeroed: does nothing
  zarn_output_free(nullptr);

  // A null record pointer with a count of 3 must be refused before anything is read through it.
  EXPECT_EQ(zarn_entry(ZARN_OP_ECHO, nullptr, 3, nullptr, 0, &out),
            ZARN_STATUS_PANIC);
  zarn_output_free(&out);
  // Without an output there is nowhere to put a message, so the status alone reports the refusal
  // and nothing is left to free.
  EXPECT_EQ(zarn_entry(ZARN_OP_ECHO, &comma, 1, nullptr, 0, nullptr),
            ZARN_STATUS_PANIC);
}

TEST(WireTest, OutOfMemoryBecomesAPanicMessage) {
  if (!ZARN_NEW_CAN_THROW) GTEST_SKIP() << "operator new aborts under ASan";
  // Decoding reserves one token per record before reading any; 2^42 records
  // cannot be reserved, so no record is ever read.
  zarn_token comma = punct(',');
  zarn_output out;
  // The count is far larger than the single record behind the pointer, so this relies on the
  // reservation failing first.
  ASSERT_EQ(
      zarn_entry(ZARN_OP_ECHO, &comma, std::size_t{1} << 42, nullptr, 0, &out),
      ZARN_STATUS_PANIC);
  EXPECT_EQ(std::string(out.message, out.n_message),
            "zarn-derive: out of memory in the C++ core");
  zarn_output_free(&out);
}

TEST(WireTest, EncodeRefusesWhatTheHostCannotTake) {
  struct Case {
    const char* name;
    Token token;
    const char* message;
  };
  // The flag and the extent below are set by hand, to get tokens that contradict themselves: a raw
  // identifier without its prefix, and a group claiming a token that does not follow.
  Token raw = tokens::make_ident("abc");
  raw.raw = true;
  Token long_group = tokens::make_group(Delimiter::Brace);
  long_group.extent = 1;
  const Case cases[] = {
      {"letter as punctuation", tokens::make_punct('a', Spacing::Alone),
       "not a punctuation character"},
      {"empty identifier", tokens::make_ident(""), "empty text"},
      {"empty literal", tokens::make_literal(""), "empty text"},
      {"raw without r#", raw, "raw identifier without `r#`"},
      {"group past the end", long_group, "group extends past its parent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TokenStream s;
    s.push(c.token);
    Encoded encoded;
    // The text is copied within this statement, because a view into the returned temporary could
    // dangle after it.
    std::string error(encode(s, encoded).view());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zarn::abi
