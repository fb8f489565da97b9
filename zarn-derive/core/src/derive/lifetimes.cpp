// Lifetime construction and the lifetime-replacing copy.
#include "derive/lifetimes.h"

#include "syntax/views.h"

namespace zarn::derive {

namespace {

// Any byte from 0x80 up is accepted, so the bytes of a non-ASCII UTF-8 letter pass without being
// decoded. The parameter must stay unsigned: where char is signed, such bytes would be negative
// and fail the last test.
bool is_ident_start(unsigned char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c >= 0x80;
}

bool is_ident_continue(unsigned char c) {
  return is_ident_start(c) || (c >= '0' && c <= '9');
}

// `name` without its apostrophe is an optional `r#` and an identifier.
bool is_lifetime_name(tokens::Str name) {
  if (name.size() < 2 || name[0] != '\'') return false;
  // The raw prefix counts only when something follows it. `'r#a` starts at index 3, while `'r#`
  // starts at 1, takes `r` as the name and is refused at `#`; plain `'r` passes.
  std::size_t i = name.size() > 3 && name[1] == 'r' && name[2] == '#' ? 3 : 1;
  if (!is_ident_start(static_cast<unsigned char>(name[i]))) return false;
  for (++i; i < name.size(); ++i) {
    if (!is_ident_continue(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// The identifier of the first segment of type path `n`'s path.
syntax::TokenIndex first_segment(const syntax::Tree& tree, syntax::NodeId n) {
  const syntax::PathView path =
      syntax::path(tree, syntax::type_path(tree, n).path);
  return syntax::path_segment(tree, path.segments.begin).ident;
}

}  // namespace

// Accepts `T::Assoc` only: a lone `T`, `::T::Assoc`, `<T as X>::Assoc` and a first segment with
// arguments all give null, since none of them is a parameter followed by an associated name.
const Shorthand* ReplaceLifetime::shorthand_at(syntax::NodeId n) const {
  if (!shorthands || shorthands->empty() ||
      tree.kind(n) != syntax::Kind::TypePath) {
    return nullptr;
  }
  const syntax::TypePathView tp = syntax::type_path(tree, n);
  if (tp.qself) return nullptr;
  const syntax::PathView path = syntax::path(tree, tp.path);
  if (path.leading_colon || syntax::count(tree, path.segments) < 2) {
    return nullptr;
  }
  const syntax::PathSegmentView first =
      syntax::path_segment(tree, path.segments.begin);
  if (first.args != syntax::kNone) return nullptr;
  const tokens::Str name = tree.token(first.ident).plain();
  // The first entry wins if a parameter is listed twice.
  for (const Shorthand& s : *shorthands) {
    if (s.param == name) return &s;
  }
  return nullptr;
}

void ReplaceLifetime::append(quote::Builder& b, syntax::NodeId n,
                             syntax::NodeId skip) const {
  const tokens::Token with[2] = {replacement.apostrophe, replacement.ident};
  // The qualified forms of the shorthand projections, written first so that
  // the substitutions can point into a stream that no longer grows: `< T as`
  // bound `>` for the path's first segment.
  tokens::TokenStream qualified;
  // Run k of `qualified` is [ends[k-1], ends[k]), the first starting at 0. With `<T as
  // Decode<'_zarn>>` as 9 tokens, a second run of the same form is [9, 18). Offsets are kept
  // because a pointer could dangle while the stream still grows.
  tokens::Buffer<std::uint32_t> qualified_ends;
  if (shorthands && !shorthands->empty()) {
    // This copy has no shorthands, so the append below goes one level deep and cannot recurse
    // without end. Lifetimes in the bound are rewritten, but a projection inside it stays as
    // written.
    const ReplaceLifetime plain(tree, lifetime, replacement);
    quote::Builder q(qualified);
    for (syntax::NodeId i = n, end = tree.end(n); i < end; ++i) {
      if (i == skip) {
        // One before the end, because the loop's ++i then lands on the first node after the
        // skipped subtree.
        i = tree.end(i) - 1;
        continue;
      }
      const Shorthand* s = shorthand_at(i);
      if (!s) continue;
      q.punct("<").token(tree.token(first_segment(tree, i))).ident("as");
      plain.append(q, s->path);
      q.punct(">");
      qualified_ends.push_back(static_cast<std::uint32_t>(q.size()));
    }
  }
  std::size_t next_qualified = 0;
  tokens::Buffer<tokens::Substitution> subs;
  for (syntax::NodeId i = n, end = tree.end(n); i < end; ++i) {
    const syntax::Node& node = tree.at(i);
    // Runs are matched to nodes by position alone, so this walk must meet the same projections in
    // the same order as the first one, with the same skip.
    if (next_qualified < qualified_ends.size() && i != skip &&
        shorthand_at(i)) {
      const std::uint32_t from =
          next_qualified == 0 ? 0 : qualified_ends[next_qualified - 1];
      const std::uint32_t to = qualified_ends[next_qualified++];
      const syntax::TokenIndex ident = first_segment(tree, i);
      // Only the first segment's token is exchanged; `::Assoc` is copied from the tree. The walk
      // goes on into the path's children, so lifetimes in later arguments are still replaced.
      subs.push_back({syntax::value_of(ident), syntax::value_of(ident) + 1,
                      qualified.tokens.data() + from, to - from});
      continue;
    }
    if (i == skip) {
      // An empty substitution drops the tokens, and the jump keeps the walk from adding others
      // inside the dropped range.
      subs.push_back({syntax::value_of(node.first), syntax::value_of(node.last),
                      nullptr, 0});
      i = tree.end(i) - 1;
    } else if (node.kind == syntax::Kind::Lifetime &&
               tree.token(syntax::lifetime_ident(tree, i)).plain() ==
                   lifetime) {
      subs.push_back(
          {syntax::value_of(node.first), syntax::value_of(node.last), with, 2});
    }
  }
  const syntax::Node& node = tree.at(n);
  b.append_substituted(tree.tokens(), syntax::value_of(node.first),
                       syntax::value_of(node.last), subs.data(), subs.size());
}

void replace_lifetime(tokens::Str lifetime, const syntax::Tree& tree,
                      syntax::NodeId ty, const quote::Lifetime& replacement,
                      quote::Builder& b) {
  ReplaceLifetime(tree, lifetime, replacement).append(b, ty);
}

tokens::Token ignored_lifetime_ident() {
  return tokens::make_ident("_does_not_matter");
}

bool custom_lt(tokens::Str name, quote::Lifetime& out) {
  // Checked before anything is written, so `out` is unchanged on failure.
  if (!is_lifetime_name(name)) return false;
  // Joint spacing ties the apostrophe to the identifier after it; a proc macro's lifetime is
  // exactly this pair.
  out.apostrophe = tokens::make_punct('\'', tokens::Spacing::Joint);
  out.ident = tokens::make_ident(name.substr(1));
  return true;
}

quote::Lifetime static_lt() {
  quote::Lifetime lt;
  lt.apostrophe = tokens::make_punct('\'', tokens::Spacing::Joint);
  lt.ident = tokens::make_ident("static");
  return lt;
}

}  // namespace zarn::derive
