// Round trips over the derive-input grammar: every item below parses to a
// tree whose root covers every token and whose every node covers whole token
// trees inside its parent's, so that printing a node copies exactly its
// tokens (spacing and spans included); a copy of the tokens parses to the
// same tree. Then the shapes that decide what a construct is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lex/lexer.h"
#include "splice.h"
#include "syntax/dump.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

using tokens::Error;

enum class Entry { DeriveInput, Type };

bool parse(Entry entry, const TokenStream& tokens, Tree& tree, Error& error) {
  return entry == Entry::DeriveInput ? parse_derive_input(tokens, tree, error)
                                     : parse_type_tokens(tokens, tree, error);
}

// Parses `tokens`, checks the tree's ranges and that the root prints back to
// the tokens, then parses a copy of them (other addresses, same spans) to
// the same tree.
void expect_round_trip(Entry entry, const TokenStream& tokens,
                       const lex::SourceMap* spans = nullptr) {
  Tree tree;
  Error error;
  ASSERT_TRUE(parse(entry, tokens, tree, error))
      << error.text() << " at "
      << (spans ? lex::location("item", *spans, error.messages()[0].start)
                : std::string("?"));
  EXPECT_EQ(check_tree(tree, tokens.size()), "");
  TokenStream printed;
  tree.print(kRoot, printed);
  ASSERT_EQ(tokens::debug_dump(printed), tokens::debug_dump(tokens));
  EXPECT_TRUE(printed == tokens);
  Tree again;
  ASSERT_TRUE(parse(entry, printed, again, error)) << error.text();
  EXPECT_EQ(dump(again), dump(tree));
}

void expect_item_round_trip(std::string_view source) {
  SCOPED_TRACE(std::string(source));
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(source, arena);
  ASSERT_TRUE(lexed.ok()) << lexed.error.text();
  expect_round_trip(Entry::DeriveInput, lexed.tokens, &lexed.spans);
}

// The tree of one type, with the tokens it borrows.
struct ParsedType {
  tokens::Arena arena;
  lex::LexResult lexed;
  Tree tree;
  Error error;
  bool ok = false;
  explicit ParsedType(std::string_view source) {
    lexed = lex::lex(source, arena);
    ok = lexed.ok() && parse_type_tokens(lexed.tokens, tree, error);
  }
};

// Items, one grammar area per group. Field types stand for every type row.
constexpr std::string_view kItems[] = {
    // Attributes: bare, list (any delimiter), `= expr`, doc comments, paths.
    "#[derive(Zarnable)] #[repr(C)] struct A;",
    "#[doc = \"text\"] #[path = concat!(\"a\", \"b\")] struct A;",
    "/// Doc comment.\n#[cfg_attr(test, derive(Debug))] #[a::b::c] #[x[1]] "
    "#[y{2}] #[unsafe(no_mangle)] struct A;",
    // Visibility.
    "pub struct A { pub a: u8, pub(crate) b: u8, pub(self) c: u8, "
    "pub(super) d: u8, pub(in crate::m) e: u8, f: u8 }",
    "pub(crate) struct A(pub (u8, u16), pub(crate) u8);",
    // Struct kinds and where-clause placement.
    "struct A { a: u8, b: u16, }",
    "struct A {}",
    "struct A();",
    "struct A(u8, u16,);",
    "struct A<T>(T) where T: Clone;",
    "struct A<T> where T: Clone;",
    "struct A<T> where T: Clone { t: T }",
    "struct r#A { r#type: u8 }",
    // Enums: attributes, field kinds, discriminants.
    "enum E {}",
    "enum E { A, B(u8), C { c: u8 }, #[doc = \"d\"] D = 3, E = -1 + 2, }",
    "#[repr(u8)] pub enum E<T> where T: Copy { A(T) = { 1 << 3 }, B }",
    // Unions.
    "union U { a: u8, b: f32 }",
    "pub union U<'a, T: Copy> where T: 'a { a: &'a T, b: [u8; 4], }",
    // Generics: lifetimes with bounds and attributes, type parameters with
    // attributes, bounds and defaults, const parameters with defaults.
    "struct A<'a, 'b: 'a, #[x] 'c: 'a + 'b, 'd:> { a: &'a u8 }",
    "struct A<T, #[cfg(x)] U: Clone + ?Sized + 'static, V = u8, W: A<B> = "
    "C<D>,> { t: T }",
    "struct A<const N: usize, const M: u8 = 3, const K: i8 = -1, const J: "
    "usize = { N * 2 }, const I: usize = N> { a: [u8; N] }",
    "struct A<T: for<'a> Fn(&'a u8) -> &'a u8, U: (Clone) + ?Sized> { t: T }",
    // Where clauses: lifetime predicates, type predicates, binders.
    "struct A<'a, 'b, T> where 'a: 'b + 'static, 'b:, for<'c> T: Tr<'c> + "
    "'a, T::Assoc: Clone, <T as Tr>::Out: Copy, T:, { t: T }",
    "struct A<T> where T: Iterator<Item = u8>, Vec<T>: Default { t: T }",
    "struct A where { a: u8 }",
    // Paths: leading `::`, arguments of every kind, turbofish, `Self`.
    "struct A { a: ::std::vec::Vec<u8>, b: a::b::<c, d>::e, c: crate::M, d: "
    "self::M, e: super::M }",
    "struct A<'a> { a: M<'a, u8, 3, -3, { 1 + 2 }, true, Item = u8, "
    "Item<'a> = &'a u8, N = 4, Item: Clone + 'a, Item<'a>: Clone, > }",
    "struct A { a: Box<dyn Fn(u8, u16) -> u32>, b: Box<dyn FnMut()>, c: "
    "Box<dyn for<'a> FnOnce(&'a u8,) -> &'a u8 + Send + 'static> }",
    // Qualified paths.
    "struct A<T> { a: <T as Tr>::Out, b: <T>::Out, c: <T as ::a::Tr<u8>>::Out::"
    "More, d: <<T as A>::B as C>::D, e: <Vec<T> as IntoIterator>::Item }",
    // References, pointers, slices, arrays, tuples, parentheses.
    "struct A<'a> { a: &'a u8, b: &'a mut u8, c: &u8, d: &&&u8, e: *const u8, "
    "f: *mut *const u8, g: [u8], h: [u8; 4], i: [[u8; 2]; N + 1], j: (), k: "
    "(u8,), l: (u8, u16), m: (u8, u16,), n: (u8), o: &(dyn Tr + Send) }",
    // Function pointers.
    "struct A { a: fn(), b: fn(u8) -> u8, c: unsafe fn(x: u8, _: u16), d: "
    "extern \"C\" fn(u8, ...), e: unsafe extern \"C\" fn(fmt: *const u8, "
    "args: ...) -> i32, f: for<'a> fn(&'a u8) -> &'a u8, g: extern fn(), h: "
    "fn(#[attr] u8), i: fn() -> ! }",
    // Trait objects and impl Trait, bounds of every kind.
    "struct A<'a> { a: Box<dyn Tr + 'a>, b: Box<Tr + Send>, c: Box<dyn 'a + "
    "Tr>, d: Box<dyn ?Sized>, e: Box<dyn (Tr) + Send>, f: Box<for<'b> Tr<'b>>, "
    "g: impl Tr + use<'a, T>, h: Box<dyn Tr<Item = u8> + Send + Sync,>, i: "
    "impl ~const Tr + async Fn() }",
    // Never, infer, macros in type position, unusual paths.
    "struct A { a: !, b: _, c: m!(a, 'b, c), d: a::m![x], e: m! { y }, f: "
    "Option<m!()>, g: Self }",
    // Expressions where a derive input holds them.
    "struct A { a: [u8; size_of::<T>()], b: [u8; { let x: u8 = 1; x as usize "
    "}], c: [u8; if X { 1 } else { 2 }], d: [u8; N::<T>::VALUE * 2 + 1] }",
};

TEST(SyntaxRoundTrip, Items) {
  for (std::string_view source : kItems) expect_item_round_trip(source);
}

// Types taken one at a time through parse_type_tokens.
TEST(SyntaxRoundTrip, Types) {
  constexpr std::string_view kTypes[] = {"u8",
                                         "::a::B<C>",
                                         "a::<b>::C",
                                         "<T as Tr>::Out",
                                         "<T>::Out",
                                         "&'a mut [u8; 4]",
                                         "*const *mut u8",
                                         "(u8,)",
                                         "()",
                                         "(u8)",
                                         "!",
                                         "_",
                                         "dyn A + B + 'c",
                                         "impl A + use<'a>",
                                         "A + B",
                                         "for<'a> fn(&'a u8) -> u8",
                                         "for<'a> Tr<'a> + Send",
                                         "Box<dyn Fn(u8) -> u8 + Send>",
                                         "m!(x)",
                                         "Option<Option<Option<u8>>>",
                                         "Vec<<T as Tr>::Out>",
                                         "HashMap<K, V, S,>",
                                         "fn(...)"};
  for (std::string_view source : kTypes) {
    SCOPED_TRACE(std::string(source));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    ASSERT_TRUE(lexed.ok());
    expect_round_trip(Entry::Type, lexed.tokens);
  }
}

// Shapes that decide what a construct is, checked on the tree.
TEST(SyntaxRoundTrip, TreeShapes) {
  struct Case {
    std::string_view source;
    Kind kind;
  };
  constexpr Case kCases[] = {
      {"(u8)", Kind::TypeParen},
      {"(u8,)", Kind::TypeTuple},
      {"A + B", Kind::TypeTraitObject},
      {"a::m!(x)", Kind::TypeMacro},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.source));
    ParsedType parsed(c.source);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    EXPECT_EQ(kind_name(parsed.tree.kind(kRoot)), kind_name(c.kind));
  }
  // The trait of a qualified path is a path of its own, and the path after
  // `>` starts with its `::`.
  ParsedType qpath("<T as a::Tr>::Out");
  ASSERT_TRUE(qpath.ok) << qpath.error.text();
  EXPECT_EQ(dump(qpath.tree),
            "TypePath f=1: < T as a :: Tr >:: Out\n"
            "  TypePath: T\n"
            "    Path: T\n"
            "      PathSegment: T\n"
            "  Path: a :: Tr\n"
            "    PathSegment: a\n"
            "    PathSegment: Tr\n"
            "  Path f=1: :: Out\n"
            "    PathSegment: Out\n");
  // A reference takes one bound only: `&dyn A` and the `+` is left over.
  EXPECT_FALSE(ParsedType("&dyn A + B").ok);
  // `Item<'a> = T` is a binding; `Item<'a>` alone the start of a type path.
  ParsedType arg("X<Item<'a> = T, Item<'a>::Y>");
  ASSERT_TRUE(arg.ok) << arg.error.text();
  EXPECT_EQ(dump(arg.tree),
            "TypePath: X < Item < 'a > = T , Item < 'a >:: Y >\n"
            "  Path: X < Item < 'a > = T , Item < 'a >:: Y >\n"
            "    PathSegment: X < Item < 'a > = T , Item < 'a >:: Y >\n"
            "      AngleArgs: < Item < 'a > = T , Item < 'a >:: Y >\n"
            "        AssocType: Item < 'a > = T\n"
            "          AngleArgs: < 'a >\n"
            "            Lifetime: 'a\n"
            "          TypePath: T\n"
            "            Path: T\n"
            "              PathSegment: T\n"
            "        TypePath: Item < 'a >:: Y\n"
            "          Path: Item < 'a >:: Y\n"
            "            PathSegment: Item < 'a >\n"
            "              AngleArgs: < 'a >\n"
            "                Lifetime: 'a\n"
            "            PathSegment: Y\n");
}

// `async`, `await`, `dyn` and `try` are identifiers in the 2015 edition, and
// the tokens do not say which edition an item comes from: in every place a
// name stands, and as paths and lifetimes, they parse and print back.
TEST(SyntaxRoundTrip, NamesThatAreKeywordsInLaterEditions) {
  constexpr std::string_view kEditionItems[] = {
      "struct try { try: u32 }",
      "pub struct dyn;",
      "struct Foo { await: () }",
      "enum E { async }",
      "struct S(dyn);",
      "enum async { dyn(dyn), try { await: u8 }, await = 1 }",
      "union await { async: u8 }",
      "struct A<'async, dyn, try: async + await::Tr + 'async, const await: "
      "usize> where dyn: try<'async> { a: &'async dyn, b: [u8; await] }",
      // Paths that begin with `dyn` and types named `dyn` where a bound
      // cannot follow.
      "struct A { a: dyn::Foo, b: dyn<u8>, c: async::try::dyn, d: <dyn as "
      "try>::await, e: dyn!(x), f: Box<dyn + Send>, g: Vec<dyn>, h: (dyn,), "
      "i: [dyn; 2], j: fn(dyn) -> dyn, k: &dyn, l: Foo<dyn = u8> }",
      // Trait objects, of traits with these names too.
      "struct A<'a> { a: Box<dyn try>, b: &'a dyn await, c: Box<dyn 'a + "
      "async>, d: Box<dyn ?Sized>, e: Box<dyn for<'b> Fn(&'b u8)>, f: "
      "Box<dyn (Tr) + Send>, g: Box<dyn self::Tr>, h: Box<dyn r#try> }",
      // Bounds: a trait `async`, and the `async` modifier.
      "struct A<T: async, U: async::Tr + ?Sized, V: async Fn()> { t: T }",
      "struct A { a: fn(async: u8, dyn: dyn), b: for<'try> fn(&'try u8) }",
      // Expressions in array lengths.
      "struct A { a: [u8; async], b: [u8; try!(x)], c: [u8; { let async = 1; "
      "async.await + dyn::N }], d: [u8; async::N + try], e: [u8; async { 1 "
      "}] }",
      // Raw forms.
      "struct r#try { r#async: r#dyn, r#await: Box<dyn r#try> }",
  };
  for (std::string_view source : kEditionItems) {
    expect_item_round_trip(source);
  }
}

// `dyn` starts a trait object only when a bound follows it; `::` and `<`
// continue a path instead, as the compiler reads the 2015 edition.
TEST(SyntaxRoundTrip, DynIsATraitObjectBeforeABound) {
  enum class Shape { DynObject, BareObject, Path, Macro };
  struct Case {
    std::string_view type;
    Shape shape;
  };
  constexpr Case kCases[] = {
      {"dyn Tr", Shape::DynObject},
      {"dyn try", Shape::DynObject},
      {"dyn async", Shape::DynObject},
      {"dyn r#try", Shape::DynObject},
      {"dyn 'a", Shape::DynObject},
      {"dyn ?Sized", Shape::DynObject},
      {"dyn for<'a> Fn(&'a u8)", Shape::DynObject},
      {"dyn (Tr)", Shape::DynObject},
      {"dyn self::Tr", Shape::DynObject},
      {"dyn Self", Shape::DynObject},
      {"dyn ~const Tr", Shape::DynObject},
      {"dyn", Shape::Path},
      {"dyn::Foo", Shape::Path},
      {"dyn ::Foo", Shape::Path},
      {"dyn<T>", Shape::Path},
      {"dyn<<T as Tr>::X>", Shape::Path},
      {"dyn::<T>", Shape::Path},
      {"r#dyn", Shape::Path},
      {"dyn + Send", Shape::BareObject},
      {"dyn!(x)", Shape::Macro},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.type));
    ParsedType parsed(c.type);
    ASSERT_TRUE(parsed.ok) << parsed.error.text();
    const Tree& tree = parsed.tree;
    const bool object = tree.kind(kRoot) == Kind::TypeTraitObject;
    switch (c.shape) {
      case Shape::DynObject:
        ASSERT_TRUE(object);
        EXPECT_FALSE(tree.has(kRoot, Flag::kBare));
        break;
      case Shape::BareObject:
        ASSERT_TRUE(object);
        EXPECT_TRUE(tree.has(kRoot, Flag::kBare));
        break;
      case Shape::Path:
        EXPECT_EQ(tree.kind(kRoot), Kind::TypePath);
        break;
      case Shape::Macro:
        EXPECT_EQ(tree.kind(kRoot), Kind::TypeMacro);
        break;
    }
  }
}

TEST(SyntaxRoundTrip, InvisibleGroupsFromMacros) {
  tokens::Arena arena;
  lex::LexResult item = lex::lex(
      "struct A { a: Vec<TY>, b: TY, c: [u8; EX], d: Foo<EX>, e: Bar<TY> }",
      arena);
  lex::LexResult ty = lex::lex("&'a u8", arena);
  lex::LexResult ex = lex::lex("1 + 2", arena);
  TokenStream tokens =
      test::splice(test::splice(item.tokens, "TY", ty.tokens), "EX", ex.tokens);
  expect_round_trip(Entry::DeriveInput, tokens);
  Tree tree;
  Error error;
  ASSERT_TRUE(parse_derive_input(tokens, tree, error)) << error.text();
  // The field types in order, and the first generic argument of a path type:
  // the first child of its segment's AngleArgs.
  const DeriveInputView input = derive_input(tree);
  std::vector<NodeId> types;
  for (NodeId f = tree.first_child(input.body); f < tree.end(input.body);
       f = tree.end(f)) {
    types.push_back(field(tree, f).ty);
  }
  ASSERT_EQ(types.size(), 5u);
  auto first_argument = [&](NodeId ty) {
    const PathSegmentView seg =
        path_segment(tree, path(tree, type_path(tree, ty).path).segments.begin);
    return tree.first_child(seg.args);
  };
  EXPECT_EQ(tree.kind(types[1]), Kind::TypeGroup);
  EXPECT_EQ(tree.kind(first_argument(types[3])), Kind::Expr);
  EXPECT_EQ(tree.kind(first_argument(types[4])), Kind::TypeGroup);
}

}  // namespace
}  // namespace zarn::syntax
