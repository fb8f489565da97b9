// Helpers shared by the parse_*.cpp files of types, paths, generics and items;
// not part of the facility's interface.
#ifndef ZARN_SYNTAX_PARSE_INTERNAL_H_
#define ZARN_SYNTAX_PARSE_INTERNAL_H_

#include <cstddef>
#include <optional>

#include "syntax/ty.h"

namespace zarn::syntax::internal {

// The most entries a list reserves room for from a count taken ahead of
// parsing it. Malformed input can hold any number of commas or `#`s that the
// parse rejects at once; past this a list grows as it is filled.
inline constexpr std::size_t kMaxReservedEntries = 256;
inline std::size_t reserved_entries(std::size_t counted) {
  return counted < kMaxReservedEntries ? counted : kMaxReservedEntries;
}

// Whether a type may be followed by `+ Bound` at this position.
enum class AllowPlus { No, Yes };
// Whether a bound list may be empty (`T:`) or needs one bound (`dyn A`).
enum class AllowEmpty { No, Yes };

// The recursive productions write into a node the caller already placed
// (usually on the heap, in a Box or a list) instead of returning it: a frame
// then holds pointers rather than whole nodes, which keeps the stack each
// nesting level costs small (see kMaxNestingDepth).
void parse_type_into(Parser& p, AllowPlus plus, Type& out);
Type parse_type(Parser& p, AllowPlus plus);
Box<Type> parse_boxed_type(Parser& p, AllowPlus plus);

// `a, b, c,` up to the end of a group, each item read by `parse_item`.
template <class T>
Punctuated<T> parse_comma_list(Parser& g, T (*parse_item)(Parser&)) {
  Punctuated<T> list;
  while (!g.at_end() && !g.failed()) {
    list.push(parse_item(g));
    if (!g.peek_punct(',')) break;
    list.push_sep(g.bump());
  }
  return list;
}

// An identifier that can start a path segment: a non-keyword identifier, a
// raw identifier, or `self`, `super`, `crate`, `Self`.
bool peek_segment_ident(const Parser& p, std::size_t n = 0);
// The start of a const argument: a literal, `-` literal, `true`, `false`, or
// a block.
bool peek_const_arg(const Parser& p);
// Reads a const argument or const parameter default as an expression: a
// literal, `-` literal, `true`/`false`, a block or, when allowed, one
// identifier (a const parameter's default may name another const).
Box<Expr> parse_const_arg(Parser& p);

// Appends `:: segment` pairs to `path` for as long as they follow.
void parse_path_rest(Parser& p, PathStyle style, Path& path);
void parse_path_into(Parser& p, PathStyle style, Path& path);
void parse_path_segment_into(Parser& p, PathStyle style, PathSegment& seg);
// `<...>` into `args`, whose colon2 (the turbofish `::`) is already set.
void parse_angle_args_into(Parser& p, AngleBracketedGenericArguments& args);

Punctuated<TypeParamBound> parse_bounds(Parser& p, AllowPlus plus,
                                        AllowEmpty empty);
// Whether the token n ahead can start a bound.
bool peek_bound_start(const Parser& p, std::size_t n = 0);
// `'b + 'c` after a lifetime's `:` (possibly empty, trailing `+` allowed).
Punctuated<Lifetime> parse_lifetime_bounds(Parser& p);
GenericParam parse_generic_param(Parser& p);

}  // namespace zarn::syntax::internal

#endif  // ZARN_SYNTAX_PARSE_INTERNAL_H_
