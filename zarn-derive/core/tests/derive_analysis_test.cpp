// The parameter-usage walk and the lifetime helpers, as tables of field
// types, generic parameters and where clauses.
#include <gtest/gtest.h>

#include <string>

#include "derive/ident_set.h"
#include "derive/lifetimes.h"
#include "derive/visitor.h"
#include "lex/lexer.h"
#include "quote/builder.h"
#include "syntax/parse.h"
#include "syntax/views.h"
#include "tokens/print.h"

namespace zarn::derive {
namespace {

// One parsed item: its tokens and the tree over them.
struct Item {
  // The tree is parsed from these tokens, so both stay together in one Item. The tests declare the
  // arena before the Item, because the token texts view the source stored there and it has to
  // outlive them.
  lex::LexResult lexed;
  syntax::Tree tree;
};

// Parses `source` into `item`; false (and a test failure) when it does not
// lex or parse.
bool parse_input(const std::string& source, tokens::Arena& arena, Item& item) {
  // Token texts view the source, so it lives in the arena.
  item.lexed = lex::lex(arena.store(source), arena);
  EXPECT_TRUE(item.lexed.ok()) << source;
  tokens::Error error;
  const bool ok =
      syntax::parse_derive_input(item.lexed.tokens, item.tree, error);
  EXPECT_TRUE(ok) << source << ": " << error.text();
  return ok;
}

// The type of `struct S(<source>);`, or kNone when it does not parse.
syntax::NodeId parse_type(const std::string& source, tokens::Arena& arena,
                          Item& item) {
  // The source becomes a tuple field, so a comma at its top level would start a second field, and
  // just the first is read below. `(u8, (T,))` stays one field because it brings its own
  // parentheses.
  if (!parse_input("struct S(" + source + ");", arena, item)) {
    return syntax::kNone;
  }
  const syntax::Tree& t = item.tree;
  const syntax::NodeId body = syntax::derive_input(t).body;
  return syntax::field(t, syntax::entries(t, body).begin).ty;
}

// Node `ty` copied with `'a` replaced by `'static`.
tokens::TokenStream replaced(const syntax::Tree& tree, syntax::NodeId ty) {
  tokens::TokenStream out;
  {
    // The inner scope destroys the builder before `out` is returned, so whatever its destructor
    // may still do to the stream happens before the result is handed over.
    quote::Builder b(out);
    replace_lifetime("a", tree, ty, static_lt(), b);
  }
  return out;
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
      {"T::Out", false, true, 0},
      {"<T as Tr>::Out", false, true, 0},
      {"<u8 as Tr<T>>::Out", false, true, 0},
      {"::T", false, false, 0},
      {"T<u8>", false, false, 0},
      {"Vec<T::Out>", false, true, 0},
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
      {"(for<'zarn> fn(&'zarn u8), for<'__zarn> fn(&'__zarn u8))", false, false,
       3},
  };
  tokens::Arena arena;
  syntax::IdentSet params;
  params.insert("T");
  params.insert("U");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    Item item;
    syntax::NodeId ty = parse_type(c.ty, arena, item);
    ASSERT_NE(ty, syntax::kNone);
    CheckResult got = check_type_for_parameters("a", params, item.tree, ty);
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
  // The turbofish argument of `size_of::<T>()` is a type, so T counts there, but `{ T }` is a
  // block expression, so it does not. The label `'a` is reported as a use of the lifetime although
  // it names a loop.
  const Case cases[] = {
      {"[u8; size_of::<T>()]", false, true},
      {"[u8; N + 1]", false, false},
      {"[u8; { 'a: loop { break 'a 1 } }]", true, false},
      {"Foo<{ T }>", false, false},
  };
  tokens::Arena arena;
  syntax::IdentSet params;
  params.insert("T");
  // N is put in the set so that `N + 1` is ignored for its expression position and not merely
  // because the name is unknown.
  params.insert("N");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ty);
    Item item;
    syntax::NodeId ty = parse_type(c.ty, arena, item);
    ASSERT_NE(ty, syntax::kNone);
    CheckResult got = check_type_for_parameters("a", params, item.tree, ty);
    EXPECT_EQ(got.uses_lifetime, c.uses_lifetime);
    EXPECT_EQ(got.uses_type_params, c.uses_type_params);
  }
}

// Lifetimes matter here when a `for<...>` binds them: `struct S<'zarn>` declares the name as a
// parameter and still gives 0. Bounds, defaults and the types of const parameters are searched,
// down to a `let` inside an array length. Two predicates needing 1 and 2 give 2.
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
    Item item;
    ASSERT_TRUE(parse_input(c.item, arena, item));
    const syntax::Tree& t = item.tree;
    const syntax::DeriveInputView input = syntax::derive_input(t);
    // Both asserts guard the lookups after them: the generics node must exist to be read, and
    // `params.begin` names a parameter only if the range is not empty.
    ASSERT_NE(input.generics, syntax::kNone);
    const syntax::Range params = syntax::generics(t, input.generics).params;
    ASSERT_FALSE(params.empty());
    EXPECT_EQ(check_parameter_for_bound_lts(t, params.begin), c.param);
    // An item without a where clause has no node to walk, so its count is 0.
    std::size_t where_lt =
        input.where_clause != syntax::kNone
            ? check_where_clause_for_bound_lts(t, input.where_clause)
            : 0;
    EXPECT_EQ(where_lt, c.where_lt);
  }
}

// Lifetimes other than `'a` survive, bound ones such as `'c` included, and so do macro arguments.
// Loop labels are replaced along with their `break`, which keeps the two matching.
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
    Item item;
    syntax::NodeId ty = parse_type(c.ty, arena, item);
    ASSERT_NE(ty, syntax::kNone);
    // A copy taken beforehand, to show that the replacement writes to its own stream and leaves
    // the parsed tokens alone.
    const tokens::TokenStream before = item.lexed.tokens;
    EXPECT_EQ(tokens::to_source(replaced(item.tree, ty)), c.expected);
    EXPECT_TRUE(item.lexed.tokens == before);
  }
  // Without the lifetime the copy equals the input, spans and raw marks
  // included.
  Item item;
  syntax::NodeId plain = parse_type("Vec<&'r#b T>", arena, item);
  ASSERT_NE(plain, syntax::kNone);
  tokens::TokenStream original;
  // Prints the node unchanged as the baseline; comparing streams instead of source text also
  // checks the spans.
  item.tree.print(plain, original);
  EXPECT_TRUE(replaced(item.tree, plain) == original);
}

// A lifetime from a `$l:lifetime` arrives in an invisible group: replaced, it
// loses the group, so every group around it is one token shorter. Here
// `(&«'a» u8, [&«'a» u8; 1], &«'b» u8)` with spans 1, 2, ... in token order.
TEST(DeriveAnalysis, ReplaceGroupedLifetime) {
  using tokens::Delimiter;
  using tokens::Spacing;
  using tokens::Token;
  tokens::Span next = 1;
  auto ident = [&](const char* text) {
    return tokens::make_ident(text, next++);
  };
  auto punct = [&](char c, Spacing s = Spacing::Alone) {
    return tokens::make_punct(c, s, next++);
  };
  auto grouped_lt = [&](tokens::TokenStream& s, const char* name) {
    const std::size_t g =
        s.open_group(tokens::make_group(Delimiter::None, next++));
    s.push(punct('\'', Spacing::Joint));
    s.push(ident(name));
    s.close_group(g);
  };
  tokens::TokenStream in;
  const std::size_t paren =
      in.open_group(tokens::make_group(Delimiter::Parenthesis, next++));
  in.push(punct('&'));
  grouped_lt(in, "a");
  in.push(ident("u8"));
  in.push(punct(','));
  const std::size_t bracket =
      in.open_group(tokens::make_group(Delimiter::Bracket, next++));
  in.push(punct('&'));
  grouped_lt(in, "a");
  in.push(ident("u8"));
  in.push(punct(';'));
  in.push(tokens::make_literal("1", next++));
  in.close_group(bracket);
  in.push(punct(','));
  in.push(punct('&'));
  grouped_lt(in, "b");
  in.push(ident("u8"));
  in.close_group(paren);

  syntax::Tree tree;
  tokens::Error error;
  ASSERT_TRUE(syntax::parse_type_tokens(in, tree, error)) << error.text();
  const tokens::TokenStream got = replaced(tree, 0);

  // The same tokens with each grouped `'a` as `'static` at the call site.
  const quote::Lifetime st = static_lt();
  tokens::TokenStream want;
  const Token* t = in.tokens.data();
  const std::size_t p = want.open_group(t[0]);
  want.push(t[1]);  // &
  want.push(st.apostrophe);
  want.push(st.ident);
  want.push(t[5]);  // u8
  want.push(t[6]);  // ,
  const std::size_t b = want.open_group(t[7]);
  want.push(t[8]);  // &
  want.push(st.apostrophe);
  want.push(st.ident);
  want.push(t[12]);  // u8
  want.push(t[13]);  // ;
  want.push(t[14]);  // 1
  want.close_group(b);
  for (std::size_t i = 15; i < in.size(); ++i) want.push(t[i]);  // , & «'b» u8
  want.close_group(p);
  EXPECT_EQ(tokens::debug_dump(got), tokens::debug_dump(want));
  EXPECT_TRUE(got == want);
}

TEST(DeriveAnalysis, LifetimeConstructors) {
  EXPECT_EQ(ignored_lifetime_ident().text, "_does_not_matter");
  EXPECT_EQ(ignored_lifetime_ident().span, tokens::kCallSite);
  for (const char* good : {"'zarn", "'___zarn", "'static", "'r#a", "'_"}) {
    SCOPED_TRACE(good);
    quote::Lifetime lt;
    ASSERT_TRUE(custom_lt(good, lt));
    // A lifetime is two tokens, and the Joint spacing is what ties the apostrophe to the
    // identifier after it.
    EXPECT_EQ(lt.apostrophe.spacing, tokens::Spacing::Joint);
    // The text keeps a raw prefix: `'r#a` gives `r#a`.
    EXPECT_EQ(lt.ident.text, std::string_view(good).substr(1));
    EXPECT_EQ(lt.ident.span, tokens::kCallSite);
  }
  // Rejected for a missing apostrophe, for no name after it or after `r#`, for a leading digit, or
  // for a character that cannot be in an identifier.
  for (const char* bad : {"", "zarn", "'", "'r#", "'1a", "'a b", "'a-"}) {
    SCOPED_TRACE(bad);
    quote::Lifetime lt;
    EXPECT_FALSE(custom_lt(bad, lt));
  }
  quote::Lifetime st;
  ASSERT_TRUE(custom_lt("'static", st));
  EXPECT_EQ(static_lt(), st);
}

}  // namespace
}  // namespace zarn::derive
