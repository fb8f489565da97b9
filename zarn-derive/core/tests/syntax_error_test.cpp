// Malformed derive inputs: the message and the span of the first error, and
// nesting far beyond real code, which must end in an error at the offending
// token rather than in a stack overflow, on a thread stack of a few hundred
// KiB.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "stack_probe.h"
#include "syntax/parse.h"
#include "syntax/parser.h"

namespace zarn::syntax {
namespace {

// `^` marks where the error must point (it is removed before lexing); a
// case without the mark must point at the call site, the end of the input.
struct BadCase {
  std::string_view source;
  std::string_view message;
};

constexpr BadCase kBadCases[] = {
    // A missing separator or terminator.
    {"struct A { a: u8 ^b: u8 }", "expected `,`, found `b`"},
    {"enum E { A ^B }", "expected `,`, found `B`"},
    {"struct A(u8) where u8: Copy ^{}", "expected `;`, found `{`"},
    {"struct A<'a: ^T> {}", "expected `>`, found `T`"},
    {"struct A { a: &dyn Tr ^+ Send }", "expected `,`, found `+`"},
    // Something that cannot start the production.
    {"struct A { a: ^+ }", "expected type, found `+`"},
    {"struct A { a: *^u8 }", "expected `const` or `mut`, found `u8`"},
    {"^fn f() {}", "expected one of `struct`, `enum`, `union`, found `fn`"},
    {"struct A { ^1: u8 }", "expected identifier, found `1`"},
    {"struct A<^+> {}", "expected generic parameter, found `+`"},
    {"struct A ^Foo", "expected one of `where`, `{`, `(`, `;`, found `Foo`"},
    {"union U^(u8);", "expected `{`, found `(`"},
    {"union ^_ { f: u8 }", "expected identifier, found `_`"},
    {"pub union ^{ f: u8 }", "expected identifier, found `{`"},
    {"struct A { a: &dyn ^+ Send }", "expected `,`, found `+`"},
    // Missing tokens blame the closing delimiter, or the call site at the end.
    {"struct A { a: impl ^}", "unexpected end of input, expected bound"},
    {"struct A { a: Vec<u8 ^}", "unexpected end of input, expected `>`"},
    {"struct A { a: ^}", "unexpected end of input, expected type"},
    {"struct", "unexpected end of input, expected identifier"},
    {"struct A<T", "unexpected end of input, expected `>`"},
    // Leftovers.
    {"struct A; ^struct B;", "unexpected token"},
    {"struct A { a: (u8 ^u16) }", "unexpected token"},
};

TEST(SyntaxErrors, MessageAndSpan) {
  for (const BadCase& c : kBadCases) {
    SCOPED_TRACE(std::string(c.source));
    std::string source(c.source);
    std::size_t mark = source.find('^');
    if (mark != std::string::npos) source.erase(mark, 1);
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    ASSERT_TRUE(lexed.ok());
    Tree tree;
    Error error;
    ASSERT_FALSE(parse_derive_input(lexed.tokens, tree, error));
    ASSERT_EQ(error.messages().size(), 1u);
    const auto& message = error.messages()[0];
    EXPECT_EQ(message.text, c.message);
    lex::Position at = lexed.spans.at(message.start);
    lex::Position want;
    if (mark != std::string::npos)
      want = {1, static_cast<std::uint32_t>(mark + 1)};
    EXPECT_EQ(at.line, want.line);
    EXPECT_EQ(at.column, want.column);
  }
}

// The error turns into compile-error tokens that point at the user's code.
TEST(SyntaxErrors, CompileErrorTokensKeepTheSpan) {
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex("struct A { a: + }", arena);
  Tree tree;
  Error error;
  ASSERT_FALSE(parse_derive_input(lexed.tokens, tree, error));
  TokenStream out;
  error.to_compile_error(out, arena);
  ASSERT_FALSE(out.empty());
  const Token& plus = lexed.tokens.tokens[5];  // `struct A {` `a` `:` `+`
  ASSERT_EQ(plus.text, "+");
  for (const Token& t : out.tokens) {
    EXPECT_EQ(t.span, tokens::located_at(plus.span));
  }
}

TEST(SyntaxErrors, SingleIdentAndWherePredicate) {
  tokens::Arena arena;
  lex::LexResult one = lex::lex("prove_covariance_manually", arena);
  const Token* ident = parse_single_ident(Cursor(one.tokens));
  ASSERT_NE(ident, nullptr);
  EXPECT_EQ(ident->text, "prove_covariance_manually");
  for (std::string_view bad : {"a, b", "", "1", "a::b"}) {
    SCOPED_TRACE(std::string(bad));
    lex::LexResult lexed = lex::lex(bad, arena);
    EXPECT_EQ(parse_single_ident(Cursor(lexed.tokens)), nullptr);
  }
  for (std::string_view good :
       {"T: 'static", "'a: 'b + 'c", "for<'a> F: Fn(&'a u8)",
        "Option<&'static T>: zarn::Zarnable<'zarn, Output = Option<&'zarn "
        "T>>"}) {
    SCOPED_TRACE(std::string(good));
    lex::LexResult lexed = lex::lex(good, arena);
    Tree tree;
    Error error;
    EXPECT_TRUE(parse_where_predicate(lexed.tokens, tree, error))
        << error.text();
  }
  lex::LexResult two = lex::lex("T: A, U: B", arena);
  Tree tree;
  Error error;
  EXPECT_FALSE(parse_where_predicate(two.tokens, tree, error));
}

// Keywords: every one is refused as an identifier; words that share a prefix,
// a length or a first letter with one, contextual keywords, the 2024 `gen`
// and the words that are keywords only from the 2018 edition on are
// identifiers.
TEST(SyntaxErrors, KeywordsAreNotIdentifiers) {
  constexpr std::string_view kKeywords[] = {
      "Self",     "_",        "abstract", "as",    "become", "box",    "break",
      "const",    "continue", "crate",    "do",    "else",   "enum",   "extern",
      "false",    "final",    "fn",       "for",   "if",     "impl",   "in",
      "let",      "loop",     "macro",    "match", "mod",    "move",   "mut",
      "override", "priv",     "pub",      "ref",   "return", "self",   "static",
      "struct",   "super",    "trait",    "true",  "type",   "typeof", "unsafe",
      "unsized",  "use",      "virtual",  "where", "while",  "yield"};
  for (std::string_view word : kKeywords) {
    SCOPED_TRACE(std::string(word));
    EXPECT_TRUE(is_keyword(word));
  }
  constexpr std::string_view kIdentifiers[] = {
      "",       "a",           "S",         "self_",     "Self_",     "sel",
      "elf",    "types",       "typ",       "Type",      "SELF",      "__",
      "_a",     "a_",          "abstracts", "continues", "override_", "union",
      "auto",   "macro_rules", "raw",       "safe",      "gen",       "dyn2",
      "f",      "i",           "u8",        "Vec",       "T",         "zz",
      "yields", "async",       "await",     "dyn",       "try"};
  for (std::string_view word : kIdentifiers) {
    SCOPED_TRACE(std::string(word));
    EXPECT_FALSE(is_keyword(word));
  }
}

// --- Depth -------------------------------------------------------------------

using test::kBudget;
using test::kCheckBudget;
using test::kStack;
using test::stack_high_water;

std::string nest(std::string_view open, std::string_view core,
                 std::string_view close, std::size_t levels) {
  std::string out;
  out.reserve(levels * (open.size() + close.size()) + core.size());
  for (std::size_t i = 0; i < levels; ++i) out += open;
  out += core;
  for (std::size_t i = 0; i < levels; ++i) out += close;
  return out;
}

// A field type: prefix, `open` n times, core, `close` n times, suffix.
struct DeepCase {
  std::string_view name;
  std::string_view prefix, open, core, close, suffix;
  std::string field(std::size_t levels) const {
    return std::string(prefix) + nest(open, core, close, levels) +
           std::string(suffix);
  }
};

constexpr DeepCase kDeepCases[] = {
    {"Option", "", "Option<", "u8", ">", ""},
    {"parentheses", "", "(", "u8", ")", ""},
    {"references", "", "&", "u8", "", ""},
    {"slices", "", "[", "u8", "]", ""},
    {"qualified paths", "", "<", "T", " as Tr>::X", ""},
    {"function pointers", "", "fn() -> ", "u8", "", ""},
    {"blocks", "[u8; ", "{", "1", "}", "]"},
};

// A read-only walk over a tree is a loop: how many type and expression
// nodes it holds.
std::size_t count_types_and_exprs(const Tree& tree) {
  std::size_t n = 0;
  for (NodeId i = kRoot; i < tree.end(); ++i) {
    if (is_type(tree.kind(i)) || tree.kind(i) == Kind::Expr) ++n;
  }
  return n;
}

// A lone literal (an attribute value, an array length, a const argument) costs
// the same depth as any other atom: at every nesting up to the bound, a
// literal and `true` (the same atom, on the general path) in its place are
// accepted or refused alike, with the same message. The const argument is
// the last thing parsed in the deepest frame.
TEST(SyntaxDepth, LoneLiteralAtTheLimit) {
  tokens::Arena arena;
  bool accepted = false, refused = false;
  for (std::size_t levels = 1; levels <= kMaxNestingDepth; ++levels) {
    SCOPED_TRACE(levels);
    auto outcome = [&](const std::string& atom) {
      std::string source =
          "struct A { #[doc = " + atom + "] a: [u8; " + atom +
          "], b: " + nest("Option<", "X<" + atom + ">", ">", levels) + " }";
      lex::LexResult lexed = lex::lex(arena.store(source), arena);
      EXPECT_TRUE(lexed.ok());
      Tree tree;
      Error error;
      return parse_derive_input(lexed.tokens, tree, error)
                 ? std::string("ok")
                 : std::string(error.text());
    };
    std::string literal = outcome("1");
    EXPECT_EQ(literal, outcome("true"));
    (literal == "ok" ? accepted : refused) = true;
  }
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(refused);
}

TEST(SyntaxDepth, FarBeyondTheLimitIsAnError) {
  constexpr std::size_t kLevels = 100'000;
  std::vector<unsigned char> stack(kStack);
  for (const DeepCase& c : kDeepCases) {
    SCOPED_TRACE(std::string(c.name));
    std::string source = "struct A { a: " + c.field(kLevels) + " }";
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    ASSERT_TRUE(lexed.ok());
    std::string message;
    lex::Position at;
    std::size_t used = stack_high_water(stack, [&] {
      Tree tree;
      Error error;
      if (!parse_derive_input(lexed.tokens, tree, error)) {
        message = error.text();
        at = lexed.spans.at(error.messages()[0].start);
      }
    });
    EXPECT_EQ(message.rfind("nesting too deep", 0), 0u) << message;
    // The error points into the nest, past the start of the field's type.
    EXPECT_EQ(at.line, 1u);
    EXPECT_GT(at.column, 15u);
    if (kCheckBudget) {
      EXPECT_LT(used, kBudget) << used << " bytes of stack";
    }
  }
}

// The deepest accepted nesting, found by bisection, still parses, prints and
// is walked in the stack budget; the stack each takes is reported. The walk
// is a loop and the tree is one array, so only the parse goes deep.
TEST(SyntaxDepth, AtTheLimitEveryWalkFits) {
  std::vector<unsigned char> stack(kStack);
  for (const DeepCase& c : kDeepCases) {
    SCOPED_TRACE(std::string(c.name));
    auto parses = [&](std::size_t levels) {
      std::string source = "struct A { a: " + c.field(levels) + " }";
      tokens::Arena arena;
      lex::LexResult lexed = lex::lex(source, arena);
      Tree tree;
      Error error;
      return parse_derive_input(lexed.tokens, tree, error);
    };
    std::size_t lo = 1, hi = 2 * static_cast<std::size_t>(kMaxNestingDepth);
    ASSERT_TRUE(parses(lo));
    ASSERT_FALSE(parses(hi));
    while (hi - lo > 1) {
      std::size_t mid = (lo + hi) / 2;
      (parses(mid) ? lo : hi) = mid;
    }
    std::string source = "struct A { a: " + c.field(lo) + " }";
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    // Each on its own, so that the report names the costliest.
    Tree tree;
    bool ok = false;
    std::size_t parse = stack_high_water(stack, [&] {
      Error error;
      ok = parse_derive_input(lexed.tokens, tree, error);
    });
    ASSERT_TRUE(ok);
    std::size_t printing = stack_high_water(stack, [&] {
      TokenStream printed;
      tree.print(kRoot, printed);
      EXPECT_TRUE(printed == lexed.tokens);
    });
    std::size_t walking = stack_high_water(
        stack, [&] { EXPECT_GE(count_types_and_exprs(tree), lo); });
    std::printf(
        "depth %-18s %3zu levels; stack bytes: parse %zu, print %zu, "
        "walk %zu\n",
        std::string(c.name).c_str(), lo, parse, printing, walking);
    std::size_t walk_stack = std::max({parse, printing, walking});
    if (kCheckBudget) {
      EXPECT_LT(walk_stack, kBudget);
    }
  }
}

}  // namespace
}  // namespace zarn::syntax
