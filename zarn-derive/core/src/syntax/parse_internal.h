// The productions that one grammar area of the parser calls in another:
// items, generics, attributes, paths and types (parse_item.cpp,
// parse_generics.cpp, parse_path.cpp, parse_type.cpp) and expressions,
// statements and patterns (parse_expr*.cpp, parse_stmt.cpp, parse_pat.cpp).
// Not part of the facility's interface. Each appends the nodes named in
// node_kind.def at the parser's position.
#ifndef ZARN_SYNTAX_PARSE_INTERNAL_H_
#define ZARN_SYNTAX_PARSE_INTERNAL_H_

#include <cstddef>

#include "syntax/parser.h"

namespace zarn::syntax::internal {

// Whether a type may be followed by `+ Bound` at this position.
enum class AllowPlus { No, Yes };
// Whether a bound list may be empty (`T:`) or needs one bound (`dyn A`).
enum class AllowEmpty { No, Yes };
// Expr: generic arguments only after `::<`. Type: `<` or `::<`, and
// `(A) -> B`. Mod: no arguments at all (visibility, `use`).
enum class PathStyle { Expr, Type, Mod };

// --- Types, paths, attributes (parse_type.cpp, parse_path.cpp,
// parse_generics.cpp, parse_item.cpp) ---------------------------------------

// One type node; `A + B` bounds allowed where `plus` says so.
void parse_type(Parser& p, AllowPlus plus);
// Path.
void parse_path(Parser& p, PathStyle style);
// `:: segment` pairs, appended to the open Path for as long as they follow.
void parse_path_rest(Parser& p, PathStyle style);
// `<T as Tr>::X`, `<T>::X` (a type node, [Path], Path with kLeadingColon,
// and true) or a plain path (Path, and false): the children of a TypePath or
// of a path expression or pattern.
bool parse_qpath(Parser& p, PathStyle style);
// `<...>` or `::<...>`: AngleArgs.
void parse_angle_args(Parser& p);
// Attribute* (outer: `#[..]`; inner: `#![..]`).
void parse_outer_attributes(Parser& p);
void parse_inner_attributes(Parser& p);
// [Visibility]
void parse_visibility(Parser& p);
// BoundLifetimes, at `for`.
void parse_bound_lifetimes(Parser& p);
// [Generics]: only when `<` is next.
void parse_generics(Parser& p);
// [WhereClause]: only when `where` is next; says whether it was.
bool parse_where_clause(Parser& p);
// PredicateLifetime or PredicateType.
void parse_where_predicate(Parser& p);
// Lifetime, at `'` or at the invisible group of a `$l:lifetime`.
void parse_lifetime(Parser& p);
// [ReturnType]
void parse_return_type(Parser& p);
// bounds*, separated by `+` (trailing `+` allowed).
void parse_bounds(Parser& p, AllowPlus plus, AllowEmpty empty);
// Whether the token n ahead can start a bound.
bool peek_bound_start(const Parser& p, std::size_t n = 0);
// An identifier that can start a path segment: a non-keyword identifier, a
// raw identifier, or `self`, `super`, `crate`, `Self`.
bool peek_segment_ident(const Parser& p, std::size_t n = 0);
// `! (tokens)` after a macro's path: no nodes.
void parse_macro_after_path(Parser& p);
// Whether a const argument starts here: a literal, `-` literal, `true`,
// `false`, or a block.
bool peek_const_arg(const Parser& p);
// A const argument or const parameter default, as an Expr node: a literal,
// `-` literal, `true`/`false`, a block or, when allowed, one identifier.
void parse_const_arg(Parser& p);

// --- Expressions, statements, patterns (parse_expr*.cpp, parse_stmt.cpp,
// parse_pat.cpp) -------------------------------------------------------------

// One Expr node: a full expression.
void parse_expr(Parser& p);
// Block, at `{`.
void parse_block(Parser& p);

}  // namespace zarn::syntax::internal

#endif  // ZARN_SYNTAX_PARSE_INTERNAL_H_
