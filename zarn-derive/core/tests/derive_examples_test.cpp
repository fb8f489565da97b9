// The worked examples of the generator, compared with the Rust text they are
// given in (token texts and delimiters; spans and spacing are pinned by the
// golden files), and the cases where two inputs must expand identically.
#include <gtest/gtest.h>

#include <string>

#include "derive/derive.h"
#include "lex/lexer.h"
#include "tokens/token.h"

namespace zarn::derive {
namespace {

using tokens::Kind;
using tokens::TokenStream;

// Token texts separated by blanks, groups as their delimiters (invisible
// groups as nothing), spacing and spans ignored.
std::string texts(const TokenStream& s) {
  // Both tables are indexed by the numeric value of tokens::Delimiter, so they must keep the order
  // of that enum: parenthesis, brace, bracket, none.
  static const char* kOpen[] = {"(", "{", "[", ""};
  static const char* kClose[] = {")", "}", "]", ""};
  std::string out;
  // The groups still open, innermost last, each as the index of the first token past its contents
  // and its delimiter. A stream stores no closing token, so this index is what tells where the
  // closing mark goes.
  std::vector<std::pair<std::size_t, int>> open;
  // Runs one step past the last token, so that groups ending with the stream are closed too. In
  // `(a [b])` the tokens are `(`, `a`, `[`, `b`: the outer group has extent 3 and ends at 0 + 1 +
  // 3 = 4, the inner one at 2 + 1 + 1 = 4, and both marks are written when i is 4.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // A loop, since several groups can end at one index; the innermost was pushed last and is
    // closed first. It runs before token i is printed, so an empty group, which ends at i + 1,
    // gets its closing mark ahead of the next token.
    while (!open.empty() && open.back().first == i) {
      out += kClose[open.back().second];
      out += ' ';
      open.pop_back();
    }
    // This has to stand between the closing marks and the read below: at i == size() there may be
    // groups to close, but there is no token to look at.
    if (i == s.size()) break;
    const tokens::Token& t = s.tokens[i];
    if (t.kind == Kind::Group) {
      open.push_back({i + 1 + t.extent, static_cast<int>(t.delimiter)});
      out += kOpen[open.back().second];
    } else {
      out += t.text;
    }
    // The blank also follows the last token, so the result ends on a token boundary. The prefix
    // comparison below relies on that: `Data ` does not match the start of `Data2 `.
    out += ' ';
  }
  return out;
}

// Puts expected Rust text through the same lexer and printer as the real output, so blanks and
// line breaks in the tables do not matter: `a::b` becomes `a : : b ` on both sides.
std::string lexed_texts(const std::string& source) {
  tokens::Arena arena;
  // Token texts are views into `source` or the arena, so both must live until texts() has copied
  // them into its own string.
  lex::LexResult r = lex::lex(source, arena);
  EXPECT_TRUE(r.ok()) << source;
  return texts(r.tokens);
}

// Runs the derive on one item and returns the expansion in the form lexed_texts gives, so the two
// compare as plain strings. The checks are EXPECT because gtest's fatal ASSERT macros cannot be
// used in a function that returns a value; after a failure it goes on and still returns a string.
std::string expand(const std::string& source) {
  tokens::Arena arena;
  lex::LexResult r = lex::lex(source, arena);
  EXPECT_TRUE(r.ok()) << source;
  Expansion e = zarnable_derive(r.tokens, arena);
  // A panic is reported beside the tokens, not in them, so it needs a check of its own. No input
  // in the tables below is meant to panic.
  EXPECT_FALSE(e.panicked) << e.panic_message.view();
  return texts(e.tokens);
}

// The impl body shared by the two lifetime-free rows. Output is Self there, so the conversions
// hand the value back as it is, with no transmute or pointer cast.
constexpr char kLifetimeFreeBody[] =
    "{ type Output = Self; #[inline] fn transform(&self) -> &Self::Output { "
    "self } #[inline] fn transform_owned(self) -> Self::Output { self } "
    "#[inline] unsafe fn make(this: Self::Output) -> Self { this } #[inline] "
    "fn transform_mut<F>(&'zarn mut self, f: F) where F: 'static + "
    "for<'_zarn> FnOnce(&'_zarn mut Self::Output) { f(self) } }";

TEST(DeriveExamples, WorkedExamplesMatchTheirRustText) {
  // A row is checked in one of two ways: against the whole expansion, or by its beginning and one
  // piece found anywhere in it. Each expected text must hold whole groups, since a token stream
  // cannot represent an unclosed one.
  struct Case {
    const char* name;
    const char* input;
    // A std::string so that a row can append kLifetimeFreeBody. Leaving it empty selects the check
    // by prefix and contains.
    std::string whole;     // The whole expansion, when given.
    const char* prefix;    // Else: how it begins ...
    const char* contains;  // ... and a piece it holds.
  };
  // Only spans, spacing and layout are dropped, so the expected text must spell every comma the
  // generator writes, as in `impl<'zarn,>`. Parameter defaults are absent from the impl headers:
  // `T: Clone = u8` comes out as `T: Clone`, because Rust allows no defaults there.
  const Case cases[] = {
      {"lifetime-free with bounds, defaults and a where clause",
       "struct Pair<T: Clone = u8, U> where U: Copy { a: T, b: U }",
       std::string("unsafe impl<'zarn, T: Clone, U> zarn::Zarnable<'zarn> for "
                   "Pair<T, U> where T: 'static, U: 'static, U: Copy, Self: "
                   "Sized ") +
           kLifetimeFreeBody,
       nullptr, nullptr},
      {"lifetime-free without generics", "struct Unit;",
       std::string("unsafe impl<'zarn,> zarn::Zarnable<'zarn> for Unit<> "
                   "where Self: Sized ") +
           kLifetimeFreeBody,
       nullptr, nullptr},
      {"covariant, one lifetime only", "struct Data<'a>(&'a str);",
       "unsafe impl<'zarn,> zarn::Zarnable<'zarn> for Data<'static,> where {\n"
       "type Output = Data<'zarn,>;\n"
       "#[inline] fn transform(&'zarn self) -> &'zarn Self::Output { if false "
       "{ let _: *const &'zarn Self::Output = &raw const self; } self }\n"
       "#[inline] fn transform_owned(self) -> Self::Output { self }\n"
       "#[inline] unsafe fn make(from: Self::Output) -> Self { "
       "::core::mem::transmute::<Self::Output, Self>(from) }\n"
       "#[inline] fn transform_mut<F>(&'zarn mut self, f: F) where F: 'static "
       "+ for<'_zarn> FnOnce(&'_zarn mut Self::Output) { let y = unsafe { "
       "&mut *(self as *mut Self as *mut Self::Output) }; f(y) }\n"
       "}",
       nullptr, nullptr},
      {"covariant enum with default and predicates",
       "enum Data<'a, T: Clone = u8> where T: Default, 'a: 'static { A(&'a T) "
       "}",
       "",
       "unsafe impl<'zarn, T: Clone> zarn::Zarnable<'zarn> for "
       "Data<'static, T> where T: 'static, T: Default, ",
       "type Output = Data<'zarn, T>;"},
      {"the worked road",
       "struct Name<'a, T> where T: Clone { text: &'a str, value: T }", "",
       "unsafe impl<'zarn, T> zarn::Zarnable<'zarn> for Name<'static, T> "
       "where T: 'static, T: Clone,",
       "type Output = Name<'zarn, T>;"},
      {"manual, the four kinds of field: header",
       "#[zarn(prove_covariance_manually)] struct Data<'a, T> { list: "
       "Option<&'a T>, name: &'a str, extra: T, count: u32 }",
       "",
       "unsafe impl<'zarn, T> zarn::Zarnable<'zarn> for Data<'static, T> "
       "where T: 'static, Option<&'static T>: zarn::Zarnable<'zarn, Output = "
       "Option<&'zarn T>>,",
       "type Output = Data<'zarn, T>;"},
      {"manual, the four kinds of field: ties",
       "#[zarn(prove_covariance_manually)] struct Data<'a, T> { list: "
       "Option<&'a T>, name: &'a str, extra: T, count: u32 }",
       "", "unsafe impl",
       "fn transform_owned(self) -> Self::Output { if false { fn "
       "this() {} fn out() {} let _ = |this: &mut Self, out: &mut "
       "Self::Output| { <Self as zarn::Zarnable<'zarn>>::__zarn_tie(&raw mut "
       "out.r#list, "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_output(&raw mut this.r#list)); "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_tie(&raw mut out.r#name, "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_output(&raw mut this.r#name)); "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_tie_static(&raw mut "
       "out.r#extra, &raw mut "
       "this.r#extra); <Self as zarn::Zarnable<'zarn>>::__zarn_tie_static(&raw "
       "mut out.r#count, "
       "&raw mut this.r#count); }; } unsafe { "
       "::core::mem::transmute::<Self, Self::Output>(self) } }"},
      {"manual enum: one arm per variant with fields, then `_`",
       "#[zarn(prove_covariance_manually)] enum Entry<'a> { Empty, Pair(&'a "
       "str, u8), Count { x: u8 } }",
       "", "unsafe impl",
       "if false { fn this() {} fn out() {} fn __binding_0() {} fn "
       "__output_0() {} fn __binding_1() {} fn __output_1() {} let _ = |this: "
       "&mut Self, out: &mut Self::Output| match (this, out) { "
       "(r#Entry::r#Pair(__binding_0, __binding_1,), "
       "r#Entry::r#Pair(__output_0, __output_1,)) => { "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_tie(__output_0, <Self as "
       "zarn::Zarnable<'zarn>>::__zarn_output(__binding_0)); <Self as "
       "zarn::Zarnable<'zarn>>::__zarn_tie_static(__output_1, "
       "__binding_1); } (r#Entry::r#Count { r#x: __binding_0, }, "
       "r#Entry::r#Count { r#x: __output_0, }) => { "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_tie_static(__output_0, "
       "__binding_0); } _ => {} }; "
       "}"},
      {"manual enum of one variant: no `_` arm",
       "#[zarn(prove_covariance_manually)] enum E<'a> { A(&'a str) }", "",
       "unsafe impl",
       "match (this, out) { (r#E::r#A(__binding_0,), r#E::r#A(__output_0,)) "
       "=> { <Self as zarn::Zarnable<'zarn>>::__zarn_tie(__output_0, "
       "<Self as zarn::Zarnable<'zarn>>::__zarn_output(__binding_0)); } };"},
      {"manual conversions, and no ties without fields",
       "#[zarn(prove_covariance_manually)] enum S<'a> { A, B }", "",
       "unsafe impl",
       "#[inline] fn transform(&'zarn self) -> &'zarn Self::Output { unsafe "
       "{ ::core::mem::transmute::<&'zarn Self, &'zarn Self::Output>(self) } "
       "} #[inline] fn transform_owned(self) -> Self::Output { unsafe { "
       "::core::mem::transmute::<Self, Self::Output>(self) } } "
       "#[inline] unsafe fn make(from: Self::Output) -> Self { unsafe { "
       "::core::mem::transmute::<Self::Output, Self>(from) } } #[inline] fn "
       "transform_mut<F>(&'zarn mut self, f: F) where F: 'static + "
       "for<'_zarn> FnOnce(&'_zarn mut Self::Output) { let y = unsafe { &mut "
       "*(self as *mut Self as *mut Self::Output) }; f(y) }"},
      {"the callback parameter skips the item's F and _F",
       "struct C<'a, F, _F>(&'a F, _F);", "", "unsafe impl",
       "fn transform_mut<__F>(&'zarn mut self, f: __F) where __F: 'static + "
       "for<'_zarn> FnOnce(&'_zarn mut Self::Output)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string got = expand(c.input);
    if (!c.whole.empty()) {
      EXPECT_EQ(got, lexed_texts(c.whole));
      // Needed, not just a shortcut: rows with a whole expansion leave prefix and contains null,
      // and a std::string must not be built from a null pointer.
      continue;
    }
    std::string prefix = lexed_texts(c.prefix);
    // substr stops at the end of `got`, so an expansion shorter than the prefix shows up as a
    // mismatch and does not throw.
    EXPECT_EQ(got.substr(0, prefix.size()), prefix);
    std::string piece = lexed_texts(std::string(c.contains));
    EXPECT_NE(got.find(piece), std::string::npos) << got;
  }
}

// Which way a manual-shape field is tied. A type spelled with the item
// lifetime or with `Self` anywhere outside a macro takes the trait route; any
// other type, macros included, must be the same type at both lifetimes.
TEST(DeriveExamples, ManualFieldRoutes) {
  // Trait stands for a field tied with __zarn_tie through __zarn_output, Exact for one tied with
  // __zarn_tie_static.
  enum class Route { Trait, Exact };
  struct Case {
    const char* field;
    Route route;
  };
  const Case cases[] = {
      {"&'a str", Route::Trait},
      {"u32", Route::Exact},
      {"Self", Route::Trait},
      {"<Self as Tr>::Hook", Route::Trait},
      {"Option<Box<Self>>", Route::Trait},
      {"fn(&Self)", Route::Trait},
      {"[<Self as Tr>::Hook; 2]", Route::Trait},
      {"Box<dyn Tr<Self>>", Route::Trait},
      // Not a type named `Self`: another name, a path that only ends in
      // it, a macro the derive cannot see into, an expression.
      {"Selfish", Route::Exact},
      {"a::Self", Route::Exact},
      {"m!(Self)", Route::Exact},
      {"[u8; Self::N]", Route::Exact},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The type under test becomes field 1 of a tuple struct. Field 0 is the same in each row and
    // puts 'a to use whatever the second type is.
    const std::string got = expand(
        std::string("#[zarn(prove_covariance_manually)] struct S<'a>(&'a "
                    "str, ") +
        c.field + ");");
    // Names field 1 on both sides, so field 0 cannot produce a match.
    const std::string exact = lexed_texts(
        "<Self as zarn::Zarnable<'zarn>>::__zarn_tie_static(&raw mut out.1, "
        "&raw mut this.1);");
    // Stops before the argument, so it matches the trait check of either field and the checks can
    // be counted by searching twice.
    const std::string checked =
        lexed_texts("<Self as zarn::Zarnable<'zarn>>::__zarn_output");
    // Tested in both directions: the exact tie must be there for an Exact row and must be missing
    // for a Trait row.
    EXPECT_EQ(got.find(exact) != std::string::npos, c.route == Route::Exact)
        << got;
    // The first field always takes the trait route; a second trait check
    // is the field's own.
    const std::size_t first = got.find(checked);
    // For `u32` only field 0 has a trait check, so this search finds nothing; for `Self` it finds
    // the one of field 1. Starting at first + 1 steps past the first match. If there was none,
    // npos + 1 wraps to 0 and the search again comes back empty.
    EXPECT_EQ(got.find(checked, first + 1) != std::string::npos,
              c.route == Route::Trait)
        << got;
  }
}

// Neither side is a fixed expected text; the two expansions are compared with each other. A change
// that alters both in the same way is seen by the worked examples above, not here.
TEST(DeriveExamples, InputsThatMustExpandAlike) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
  };
  // The attribute rows pin what selects the manual shape: the single argument
  // prove_covariance_manually, in a list on the item itself, under the plain path `zarn`.
  // Repeating it or using brackets changes nothing, while the other spellings expand like an item
  // without the attribute. The last row uses bound names that require no underscores, unlike
  // `'zarn`, which requires one, so the impl lifetime stays `'zarn`.
  const Case cases[] = {
      {"struct and enum, lifetime-free", "struct P<T: Clone = u8>(T);",
       "enum P<T: Clone = u8> { A(T), B { t: T } }"},
      {"struct and enum, covariant", "struct D<'a, T>(&'a T) where T: Copy;",
       "enum D<'a, T> where T: Copy { A(&'a T), B }"},
      {"renamed lifetime", "struct D<'a>(&'a str);", "struct D<'b>(&'b str);"},
      {"raw lifetime", "struct D<'a>(&'a str);", "struct D<'r#a>(&'r#a str);"},
      {"another argument", "struct D<'a>(&'a str);",
       "#[zarn(other)] struct D<'a>(&'a str);"},
      {"two arguments", "struct D<'a>(&'a str);",
       "#[zarn(prove_covariance_manually, other)] struct D<'a>(&'a str);"},
      {"no arguments", "struct D<'a>(&'a str);",
       "#[zarn] struct D<'a>(&'a str);"},
      {"name-value form", "struct D<'a>(&'a str);",
       "#[zarn = \"prove_covariance_manually\"] struct D<'a>(&'a str);"},
      {"a path that is not zarn", "struct D<'a>(&'a str);",
       "#[x::zarn(prove_covariance_manually)] struct D<'a>(&'a str);"},
      {"the attribute on a field", "struct D<'a>(&'a str);",
       "struct D<'a>(#[zarn(prove_covariance_manually)] &'a str);"},
      {"the attribute twice",
       "#[zarn(prove_covariance_manually)] struct D<'a>(&'a str);",
       "#[zarn(prove_covariance_manually)] #[zarn(prove_covariance_manually)] "
       "struct D<'a>(&'a str);"},
      {"another delimiter",
       "#[zarn(prove_covariance_manually)] struct D<'a>(&'a str);",
       "#[zarn[prove_covariance_manually]] struct D<'a>(&'a str);"},
      {"a lifetime declared 'zarn is not bound", "struct D<'a>(&'a str);",
       "struct D<'zarn>(&'zarn str);"},
      {"bound lifetimes that need nothing", "struct D<'a>(&'a str);",
       "struct D<'a>(&'a str, for<'x_zarn, 'zarnx, 'Zarn, 'zarn_> fn(&'x_zarn "
       "u8));"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expand(c.a), expand(c.b));
  }
}

}  // namespace
}  // namespace zarn::derive
