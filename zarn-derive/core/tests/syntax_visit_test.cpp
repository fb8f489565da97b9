// What the traversals' hooks see: a visitor that records every lifetime, type
// path and binder in the order the default walk reaches them, over one item
// per kind of node, and a rewriter that renames a lifetime everywhere except
// inside macro tokens.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "syntax/syntax.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

std::string text_of(const auto& node) {
  TokenStream out;
  print(node, out);
  return tokens::to_source(out);
}

// The node's tokens with a blank only between two words: `Box<dyn Tr<'a>>`.
std::string compact(const auto& node) {
  TokenStream out;
  print(node, out);
  std::string text;
  bool word_before = false;
  std::vector<std::pair<std::size_t, char>> closers;  // (end index, char)
  for (std::size_t i = 0; i < out.tokens.size(); ++i) {
    const Token& t = out.tokens[i];
    bool word = t.kind == tokens::Kind::Ident || t.kind == tokens::Kind::Literal;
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

// Records `L 'a` per lifetime, `P path` per type path, `B for<...>` per binder.
struct Recorder : Visit {
  std::vector<std::string> seen;
  void visit_lifetime(const Lifetime& node) override {
    seen.push_back("L " + compact(node));
    walk_lifetime(*this, node);
  }
  void visit_type_path(const TypePath& node) override {
    seen.push_back("P " + compact(node));
    walk_type_path(*this, node);
  }
  void visit_bound_lifetimes(const BoundLifetimes& node) override {
    seen.push_back("B " + compact(node));
    walk_bound_lifetimes(*this, node);
  }
};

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
     {"P X<'a,T,Item=U,Item<'b>=V,N=3,Item:Tr<W>>", "L 'a",
      "P T", "P U", "L 'b", "P V", "P W"}},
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
    {"struct S { f: [u8; size_of::<&'a T>() + N] }",
     {"P u8", "L 'a", "P T"}},
    {"struct S { f: [u8; 'l: loop { let g = for<'z> |x: &'z u8| -> V { 1 }; "
     "break 'l 3; }] }",
     {"P u8", "L 'l", "B for<'z>", "L 'z", "L 'z", "P u8", "P V", "L 'l"}},
    {"struct S<const N: usize = { M }> { f: X<{ N }> }",
     {"P usize", "P X<{N}>"}},
    // Enums: every variant's fields and discriminant.
    {"enum E { A(&'a T), B { b: U } = size_of::<W>() }",
     {"L 'a", "P T", "P U", "P W"}},
};

TEST(SyntaxVisit, DefaultWalkReachesEveryRow) {
  for (const ReachCase& c : kReach) {
    SCOPED_TRACE(std::string(c.item));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.item, arena);
    Parsed<DeriveInput> parsed = parse_derive_input(lexed.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    Recorder r;
    r.visit_derive_input(*parsed.value);
    EXPECT_EQ(r.seen, c.seen);
  }
}

// Renames `'a` (compared by plain form) to `'static`, as the lifetime helpers
// do.
struct RenameA : Fold {
  Lifetime fold_lifetime(Lifetime node) override {
    if (node.ident.plain() != "a") return node;
    Lifetime out;
    out.apostrophe = tokens::make_punct('\'', tokens::Spacing::Joint);
    out.ident = tokens::make_ident("static");
    return out;
  }
};

TEST(SyntaxFold, RenameLifetimeEverywhereButMacros) {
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
       "struct S<'static: 'b, T: Tr<'static>> where 'b: 'static, T: Fn(&'static "
       "u8) -> &'static u8 { f: Box<dyn Tr<Item = &'static u8> + 'static> }"},
      {"enum E { A(for<'c> fn(&'c u8) -> &'a u8), B { b: [&'a u8; 2] } }",
       "enum E { A(for<'c> fn(&'c u8) -> &'static u8), B { b: [&'static u8; "
       "2] } }"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.item));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.item, arena);
    Parsed<DeriveInput> parsed = parse_derive_input(lexed.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    const DeriveInput original = *parsed.value;
    RenameA rename;
    DeriveInput renamed = rename.fold_derive_input(*parsed.value);
    lex::LexResult expected = lex::lex(c.expected, arena);
    EXPECT_EQ(text_of(renamed), tokens::to_source(expected.tokens));
    EXPECT_TRUE(*parsed.value == original);  // The fold took its own copy.
    // Tokens that were not renamed keep their spans.
    TokenStream printed;
    print(renamed, printed);
    EXPECT_EQ(printed.tokens[0].span, lexed.tokens.tokens[0].span);
  }
}

}  // namespace
}  // namespace zarn::syntax
