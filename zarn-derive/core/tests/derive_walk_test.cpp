// What the derive's walks see in the tree: every lifetime, type path and
// binder that the usage walk (a loop over a node range) stops at, in the order
// it reaches them, over one item per kind of node; and the lifetime-replacing
// copy, which renames a lifetime everywhere except inside macro tokens.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "derive/lifetimes.h"
#include "lex/lexer.h"
#include "quote/builder.h"
#include "syntax/parse.h"
#include "tokens/error.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

// The node's tokens with a blank only between two words: `Box<dyn Tr<'a>>`.
std::string compact(const Tree& tree, NodeId n) {
  TokenStream out;
  tree.print(n, out);
  std::string text;
  bool word_before = false;
  std::vector<std::pair<std::size_t, char>> closers;  // (end index, char)
  for (std::size_t i = 0; i < out.tokens.size(); ++i) {
    const Token& t = out.tokens[i];
    bool word =
        t.kind == tokens::Kind::Ident || t.kind == tokens::Kind::Literal;
    if (word && word_before) text += ' ';
    if (t.kind == tokens::Kind::Group) {
      static constexpr char kOpen[] = "({[", kClose[] = ")}]";
      int d = static_cast<int>(t.delimiter);
      if (d < 3) text += kOpen[d];
      closers.push_back({i + t.extent, d < 3 ? kClose[d] : '\0'});
      word_before = false;
    } else {
      text += t.text;
      word_before = word;
    }
    while (!closers.empty() && closers.back().first == i) {
      if (closers.back().second) text += closers.back().second;
      closers.pop_back();
      word_before = false;
    }
  }
  return text;
}

// `L 'a` per lifetime, `P path` per type path, `B for<...>` per binder, in
// the order a loop over the tree's nodes reaches them.
std::vector<std::string> record(const Tree& tree) {
  std::vector<std::string> seen;
  for (NodeId n = kRoot; n < tree.end(); ++n) {
    switch (tree.kind(n)) {
      case Kind::Lifetime:
        seen.push_back("L " + compact(tree, n));
        break;
      case Kind::TypePath:
        seen.push_back("P " + compact(tree, n));
        break;
      case Kind::BoundLifetimes:
        seen.push_back("B " + compact(tree, n));
        break;
      default:
        break;
    }
  }
  return seen;
}

struct ReachCase {
  std::string_view item;
  std::vector<std::string> seen;
};

const ReachCase kReach[] = {
    // Array: element, then length expression.
    {"struct S { f: [&'a T; 4] }", {"L 'a", "P T"}},
    // Function pointer: binder (its parameters too), parameters, return.
    {"struct S { f: for<'b> fn(&'b T, ...) -> U }",
     {"B for<'b>", "L 'b", "L 'b", "P T", "P U"}},
    // Invisible group aside, parentheses, slices and pointers: the inner type.
    {"struct S { f: ([T], *const U, (V)) }", {"P T", "P U", "P V"}},
    // Reference: the lifetime only when written.
    {"struct S { f: (&'a T, &U) }", {"L 'a", "P T", "P U"}},
    // Trait objects and impl: each bound; a trait's path is not a type path.
    {"struct S { f: Box<dyn Tr<'a> + 'b> }",
     {"P Box<dyn Tr<'a>+'b>", "L 'a", "L 'b"}},
    // Type path: the hook, then the qualified self type, then every
    // segment's arguments (the trait's segments included).
    {"struct S { f: <T as Tr<'a>>::Out<U> }",
     {"P <T as Tr<'a>>::Out<U>", "P T", "L 'a", "P U"}},
    // Macro in type position: its path only; inferred and never: nothing.
    {"struct S { f: (m!(T, 'a), _, !) }", {}},
    // Generic arguments of every kind.
    {"struct S { f: X<'a, T, Item = U, Item<'b> = V, N = 3, Item: Tr<W>> }",
     {"P X<'a,T,Item=U,Item<'b>=V,N=3,Item:Tr<W>>", "L 'a", "P T", "P U",
      "L 'b", "P V", "P W"}},
    // Parenthesised arguments: inputs, then output.
    {"struct S { f: Box<dyn Fn(A, B) -> C> }",
     {"P Box<dyn Fn(A,B)->C>", "P A", "P B", "P C"}},
    // Bounds: binder then path; lifetimes; precise capture's lifetimes.
    {"struct S { f: impl for<'c> Tr<'c> + 'd + use<'e, T> }",
     {"B for<'c>", "L 'c", "L 'c", "L 'd", "L 'e"}},
    // Generic parameters: lifetime and its bounds; type parameter's bounds
    // then default; const parameter's type then default.
    {"struct S<'a: 'b, T: Tr<'c> = U, const N: V = 3>;",
     {"L 'a", "L 'b", "L 'c", "P U", "P V"}},
    // Where clause: lifetime predicates; binder, bounded type, bounds.
    {"struct S where 'a: 'b + 'c, for<'d> T: Tr<'d>;",
     {"L 'a", "L 'b", "L 'c", "B for<'d>", "L 'd", "P T", "L 'd"}},
    // Attributes: list tokens are never examined; `= value` expressions are.
    {"#[attr(T, 'a)] struct S { #[attr(U)] f: u8 }", {"P u8"}},
    {"#[attr = f::<T>()] struct S;", {"P T"}},
    // Expressions: generic arguments, closure binders and parameter types,
    // labels (as lifetimes); a path in expression position is no type path.
    {"struct S { f: [u8; size_of::<&'a T>() + N] }", {"P u8", "L 'a", "P T"}},
    {"struct S { f: [u8; 'l: loop { let g = for<'z> |x: &'z u8| -> V { 1 }; "
     "break 'l 3; }] }",
     {"P u8", "L 'l", "B for<'z>", "L 'z", "L 'z", "P u8", "P V", "L 'l"}},
    {"struct S<const N: usize = { M }> { f: X<{ N }> }",
     {"P usize", "P X<{N}>"}},
    // Enums: every variant's fields and discriminant.
    {"enum E { A(&'a T), B { b: U } = size_of::<W>() }",
     {"L 'a", "P T", "P U", "P W"}},
};

TEST(DeriveWalk, WalkReachesEveryRow) {
  for (const ReachCase& c : kReach) {
    SCOPED_TRACE(std::string(c.item));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.item, arena);
    Tree tree;
    tokens::Error error;
    ASSERT_TRUE(parse_derive_input(lexed.tokens, tree, error)) << error.text();
    EXPECT_EQ(record(tree), c.seen);
  }
}

// Renames `'a` (compared by plain form) to `'static` in a copy of the whole
// item, as the lifetime helpers do in a copy of a type.
TEST(DeriveWalk, RenameLifetimeEverywhereButMacros) {
  struct Case {
    std::string_view item, expected;
  };
  const Case kCases[] = {
      {"struct S { f: &'a Cow<'a, str> }",
       "struct S { f: &'static Cow<'static, str> }"},
      {"struct S { f: (&'r#a u8, &'b u8, m!('a)) }",
       "struct S { f: (&'static u8, &'b u8, m!('a)) }"},
      {"struct S<'a: 'b, T: Tr<'a>> where 'b: 'a, T: Fn(&'a u8) -> &'a u8 "
       "{ f: Box<dyn Tr<Item = &'a u8> + 'a> }",
       "struct S<'static: 'b, T: Tr<'static>> where 'b: 'static, T: "
       "Fn(&'static "
       "u8) -> &'static u8 { f: Box<dyn Tr<Item = &'static u8> + 'static> }"},
      {"enum E { A(for<'c> fn(&'c u8) -> &'a u8), B { b: [&'a u8; 2] } }",
       "enum E { A(for<'c> fn(&'c u8) -> &'static u8), B { b: [&'static u8; "
       "2] } }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.item));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.item, arena);
    Tree tree;
    tokens::Error error;
    ASSERT_TRUE(parse_derive_input(lexed.tokens, tree, error)) << error.text();
    const TokenStream original = lexed.tokens;
    TokenStream renamed;
    {
      quote::Builder b(renamed);
      derive::replace_lifetime("a", tree, kRoot, derive::static_lt(), b);
    }
    lex::LexResult expected = lex::lex(c.expected, arena);
    EXPECT_EQ(tokens::to_source(renamed), tokens::to_source(expected.tokens));
    EXPECT_TRUE(lexed.tokens == original);  // The copy left the input alone.
    // Tokens that were not renamed keep their spans.
    EXPECT_EQ(renamed.tokens[0].span, lexed.tokens.tokens[0].span);
  }
}

}  // namespace
}  // namespace zarn::syntax
