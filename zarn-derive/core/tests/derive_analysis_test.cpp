// The parameter-usage walk and the lifetime helpers, as tables of field
// types, generic parameters and where clauses.
#include <gtest/gtest.h>

#include <string>

#include "derive/lifetimes.h"
#include "derive/visitor.h"
#include "lex/lexer.h"
#include "syntax/syntax.h"
#include "tokens/print.h"

namespace zarn::derive {
namespace {

// The derive input of `source`; the test fails when it does not parse.
syntax::DeriveInput parse_input(const std::string& source,
                                tokens::Arena& arena) {
  // Token texts view the source, so it lives in the arena.
  lex::LexResult lexed = lex::lex(arena.store(source), arena);
  EXPECT_TRUE(lexed.ok()) << source;
  syntax::Parsed<syntax::DeriveInput> input =
      syntax::parse_derive_input(lexed.tokens);
  EXPECT_TRUE(input.ok()) << source << ": " << input.error.text();
  return input.ok() ? std::move(*input.value) : syntax::DeriveInput{};
}

syntax::Type parse_type(const std::string& source, tokens::Arena& arena) {
  syntax::DeriveInput input = parse_input("struct S(" + source + ");", arena);
  const auto& fields = get<syntax::DataStruct>(input.data.kind).fields;
  return fields.list().at(0).ty;
}

std::string printed(const syntax::Type& ty) {
  tokens::TokenStream out;
  syntax::print(ty, out);
  return tokens::to_source(out);
}

TEST(DeriveAnalysis, FieldTypeUsage) {
  struct Case {
    const char* ty;
    bool uses_lifetime;
    bool uses_type_params;
    std::size_t min_underscores;
  };
  // Item lifetime `a`, type parameters `T` and `r#U` (so the set holds U).
  const Case cases[] = {
      {"&'a str", true, false, 0},
      {"Cow<'a, [T]>", true, true, 0},
      {"&'static str", false, false, 0},
      {"u32", false, false, 0},
      {"T", false, true, 0},
      {"r#T", false, true, 0},
      {"U", false, true, 0},
      {"Option<T>", false, true, 0},
      {"PhantomData<fn() -> T>", false, true, 0},
      {"[T; 4]", false, true, 0},
      {"Box<dyn Fn(T) -> T>", false, true, 0},
      {"(u8, (T,))", false, true, 0},
      {"*const [T]", false, true, 0},
      {"T::Out", false, false, 0},
      {"<T as Tr>::Out", false, true, 0},
      {"<u8 as Tr<T>>::Out", false, true, 0},
      {"::T", false, false, 0},
      {"T<u8>", false, false, 0},
      {"Vec<T::Out>", false, false, 0},
      {"[u8; N]", false, false, 0},
      {"m!(T, 'a)", false, false, 0},
      {"&'r#a str", true, false, 0},
      {"dyn Tr<'a> + 'a", true, false, 0},
      {"impl Iterator<Item = &'a T>", true, true, 0},
      {"Box<dyn Tr<Out: Tr2<'a>>>", true, false, 0},
      {"for<'zarn> fn(&'zarn u8)", false, false, 1},
      {"for<'_zarn> fn(&'_zarn u8)", false, false, 2},
      {"Box<dyn for<'__zarn> Fn(&'__zarn T)>", false, true, 3},
      {"for<'r#zarn> fn(&'r#zarn u8)", false, false, 1},
      {"for<'x_zarn, 'zarnx, 'Zarn, 'zarn_> fn(&'x_zarn u8)", false, false, 0},
      {"(for<'zarn> fn(&'zarn u8), for<'__zarn> fn(&'__zarn u8))", false,
       false, 3},
  };
  tokens::Arena arena;
  syntax::IdentSet params;
  params.insert("T");
  params.insert("U");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    syntax::Type ty = parse_type(c.ty, arena);
    CheckResult got = check_type_for_parameters("a", params, ty);
    EXPECT_EQ(got, (CheckResult{c.min_underscores, c.uses_lifetime,
                                c.uses_type_params}));
  }
}

TEST(DeriveAnalysis, ExpressionsInTypes) {
  // Array lengths and const arguments are walked as expressions: a path in
  // expression position never counts, types and labels inside do.
  struct Case {
    const char* ty;
    bool uses_lifetime;
    bool uses_type_params;
  };
  const Case cases[] = {
      {"[u8; size_of::<T>()]", false, true},
      {"[u8; N + 1]", false, false},
      {"[u8; { 'a: loop { break 'a 1 } }]", true, false},
      {"Foo<{ T }>", false, false},
  };
  tokens::Arena arena;
  syntax::IdentSet params;
  params.insert("T");
  params.insert("N");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    syntax::Type ty = parse_type(c.ty, arena);
    CheckResult got = check_type_for_parameters("a", params, ty);
    EXPECT_EQ(got.uses_lifetime, c.uses_lifetime);
    EXPECT_EQ(got.uses_type_params, c.uses_type_params);
  }
}

TEST(DeriveAnalysis, BoundLifetimesOfParametersAndWhereClauses) {
  struct Case {
    const char* item;
    std::size_t param;     // Underscores required by the first parameter.
    std::size_t where_lt;  // ... and by the where clause.
  };
  const Case cases[] = {
      {"struct S<'a: 'b>;", 0, 0},
      {"struct S<F: for<'zarn> Fn(&'zarn u8)>;", 1, 0},
      {"struct S<F = for<'_zarn> fn(&'_zarn u8)>;", 2, 0},
      {"struct S<'zarn>;", 0, 0},
      {"struct S<const N: [u8; { let f: for<'zarn> fn(&'zarn u8); 1 }]>;", 1,
       0},
      {"struct S<F> where for<'__zarn> F: Tr<'__zarn>;", 0, 3},
      {"struct S<F> where F: for<'a, 'zarn> Tr<'a, 'zarn>;", 0, 1},
      {"struct S<'a, 'b> where 'a: 'b;", 0, 0},
      {"struct S<F> where F: for<'zarn> Tr<'zarn>, for<'_zarn> F: Tr<'_zarn>;",
       0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    tokens::Arena arena;
    syntax::DeriveInput input = parse_input(c.item, arena);
    ASSERT_FALSE(input.generics.params.empty());
    EXPECT_EQ(check_parameter_for_bound_lts(input.generics.params.items[0]),
              c.param);
    std::size_t where_lt = input.generics.where_clause
                               ? check_where_clause_for_bound_lts(
                                     *input.generics.where_clause)
                               : 0;
    EXPECT_EQ(where_lt, c.where_lt);
  }
}

TEST(DeriveAnalysis, ReplaceLifetime) {
  struct Case {
    const char* ty;
    const char* expected;
  };
  const Case cases[] = {
      {"&'a Cow<'a, str>", "& 'static Cow < 'static , str >"},
      {"&'r#a str", "& 'static str"},
      {"(&'b u8, Box<dyn for<'c> Fn(&'c u8) + 'a>)",
       "(& 'b u8 , Box < dyn for < 'c > Fn (& 'c u8) + 'static >)"},
      {"m!('a)", "m ! ('a)"},
      {"[u8; { 'a: loop { break 'a 1 } }]",
       "[u8 ; { 'static : loop { break 'static 1 } }]"},
  };
  tokens::Arena arena;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    syntax::Type ty = parse_type(c.ty, arena);
    const syntax::Type before = ty;
    syntax::Type got = replace_lifetime("a", ty, static_lt());
    EXPECT_EQ(printed(got), c.expected);
    EXPECT_EQ(ty, before);
  }
  // Without the lifetime the copy equals the input, spans and raw marks
  // included.
  syntax::Type plain = parse_type("Vec<&'r#b T>", arena);
  EXPECT_EQ(replace_lifetime("a", plain, static_lt()), plain);
}

TEST(DeriveAnalysis, LifetimeConstructors) {
  EXPECT_EQ(ignored_lifetime_ident().text, "_does_not_matter");
  EXPECT_EQ(ignored_lifetime_ident().span, tokens::kCallSite);
  for (const char* good : {"'zarn", "'___zarn", "'static", "'r#a", "'_"}) {
    SCOPED_TRACE(good);
    std::optional<syntax::Lifetime> lt = custom_lt(good);
    ASSERT_TRUE(lt.has_value());
    EXPECT_EQ(lt->apostrophe.spacing, tokens::Spacing::Joint);
    EXPECT_EQ(lt->ident.text, std::string_view(good).substr(1));
    EXPECT_EQ(lt->ident.span, tokens::kCallSite);
  }
  for (const char* bad : {"", "zarn", "'", "'r#", "'1a", "'a b", "'a-"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(custom_lt(bad).has_value());
  }
  EXPECT_EQ(static_lt(), *custom_lt("'static"));
}

}  // namespace
}  // namespace zarn::derive
