// Round trips over the derive-input grammar: every item below parses, prints
// back to exactly its tokens (spacing and spans included), and the printed
// tokens parse to an equal tree.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lex/lexer.h"
#include "syntax/syntax.h"
#include "tokens/print.h"

namespace zarn::syntax {
namespace {

void expect_item_round_trip(std::string_view source) {
  SCOPED_TRACE(std::string(source));
  tokens::Arena arena;
  lex::LexResult lexed = lex::lex(source, arena);
  ASSERT_TRUE(lexed.ok()) << lexed.error.text();
  Parsed<DeriveInput> parsed = parse_derive_input(lexed.tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error.text() << " at "
                           << lex::location("item", lexed.spans,
                                            parsed.error.messages()[0].start);
  TokenStream printed;
  print(*parsed.value, printed);
  ASSERT_EQ(tokens::debug_dump(printed), tokens::debug_dump(lexed.tokens));
  EXPECT_TRUE(printed == lexed.tokens);
  Parsed<DeriveInput> again = parse_derive_input(printed);
  ASSERT_TRUE(again.ok()) << again.error.text();
  EXPECT_TRUE(*again.value == *parsed.value);
  DeriveInput copy = *parsed.value;  // Deep copy.
  EXPECT_TRUE(copy == *parsed.value);
}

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
  constexpr std::string_view kTypes[] = {
      "u8", "::a::B<C>", "a::<b>::C", "<T as Tr>::Out", "<T>::Out",
      "&'a mut [u8; 4]", "*const *mut u8", "(u8,)", "()", "(u8)", "!",
      "_", "dyn A + B + 'c", "impl A + use<'a>", "A + B",
      "for<'a> fn(&'a u8) -> u8", "for<'a> Tr<'a> + Send",
      "Box<dyn Fn(u8) -> u8 + Send>", "m!(x)", "Option<Option<Option<u8>>>",
      "Vec<<T as Tr>::Out>", "HashMap<K, V, S,>", "fn(...)"};
  for (std::string_view source : kTypes) {
    SCOPED_TRACE(std::string(source));
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(source, arena);
    ASSERT_TRUE(lexed.ok());
    Parsed<Type> parsed = parse_type_tokens(lexed.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    TokenStream printed;
    print(*parsed.value, printed);
    EXPECT_EQ(tokens::debug_dump(printed), tokens::debug_dump(lexed.tokens));
  }
}

// Shapes that decide what a construct is, checked on the tree.
TEST(SyntaxRoundTrip, TreeShapes) {
  tokens::Arena arena;
  auto type_of = [&](std::string_view source) {
    lex::LexResult lexed = lex::lex(source, arena);
    Parsed<Type> parsed = parse_type_tokens(lexed.tokens);
    EXPECT_TRUE(parsed.ok()) << source << ": " << parsed.error.text();
    return parsed.ok() ? *parsed.value : Type{};
  };
  EXPECT_TRUE(holds_alternative<TypeParen>(type_of("(u8)").kind));
  EXPECT_TRUE(holds_alternative<TypeTuple>(type_of("(u8,)").kind));
  EXPECT_TRUE(holds_alternative<TypeTraitObject>(type_of("A + B").kind));
  EXPECT_TRUE(holds_alternative<TypeMacro>(type_of("a::m!(x)").kind));
  Type qpath = type_of("<T as a::Tr>::Out");
  const auto& path = get<TypePath>(qpath.kind);
  ASSERT_TRUE(path.qself.has_value());
  EXPECT_EQ(path.qself->position, 2u);
  EXPECT_EQ(path.path.segments.size(), 3u);
  // A reference takes one bound only: `&dyn A` and the `+` is left over.
  lex::LexResult lexed = lex::lex("&dyn A + B", arena);
  Parsed<Type> bad = parse_type_tokens(lexed.tokens);
  EXPECT_FALSE(bad.ok());
  // `Item<'a> = T` is a binding; `Item<'a>` alone the start of a type path.
  Type arg = type_of("X<Item<'a> = T, Item<'a>::Y>");
  const auto& args = get<AngleBracketedGenericArguments>(
      get<TypePath>(arg.kind).path.segments.items[0].arguments.kind);
  EXPECT_TRUE(holds_alternative<AssocType>(args.args.items[0].kind));
  EXPECT_TRUE(holds_alternative<Type>(args.args.items[1].kind));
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
    tokens::Arena arena;
    lex::LexResult lexed = lex::lex(c.type, arena);
    ASSERT_TRUE(lexed.ok());
    Parsed<Type> parsed = parse_type_tokens(lexed.tokens);
    ASSERT_TRUE(parsed.ok()) << parsed.error.text();
    const auto* object = get_if<TypeTraitObject>(&parsed.value->kind);
    switch (c.shape) {
      case Shape::DynObject:
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->dyn_token.has_value());
        break;
      case Shape::BareObject:
        ASSERT_NE(object, nullptr);
        EXPECT_FALSE(object->dyn_token.has_value());
        break;
      case Shape::Path:
        EXPECT_TRUE(holds_alternative<TypePath>(parsed.value->kind));
        break;
      case Shape::Macro:
        EXPECT_TRUE(holds_alternative<TypeMacro>(parsed.value->kind));
        break;
    }
  }
}

// Replaces every identifier `name` of `in` by an invisible group holding
// `content`, as macro_rules! hands over a `$x:ty` or `$x:expr` fragment.
TokenStream splice(const TokenStream& in, std::string_view name,
                   const TokenStream& content) {
  TokenStream out;
  std::vector<std::pair<std::size_t, std::size_t>> open;  // (out at, in end)
  for (std::size_t i = 0; i <= in.size(); ++i) {
    while (!open.empty() && open.back().second == i) {
      out.close_group(open.back().first);
      open.pop_back();
    }
    if (i == in.size()) break;
    const Token& t = in.tokens[i];
    if (t.kind == tokens::Kind::Group) {
      open.push_back({out.open_group(t), i + 1 + t.extent});
    } else if (t.is_ident() && t.text == name) {
      std::size_t at = out.open_group(tokens::make_group(Delimiter::None, t.span));
      out.append(content);
      out.close_group(at);
    } else {
      out.push(t);
    }
  }
  return out;
}

TEST(SyntaxRoundTrip, InvisibleGroupsFromMacros) {
  tokens::Arena arena;
  lex::LexResult item = lex::lex(
      "struct A { a: Vec<TY>, b: TY, c: [u8; EX], d: Foo<EX>, e: Bar<TY> }",
      arena);
  lex::LexResult ty = lex::lex("&'a u8", arena);
  lex::LexResult ex = lex::lex("1 + 2", arena);
  TokenStream tokens = splice(splice(item.tokens, "TY", ty.tokens), "EX",
                              ex.tokens);
  Parsed<DeriveInput> parsed = parse_derive_input(tokens);
  ASSERT_TRUE(parsed.ok()) << parsed.error.text();
  TokenStream printed;
  print(*parsed.value, printed);
  EXPECT_EQ(tokens::debug_dump(printed), tokens::debug_dump(tokens));
  const auto& fields =
      get<FieldsNamed>(get<DataStruct>(parsed.value->data.kind)
                                .fields.kind).named.items;
  EXPECT_TRUE(holds_alternative<TypeGroup>(fields[1].ty.kind));
  const auto& foo = get<AngleBracketedGenericArguments>(
      get<TypePath>(fields[3].ty.kind).path.segments.items[0]
          .arguments.kind);
  EXPECT_TRUE(holds_alternative<Box<Expr>>(foo.args.items[0].kind));
  const auto& bar = get<AngleBracketedGenericArguments>(
      get<TypePath>(fields[4].ty.kind).path.segments.items[0]
          .arguments.kind);
  EXPECT_TRUE(holds_alternative<Type>(bar.args.items[0].kind));
}

}  // namespace
}  // namespace zarn::syntax
