// Expressions under the traversals (what the hooks see inside array lengths
// and const arguments, what a rewrite changes), malformed expressions with
// their messages and positions, and nesting far past the bound.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "syntax/syntax.h"
#include "tokens/print.h"
#include "stack_probe.h"

namespace zarn::syntax {
namespace {

// The node's tokens as source text without blanks, which keeps the expected
// strings short: `size_of::<T>`, `&'cU`.
template <class T>
std::string text(const T& node) {
  TokenStream out;
  print(node, out);
  std::string source = tokens::to_source(out);
  std::erase(source, ' ');
  return source;
}

// Records, in order, the hooks that the usage analysis overrides, plus the
// path and macro hooks: "type:T", "path:size_of::<T>", "'a", "for<'a>",
// "macro:m".
struct Recorder : Visit {
  std::vector<std::string> seen;
  void visit_type(const Type& node) override {
    if (holds_alternative<TypePath>(node.kind)) {
      seen.push_back("type:" + text(node));
    }
    walk_type(*this, node);
  }
  void visit_path(const Path& node) override {
    seen.push_back("path:" + text(node));
    walk_path(*this, node);
  }
  void visit_lifetime(const Lifetime& node) override {
    seen.push_back("'" + std::string(node.ident.plain()));
  }
  void visit_bound_lifetimes(const BoundLifetimes& node) override {
    seen.push_back(text(node));
    walk_bound_lifetimes(*this, node);
  }
  void visit_macro(const Macro& node) override {
    seen.push_back("macro:" + text(node.path));
    walk_macro(*this, node);
  }
};

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
  return out;
}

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
    {"<T as Tr<U>>::f()", "type:T path:T path:Tr<U>::f type:U path:U"},
    {"x.m::<T>(y as U)",
     "path:x type:T path:T path:y type:U path:U"},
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

TEST(SyntaxExprWalk, HooksSeeWhatExpressionsHold) {
  for (const WalkCase& c : kWalkCases) {
    SCOPED_TRACE(std::string(c.source));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.source, arena);
    Parsed<Expr> parsed = parse_expr_tokens(lexed.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    Recorder r;
    r.visit_expr(*parsed.value);
    EXPECT_EQ(join(r.seen), c.seen);
  }
}

// The same reach from a derive input: array lengths, const arguments and
// discriminants hold expressions.
TEST(SyntaxExprWalk, ExpressionsInsideDeriveInputs) {
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(
      "struct A { a: [u8; size_of::<T>() * N], b: B<{ |x: &'c U| x }> }", arena);
  Parsed<DeriveInput> parsed = parse_derive_input(lexed.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error.text();
  Recorder r;
  r.visit_derive_input(*parsed.value);
  EXPECT_EQ(join(r.seen),
            "type:u8 path:u8 path:size_of::<T> type:T path:T path:N "
            "type:B<{|x:&'cU|x}> path:B<{|x:&'cU|x}> 'c type:U "
            "path:U path:x");
}

// Replaces lifetime `a` by `'static` and type `T` by `X` everywhere the walk
// reaches.
struct Rewrite : Fold {
  Lifetime fold_lifetime(Lifetime node) override {
    if (node.ident.plain() == "a") node.ident.text = "static";
    return node;
  }
  Type fold_type(Type node) override {
    auto* path = get_if<TypePath>(&node.kind);
    if (path && !path->qself && path->path.segments.size() == 1 &&
        path->path.segments.items[0].ident.plain() == "T") {
      path->path.segments.items[0].ident.text = "X";
      return node;
    }
    return walk_type(*this, std::move(node));
  }
};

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
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.source, arena);
    Parsed<Expr> parsed = parse_expr_tokens(lexed.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    Expr original = *parsed.value;
    Rewrite rewrite;
    Expr out = rewrite.fold_expr(*parsed.value);
    lex::LexResult expected = lex::lex(c.rewritten, arena);
    TokenStream printed;
    print(out, printed);
    EXPECT_EQ(tokens::to_source(printed), tokens::to_source(expected.tokens));
    EXPECT_TRUE(*parsed.value == original);  // The input is left alone.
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
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.source, arena);
    ASSERT_TRUE(lexed.ok());
    Parsed<Expr> parsed = parse_expr_tokens(lexed.tokens);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error.text(), c.message);
    lex::Position at = lexed.spans.at(parsed.error.messages()[0].start);
    EXPECT_EQ(at.column, c.column);
  }
}

// --- Depth ---------------------------------------------------------------------

using test::kBudget;
using test::kCheckBudget;
using test::kStack;
using test::stack_high_water;

struct DeepCase {
  std::string_view name;
  std::string_view prefix, open, core, close, suffix;
  std::string source(std::size_t levels) const {
    std::string out(prefix);
    for (std::size_t i = 0; i < levels; ++i) out += open;
    out += core;
    for (std::size_t i = 0; i < levels; ++i) out += close;
    return out += suffix;
  }
};

// Nests that recurse (groups, prefixes, `else if`, closures) and chains that
// a loop builds into deep trees (operators, postfix).
constexpr DeepCase kDeepCases[] = {
    {"parentheses", "", "(", "1", ")", ""},
    {"blocks", "", "{", "1", "}", ""},
    {"unary minus", "", "-", "1", "", ""},
    {"references", "", "&", "x", "", ""},
    {"else if", "", "if a {} else ", "{}", "", ""},
    {"closures", "", "|x| ", "x", "", ""},
    {"sums", "", "a + ", "a", "", ""},
    {"assignments", "", "a = ", "a", "", ""},
    {"method calls", "", "", "a", ".f()", ""},
    {"patterns", "match x { ", "(", "_", ")", " => {} }"},
};

TEST(SyntaxExprDepth, FarBeyondTheBoundIsAnErrorNotACrash) {
  constexpr std::size_t kLevels = 100'000;
  std::vector<unsigned char> stack(kStack);
  for (const DeepCase& c : kDeepCases) {
    SCOPED_TRACE(std::string(c.name));
    tokens::Arena arena;
    std::string source = c.source(kLevels);  // Token texts view it.
    lex::LexResult lexed = lex::lex(source, arena);
    ASSERT_TRUE(lexed.ok());
    std::string message;
    std::size_t used = stack_high_water(stack, [&] {
      Parsed<Expr> parsed = parse_expr_tokens(lexed.tokens);
      if (!parsed.ok()) message = parsed.error.text();
    });
    EXPECT_EQ(message.rfind("nesting too deep", 0), 0u) << message;
    EXPECT_LT(used, kCheckBudget ? kBudget : kStack);
  }
}

// The deepest accepted nest prints, visits, folds and is destroyed within
// half the small stack; the figures are printed.
TEST(SyntaxExprDepth, AtTheBoundEveryWalkFits) {
  std::vector<unsigned char> stack(kStack);
  for (const DeepCase& c : kDeepCases) {
    SCOPED_TRACE(std::string(c.name));
    auto parses = [&](std::size_t levels) {
      tokens::Arena arena;
      std::string source = c.source(levels);
      lex::LexResult lexed = lex::lex(source, arena);
      return parse_expr_tokens(lexed.tokens).ok();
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
    std::optional<Expr> tree;
    std::size_t parse = stack_high_water(stack, [&] {
      Parsed<Expr> parsed = parse_expr_tokens(lexed.tokens);
      if (parsed.ok()) tree = std::move(parsed.value);
    });
    ASSERT_TRUE(tree.has_value());
    std::size_t printing = stack_high_water(stack, [&] {
      TokenStream printed;
      print(*tree, printed);
      EXPECT_TRUE(printed == lexed.tokens);
    });
    std::size_t visiting = stack_high_water(stack, [&] {
      Recorder r;
      r.visit_expr(*tree);
    });
    std::size_t folding = stack_high_water(stack, [&] {
      Fold identity;
      Expr folded = identity.fold_expr(*tree);
      EXPECT_TRUE(folded == *tree);
    });
    std::size_t destroying = stack_high_water(stack, [&] { tree.reset(); });
    std::printf("depth %-13s %3zu levels; stack bytes: parse %zu, print %zu, "
                "visit %zu, copy+fold+compare+destroy %zu, destroy %zu\n",
                std::string(c.name).c_str(), lo, parse, printing, visiting,
                folding, destroying);
    EXPECT_LT(std::max({parse, printing, visiting, folding, destroying}),
              kCheckBudget ? kBudget : kStack);
  }
}

}  // namespace
}  // namespace zarn::syntax
