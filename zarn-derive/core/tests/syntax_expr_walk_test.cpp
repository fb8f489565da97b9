// What the tree holds inside expressions (the Lifetime, TypePath, Path and
// BoundLifetimes nodes that the usage walk and the lifetime rewrite read,
// inside array lengths and const arguments too, and none inside macros or
// item statements), malformed expressions with their messages and positions,
// and nesting far past the bound.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "stack_probe.h"
#include "syntax/dump.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "syntax_expr_parse.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

// The node's tokens as source text without blanks, which keeps the expected
// strings short: `size_of::<T>`, `&'cU`.
std::string text(const Tree& t, NodeId n) {
  TokenStream out;
  t.print(n, out);
  std::string source = tokens::to_source(out);
  std::erase(source, ' ');
  return source;
}

// The nodes a walk over the tree meets that the usage analysis reads, plus
// paths and macro invocations, in order: "type:T" (a TypePath),
// "path:size_of::<T>", "'a", "for<'a>", "macro:m".
std::string record(const Tree& t, NodeId root = kRoot) {
  std::string out;
  auto add = [&](const std::string& what) {
    out += (out.empty() ? "" : " ") + what;
  };
  for (NodeId n = root; n < t.end(root); ++n) {
    switch (t.kind(n)) {
      case Kind::TypePath:
        add("type:" + text(t, n));
        break;
      case Kind::Path:
        add("path:" + text(t, n));
        break;
      case Kind::Lifetime:
        add("'" + std::string(t.token(lifetime_ident(t, n)).plain()));
        break;
      case Kind::BoundLifetimes:
        add(text(t, n));
        break;
      case Kind::Expr:
        if (test::form(t, n) == ExprForm::Macro) {
          NodeId path = n + 1;  // The last child; attributes come first.
          for (NodeId c = path; c < t.end(n); c = t.end(c)) path = c;
          add("macro:" + text(t, path));
        }
        break;
      default:
        break;
    }
  }
  return out;
}

using test::parse_text;
using test::Parsed;

struct WalkCase {
  std::string_view source;
  std::string_view seen;
};

constexpr WalkCase kWalkCases[] = {
    // A path in expression position goes to the path hook only: a const
    // parameter `N` is never a type; turbofish arguments are types.
    {"N", "path:N"},
    {"N * 2 + M::<T>::C", "path:N path:M::<T>::C type:T path:T"},
    {"size_of::<T>()", "path:size_of::<T> type:T path:T"},
    {"<T as Tr<U>>::f()", "type:T path:T path:Tr<U> type:U path:U path:::f"},
    {"x.m::<T>(y as U)", "path:x type:T path:T path:y type:U path:U"},
    {"S::<T> { a: u, ..V::d() }", "path:S::<T> type:T path:T path:u path:V::d"},
    // Statements: let types, patterns with paths, closures with binders,
    // parameter and return types, labels as lifetimes.
    {"{ let x: Vec<T> = f; }", "type:Vec<T> path:Vec<T> type:T path:T path:f"},
    {"for<'a> |x: &'a T| -> U { x }",
     "for<'a> 'a 'a type:T path:T type:U path:U path:x"},
    {"'l: loop { break 'l; continue 'l }", "'l 'l 'l"},
    {"'l: for x in y { }", "'l path:y"},
    {"match v { E::A(x) if x => 1, S { f, .. } => 2 }",
     "path:v path:E::A path:x path:S"},
    {"#[doc = X] a", "path:doc path:X path:a"},
    // Macro tokens and item statements are never examined.
    {"m!(T, 'a)", "macro:m path:m"},
    {"{ fn f<T>(t: T) -> T { t } struct S<'a>(&'a T); 0 }", ""},
};

TEST(SyntaxExprWalk, TheTreeHoldsWhatExpressionsHold) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(std::string(c.source));
    Parsed parsed;
    parse_text(c.source, parsed);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    EXPECT_EQ(record(parsed.tree), c.seen) << dump(parsed.tree);
  }
}

// The same reach from a derive input: array lengths, const arguments and
// discriminants hold expressions.
TEST(SyntaxExprWalk, ExpressionsInsideDeriveInputs) {
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(
      "struct A { a: [u8; size_of::<T>() * N], b: B<{ |x: &'c U| x }> }",
      arena);
  Tree tree;
  tokens::Error error;
  ASSERT_TRUE(parse_derive_input(lexed.tokens, tree, error)) << error.text();
  EXPECT_EQ(record(tree),
            "type:u8 path:u8 path:size_of::<T> type:T path:T path:N "
            "type:B<{|x:&'cU|x}> path:B<{|x:&'cU|x}> 'c type:U "
            "path:U path:x");
}

// Copies the tree's tokens, renaming lifetime `a` to `'static` and type `T`
// to `X` at every Lifetime node and every TypePath that is exactly `T`: the
// nodes a lifetime rewrite substitutes at.
std::string rewrite(const Tree& t, const TokenStream& tokens) {
  TokenStream out = tokens;
  for (NodeId n = kRoot; n < t.end(); ++n) {
    if (t.kind(n) == Kind::Lifetime) {
      Token& ident = out.tokens[value_of(lifetime_ident(t, n))];
      if (ident.plain() == "a") ident.text = "static";
    } else if (t.kind(n) == Kind::TypePath) {
      TokenIndex ident = single_ident_path(t, n);
      if (ident != kNoToken && t.token(ident).plain() == "T") {
        out.tokens[value_of(ident)].text = "X";
      }
    }
  }
  return tokens::to_source(out);
}

TEST(SyntaxExprWalk, RewriteReachesLabelsBindersAndTypesButNotMacros) {
  struct Case {
    std::string_view source;
    std::string_view rewritten;
  };
  constexpr Case kCases[] = {
      {"'a: loop { break 'a; }", "'static: loop { break 'static; }"},
      {"for<'a> |x: &'a T| -> T { x }",
       "for<'static> |x: &'static X| -> X { x }"},
      {"size_of::<T>() + <T>::N", "size_of::<X>() + <X>::N"},
      {"{ let v: Vec<&'a T> = m!('a, T); }",
       "{ let v: Vec<&'static X> = m!('a, T); }"},
      {"{ fn f<'a, T>() {} T }", "{ fn f<'a, T>() {} T }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.source));
    Parsed parsed;
    parse_text(c.source, parsed);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    tokens::Arena arena;
    lex::LexResult expected = lex::lex(c.rewritten, arena);
    EXPECT_EQ(rewrite(parsed.tree, parsed.lexed.tokens),
              tokens::to_source(expected.tokens));
  }
}

TEST(SyntaxExprErrors, MessagesAndPositions) {
  struct Case {
    std::string_view source;
    std::string_view message;
    std::uint32_t column;  // Of the offending token, or of the closing
                           // delimiter when something is missing.
  };
  constexpr Case kCases[] = {
      {"(a +)", "unexpected end of input, expected expression", 5},
      {"a + + b", "expected expression, found `+`", 5},
      {"a == b == c", "comparison operators cannot be chained", 8},
      {"a..b..c", "range operators cannot be chained", 5},
      {"f(a b)", "unexpected token", 5},
      {"x.", "unexpected end of input, expected identifier", 0},
      {"[x.]", "unexpected end of input, expected identifier", 4},
      {"[1; ]", "unexpected end of input, expected expression", 5},
      {"(a as)", "unexpected end of input, expected type", 6},
      {"{ let x = 1 }", "unexpected end of input, expected `;`", 13},
      {"{ a b }", "expected `;`, found `b`", 5},
      {"{ let }", "unexpected end of input, expected pattern", 7},
      {"match x { A => a B => b }", "expected `,`, found `B`", 18},
      {"match x { A }", "unexpected end of input, expected `=>`", 13},
      {"S { a: }", "unexpected end of input, expected expression", 8},
      {"S { a b }", "unexpected token", 7},
      {"'a: x", "expected one of `loop`, `while`, `for`, `{`, found `x`", 5},
      {"|x x| x", "expected `|`, found `x`", 4},
      {"if x {} else y", "expected `{`, found `y`", 14},
      {"if x", "unexpected end of input, expected `{`", 0},
      {"match x { (a b) => 1 }", "unexpected token", 14},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.source));
    Parsed parsed;
    parse_text(c.source, parsed);
    ASSERT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.error.text(), c.message);
    lex::Position at = parsed.lexed.spans.at(parsed.error.messages()[0].start);
    EXPECT_EQ(at.column, c.column);
  }
}

// --- Depth
// ---------------------------------------------------------------------

using test::kBudget;
using test::kCheckBudget;
using test::kStack;
using test::stack_high_water;

// How a nest is built: by the parser recursing (groups, prefixes, `else if`,
// closures, right-associative assignment), which the nesting bound stops, or
// by a loop (left-associative operators, postfix chains), which puts every
// link into one node and so nests nothing.
enum class Nest { Recursion, Loop };

struct DeepCase {
  std::string_view name;
  Nest nest;
  std::string_view prefix, open, core, close, suffix;
  std::string source(std::size_t levels) const {
    std::string out(prefix);
    for (std::size_t i = 0; i < levels; ++i) out += open;
    out += core;
    for (std::size_t i = 0; i < levels; ++i) out += close;
    return out += suffix;
  }
};

constexpr DeepCase kDeepCases[] = {
    {"parentheses", Nest::Recursion, "", "(", "1", ")", ""},
    {"blocks", Nest::Recursion, "", "{", "1", "}", ""},
    {"unary minus", Nest::Recursion, "", "-", "1", "", ""},
    {"references", Nest::Recursion, "", "&", "x", "", ""},
    {"else if", Nest::Recursion, "", "if a {} else ", "{}", "", ""},
    {"closures", Nest::Recursion, "", "|x| ", "x", "", ""},
    {"sums", Nest::Loop, "", "a + ", "a", "", ""},
    {"assignments", Nest::Recursion, "", "a = ", "a", "", ""},
    {"method calls", Nest::Loop, "", "", "a", ".f()", ""},
    {"patterns", Nest::Recursion, "match x { ", "(", "_", ")", " => {} }"},
    // Not a nest but a long lookahead: a cast's path type is scanned once
    // for a `<=` or `!=` after it.
    {"cast paths", Nest::Loop, "x as a", "::a", "", "", " <= y"},
};

// The depth of the deepest node: the walks are loops, so this is only the
// shape of the tree.
std::size_t tree_depth(const Tree& t) {
  std::vector<NodeId> ends;
  std::size_t deepest = 0;
  for (NodeId i = kRoot; i < t.end(); ++i) {
    while (!ends.empty() && ends.back() <= i) ends.pop_back();
    ends.push_back(t.end(i));
    deepest = std::max(deepest, ends.size());
  }
  return deepest;
}

TEST(SyntaxExprDepth, FarBeyondTheBoundIsAnErrorNotACrash) {
  constexpr std::size_t kLevels = 100'000;
  std::vector<unsigned char> stack(kStack);
  for (const DeepCase& c : kDeepCases) {
    SCOPED_TRACE(std::string(c.name));
    tokens::Arena arena;
    std::string source = c.source(kLevels);  // Token texts view it.
    lex::LexResult lexed = lex::lex(source, arena);
    ASSERT_TRUE(lexed.ok());
    Tree tree;
    tokens::Error error;
    bool ok = false;
    std::size_t used = stack_high_water(stack, [&] {
      ok = test::parse_expr_stream(lexed.tokens, tree, error);
    });
    if (c.nest == Nest::Recursion) {
      ASSERT_FALSE(ok);
      EXPECT_TRUE(error.text().starts_with("nesting too deep")) << error.text();
    } else {
      ASSERT_TRUE(ok) << error.text();
      EXPECT_EQ(check_tree(tree, lexed.tokens.size()), "");
      EXPECT_LE(tree_depth(tree), 8u);
    }
    EXPECT_LT(used, kCheckBudget ? kBudget : kStack);
  }
}

// The deepest accepted nest of each recursive kind parses within half the
// small stack, and the walk over it is a loop; the figures are printed.
TEST(SyntaxExprDepth, AtTheBoundTheParseFits) {
  std::vector<unsigned char> stack(kStack);
  for (const DeepCase& c : kDeepCases) {
    if (c.nest != Nest::Recursion) continue;
    SCOPED_TRACE(std::string(c.name));
    auto parses = [&](std::size_t levels) {
      tokens::Arena arena;
      std::string source = c.source(levels);
      lex::LexResult lexed = lex::lex(source, arena);
      Tree tree;
      tokens::Error error;
      return test::parse_expr_stream(lexed.tokens, tree, error);
    };
    std::size_t lo = 0, hi = 2 * static_cast<std::size_t>(kMaxNestingDepth);
    ASSERT_TRUE(parses(lo));
    ASSERT_FALSE(parses(hi));
    while (hi - lo > 1) {
      std::size_t mid = (lo + hi) / 2;
      (parses(mid) ? lo : hi) = mid;
    }
    tokens::Arena arena;
    std::string source = c.source(lo);
    lex::LexResult lexed = lex::lex(source, arena);
    Tree tree;
    tokens::Error error;
    bool ok = false;
    std::size_t parse = stack_high_water(stack, [&] {
      ok = test::parse_expr_stream(lexed.tokens, tree, error);
    });
    ASSERT_TRUE(ok) << error.text();
    std::size_t walking = stack_high_water(stack, [&] { record(tree); });
    std::printf(
        "depth %-13s %3zu levels, tree depth %3zu; stack bytes: parse "
        "%zu, walk %zu\n",
        std::string(c.name).c_str(), lo, tree_depth(tree), parse, walking);
    EXPECT_LT(std::max(parse, walking), kCheckBudget ? kBudget : kStack);
  }
}

}  // namespace
}  // namespace zarn::syntax
