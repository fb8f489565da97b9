// Syntax-tree nodes for attributes, visibility, paths, types, bounds and
// generics, with the parse functions other grammar areas call. Every node keeps
// the tokens it was read from (keywords, punctuation, group headers,
// separators), so printing a node emits its fields in declaration order.
#ifndef ZARN_SYNTAX_TY_H_
#define ZARN_SYNTAX_TY_H_

#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include "syntax/one_of.h"
#include <vector>

#include "syntax/parser.h"
#include "syntax/tree.h"

namespace zarn::syntax {

// Expressions live in expr.h; here they are always Box<Expr>, so code that
// copies, compares or destroys nodes includes syntax/syntax.h.
struct Expr;
struct Type;
struct GenericArgument;
struct GenericParam;
struct TypeParamBound;
struct BareFnArg;

// --- Paths ------------------------------------------------------------------

// `<'a, T, N = 3>` or, with the turbofish, `::<T>`.
struct AngleBracketedGenericArguments {
  std::optional<Punct2> colon2;  // `::` before `<` (always in expression paths)
  Token lt;
  Punctuated<GenericArgument> args;
  Token gt;
  bool operator==(const AngleBracketedGenericArguments&) const = default;
};

// `-> T`, or nothing (no arrow, no type).
struct ReturnType {
  std::optional<Punct2> arrow;
  Box<Type> ty;  // Set exactly when arrow is.
  bool operator==(const ReturnType&) const = default;
};

// `(A, B) -> C` after `Fn`, `FnMut`, `FnOnce` or any trait in type paths.
struct ParenthesizedGenericArguments {
  Token paren;  // Group header.
  Punctuated<Type> inputs;
  ReturnType output;
  bool operator==(const ParenthesizedGenericArguments&) const = default;
};

// What follows a segment's identifier: nothing, `<...>` or `(...) -> ...`.
struct PathArguments {
  OneOf<Empty, AngleBracketedGenericArguments,
               ParenthesizedGenericArguments>
      kind;
  bool empty() const { return kind.index() == 0; }
  ZARN_NODE_DECLARE(PathArguments);
};

// `ident`, `self`, `super`, `crate` or `Self`, with its arguments.
struct PathSegment {
  Token ident;
  PathArguments arguments;
  bool operator==(const PathSegment&) const = default;
};

// `::a::b<T>::c`. In a qualified path (see QSelf) `leading_colon` holds the
// `::` right after `>` when QSelf::position is 0.
struct Path {
  std::optional<Punct2> leading_colon;
  Punctuated<PathSegment, Punct2> segments;
  bool operator==(const Path&) const = default;
};

// The `<T as Trait>` of `<T as Trait>::Out`: the first `position` segments of
// the path that goes with it name the trait; `<T>::Out` has position 0 and no
// `as`.
struct QSelf {
  Token lt;
  Box<Type> ty;
  std::size_t position = 0;
  std::optional<Token> as_token;
  Token gt;
  bool operator==(const QSelf&) const = default;
};

// `m!(...)`, `m![...]`, `m!{...}`: the path is parsed, the tokens are opaque.
struct Macro {
  Path path;
  Token bang;
  Token delimiter;  // Group header.
  TokenStream tokens;
  bool operator==(const Macro&) const = default;
};

// --- Attributes and visibility ------------------------------------------------

// The `(...)`, `[...]` or `{...}` after an attribute's path; never examined.
struct AttrList {
  Token delimiter;  // Group header.
  TokenStream tokens;
  bool operator==(const AttrList&) const = default;
};

// The `= value` of `#[doc = "..."]`.
struct AttrNameValue {
  Token eq;
  Box<Expr> value;
  bool operator==(const AttrNameValue&) const = default;
};

// `#[path]`, `#[path(tokens)]`, `#[path = expr]`; inner attributes `#![...]`
// (inside blocks) have `bang` set.
struct Attribute {
  Token pound;
  std::optional<Token> bang;
  Token bracket;  // Group header.
  // The invisible group that a macro_rules! `$m:meta` arrives in.
  std::optional<Token> meta_group;
  Path path;
  OneOf<Empty, AttrList, AttrNameValue> args;
  bool operator==(const Attribute&) const = default;
};

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or nothing.
struct Visibility {
  // The invisible group that a macro_rules! `$vis:vis` arrives in (empty for
  // an empty visibility).
  std::optional<Token> group;
  std::optional<Token> pub_token;
  std::optional<Token> paren;     // Group header of the restriction.
  std::optional<Token> in_token;  // Only in `pub(in path)`.
  Path path;                      // `crate`, `self`, `super`, or after `in`.
  bool operator==(const Visibility&) const = default;
};

// --- Generic parameters used by types -----------------------------------------

// `for<'a, 'b>`. The parameters are lifetime parameters in stable Rust.
struct BoundLifetimes {
  Token for_token;
  Token lt;
  Punctuated<GenericParam> lifetimes;
  Token gt;
  bool operator==(const BoundLifetimes&) const = default;
};

// `extern` or `extern "C"`.
struct Abi {
  Token extern_token;
  std::optional<Token> name;  // The string literal.
  bool operator==(const Abi&) const = default;
};

// --- Types -------------------------------------------------------------------

// `[T; N]`
struct TypeArray {
  Token bracket;  // Group header.
  Box<Type> elem;
  Token semi;
  Box<Expr> len;
  bool operator==(const TypeArray&) const = default;
};

// `...` or `name: ...` at the end of a foreign function pointer's parameters.
struct BareVariadic {
  std::vector<Attribute> attrs;
  std::optional<Token> name;
  std::optional<Token> colon;
  std::array<Token, 3> dots;
  std::optional<Token> comma;
  bool operator==(const BareVariadic&) const = default;
};

// `for<'a> unsafe extern "C" fn(x: &'a u8, ...) -> u8`. The rare parts are
// boxed (null when absent) to keep Type small: parse functions hold Types on
// the stack at every nesting level.
struct TypeBareFn {
  Box<BoundLifetimes> lifetimes;
  std::optional<Token> unsafety;
  Box<Abi> abi;
  Token fn_token;
  Token paren;  // Group header.
  Punctuated<BareFnArg> inputs;
  Box<BareVariadic> variadic;
  ReturnType output;
  bool operator==(const TypeBareFn&) const = default;
};

// A type in an invisible group, as macro_rules! hands over a `$t:ty`.
struct TypeGroup {
  Token group;  // Group header, Delimiter::None.
  Box<Type> elem;
  bool operator==(const TypeGroup&) const = default;
};

// `impl Trait + 'a`
struct TypeImplTrait {
  Token impl_token;
  Punctuated<TypeParamBound> bounds;
  bool operator==(const TypeImplTrait&) const = default;
};

// `_`
struct TypeInfer {
  Token underscore;
  bool operator==(const TypeInfer&) const = default;
};

// `m!(...)` in type position.
struct TypeMacro {
  Macro mac;
  bool operator==(const TypeMacro&) const = default;
};

// `!`
struct TypeNever {
  Token bang;
  bool operator==(const TypeNever&) const = default;
};

// `(T)`
struct TypeParen {
  Token paren;  // Group header.
  Box<Type> elem;
  bool operator==(const TypeParen&) const = default;
};

// `a::B<T>`, `<T as Trait>::Out`, `<T>::Out`.
struct TypePath {
  std::optional<QSelf> qself;
  Path path;
  bool operator==(const TypePath&) const = default;
};

// `*const T`, `*mut T`
struct TypePtr {
  Token star;
  std::optional<Token> const_token;
  std::optional<Token> mut_token;
  Box<Type> elem;
  bool operator==(const TypePtr&) const = default;
};

// `&'a mut T`
struct TypeReference {
  Token and_token;
  std::optional<Lifetime> lifetime;
  std::optional<Token> mut_token;
  Box<Type> elem;
  bool operator==(const TypeReference&) const = default;
};

// `[T]`
struct TypeSlice {
  Token bracket;  // Group header.
  Box<Type> elem;
  bool operator==(const TypeSlice&) const = default;
};

// `dyn A + B + 'a`, or a bare `A + B` (no `dyn`).
struct TypeTraitObject {
  std::optional<Token> dyn_token;
  Punctuated<TypeParamBound> bounds;
  bool operator==(const TypeTraitObject&) const = default;
};

// `()`, `(A,)`, `(A, B)`. A one-element tuple keeps its comma.
struct TypeTuple {
  Token paren;  // Group header.
  Punctuated<Type> elems;
  bool operator==(const TypeTuple&) const = default;
};

struct Type {
  OneOf<TypeArray, TypeBareFn, TypeGroup, TypeImplTrait, TypeInfer,
               TypeMacro, TypeNever, TypeParen, TypePath, TypePtr,
               TypeReference, TypeSlice, TypeTraitObject, TypeTuple>
      kind;
  ZARN_NODE_DECLARE(Type);
};

// One parameter of a function pointer: `u8`, `x: u8`, `_: u8`.
struct BareFnArg {
  std::vector<Attribute> attrs;
  std::optional<Token> name;
  std::optional<Token> colon;
  Type ty;
  bool operator==(const BareFnArg&) const = default;
};

// --- Bounds ------------------------------------------------------------------

// `Trait`, `?Sized`, `for<'a> Fn(&'a u8)`, `(Bound)`. `modifiers` keeps the
// tokens written before the binder or path as they stand: `?`, `~ const`,
// `const`, `async`, `!`.
struct TraitBound {
  std::optional<Token> paren;  // Group header of `(Bound)`.
  std::vector<Token> modifiers;
  std::optional<BoundLifetimes> lifetimes;
  Path path;
  bool operator==(const TraitBound&) const = default;
};

// `use<'a, T>`: each entry a lifetime or an identifier (`Self` included).
struct PreciseCapture {
  Token use_token;
  Token lt;
  Punctuated<OneOf<Lifetime, Token>> params;
  Token gt;
  bool operator==(const PreciseCapture&) const = default;
};

struct TypeParamBound {
  OneOf<TraitBound, Lifetime, PreciseCapture> kind;
  ZARN_NODE_DECLARE(TypeParamBound);
};

// --- Generic arguments -----------------------------------------------------------

// The rare alternatives of GenericArgument box their parts (null when
// absent) so that a GenericArgument is no larger than a Type: the rewriting
// traversal holds several of them on the stack at every nesting level.

// `Item = T`, `Item<'a> = T`
struct AssocType {
  Token ident;
  Box<AngleBracketedGenericArguments> generics;
  Token eq;
  Box<Type> ty;
  bool operator==(const AssocType&) const = default;
};

// `N = 3`, `N<T> = { 3 }`
struct AssocConst {
  Token ident;
  Box<AngleBracketedGenericArguments> generics;
  Token eq;
  Box<Expr> value;
  bool operator==(const AssocConst&) const = default;
};

// `Item: Clone + 'a`
struct Constraint {
  Token ident;
  Box<AngleBracketedGenericArguments> generics;
  Token colon;
  Punctuated<TypeParamBound> bounds;
  bool operator==(const Constraint&) const = default;
};

// A const argument is Box<Expr>: a literal, `-` literal, `true`/`false` or a
// block. A bare path argument is always a Type, as the parser cannot tell a
// const from a type by its name.
struct GenericArgument {
  OneOf<Lifetime, Type, Box<Expr>, AssocType, AssocConst, Constraint>
      kind;
  ZARN_NODE_DECLARE(GenericArgument);
};

// --- Generic parameters and where clauses ----------------------------------------

// `#[attr] 'a: 'b + 'c`
struct LifetimeParam {
  std::vector<Attribute> attrs;
  Lifetime lifetime;
  std::optional<Token> colon;
  Punctuated<Lifetime> bounds;  // Separated by `+`.
  bool operator==(const LifetimeParam&) const = default;
};

// `#[attr] T: Bound + 'a = Default`
struct TypeParam {
  std::vector<Attribute> attrs;
  Token ident;
  std::optional<Token> colon;
  Punctuated<TypeParamBound> bounds;  // Separated by `+`.
  std::optional<Token> eq;
  std::optional<Type> default_type;  // Set exactly when eq is.
  bool operator==(const TypeParam&) const = default;
};

// `#[attr] const N: usize = 3`
struct ConstParam {
  std::vector<Attribute> attrs;
  Token const_token;
  Token ident;
  Token colon;
  Type ty;
  std::optional<Token> eq;
  Box<Expr> default_value;  // Set exactly when eq is.
  bool operator==(const ConstParam&) const = default;
};

struct GenericParam {
  OneOf<LifetimeParam, TypeParam, ConstParam> kind;
  ZARN_NODE_DECLARE(GenericParam);
};

// `'a: 'b + 'c`
struct PredicateLifetime {
  Lifetime lifetime;
  Token colon;
  Punctuated<Lifetime> bounds;  // Separated by `+`.
  bool operator==(const PredicateLifetime&) const = default;
};

// `for<'a> T: Bound<'a> + Send`
struct PredicateType {
  std::optional<BoundLifetimes> lifetimes;
  Type bounded_ty;
  Token colon;
  Punctuated<TypeParamBound> bounds;  // Separated by `+`; may be empty.
  bool operator==(const PredicateType&) const = default;
};

struct WherePredicate {
  OneOf<PredicateLifetime, PredicateType> kind;
  ZARN_NODE_DECLARE(WherePredicate);
};

// `where A: B, 'a: 'b,` (the predicates may be empty).
struct WhereClause {
  Token where_token;
  Punctuated<WherePredicate> predicates;
  bool operator==(const WhereClause&) const = default;
};

// `<'a, T: Clone, const N: usize>` and the where clause. `lt`/`gt` are unset
// when the item has no parameter list. A tuple struct's where clause is
// written after its fields; it is still kept here and printed there.
struct Generics {
  std::optional<Token> lt;
  Punctuated<GenericParam> params;
  std::optional<Token> gt;
  std::optional<WhereClause> where_clause;
  bool operator==(const Generics&) const = default;
};

// --- Parse functions ----------------------------------------------------------
// Each reads one production at the parser's position (see parser.h for the
// error conventions).

// Type: a full type; `A + B` bounds allowed where the language allows them.
Type parse_type(Parser& p);
// Type without a top-level `+`: for `expr as T`, `&T`, `*const T`, `-> T`.
Type parse_type_no_bounds(Parser& p);

// Expr: generic arguments only after `::<`. Type: `<` or `::<`, and
// `(A) -> B`. Mod: no arguments at all (visibility, `use`).
enum class PathStyle { Expr, Type, Mod };
Path parse_path(Parser& p, PathStyle style);
// `<T as Tr>::X`, `<T>::X`, or a plain path (qself left empty).
void parse_qpath(Parser& p, PathStyle style, std::optional<QSelf>& qself,
                 Path& path);

// `#[a] #[b = 1]`: zero or more outer attributes.
std::vector<Attribute> parse_outer_attributes(Parser& p);
// `#![a]`: zero or more inner attributes (at the start of a block).
std::vector<Attribute> parse_inner_attributes(Parser& p);
Visibility parse_visibility(Parser& p);
// `for<'a, 'b>`
BoundLifetimes parse_bound_lifetimes(Parser& p);
// `-> T` or nothing.
ReturnType parse_return_type(Parser& p);
// `'a`
Lifetime parse_lifetime(Parser& p);
// `<T: A, 'a>`: the parameter list only (the where clause is separate).
Generics parse_generics(Parser& p);
// `where A: B,`, or nothing when the next token is not `where`.
std::optional<WhereClause> parse_where_clause(Parser& p);
WherePredicate parse_where_predicate(Parser& p);
// `A + 'b + ?Sized`, possibly empty, trailing `+` allowed.
Punctuated<TypeParamBound> parse_bounds(Parser& p);
// `Macro` after its path: `! (tokens)`.
Macro parse_macro_after_path(Parser& p, Path path);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_TY_H_
