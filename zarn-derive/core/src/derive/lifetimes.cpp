// Lifetime construction and the lifetime-replacing copy.
#include "derive/lifetimes.h"

#include "syntax/views.h"

namespace zarn::derive {

namespace {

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
  std::size_t i = name.size() > 3 && name[1] == 'r' && name[2] == '#' ? 3 : 1;
  if (!is_ident_start(static_cast<unsigned char>(name[i]))) return false;
  for (++i; i < name.size(); ++i) {
    if (!is_ident_continue(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

void ReplaceLifetime::append(quote::Builder& b, syntax::NodeId n,
                             syntax::NodeId skip) const {
  const tokens::Token with[2] = {replacement.apostrophe, replacement.ident};
  tokens::Buffer<tokens::Substitution> subs;
  for (syntax::NodeId i = n, end = tree.end(n); i < end; ++i) {
    const syntax::Node& node = tree.at(i);
    if (i == skip) {
      subs.push_back({node.first, node.last, nullptr, 0});
      i = tree.end(i) - 1;
    } else if (node.kind == syntax::Kind::Lifetime &&
               tree.token(syntax::lifetime_ident(tree, i)).plain() ==
                   lifetime) {
      subs.push_back({node.first, node.last, with, 2});
    }
  }
  const syntax::Node& node = tree.at(n);
  b.append_substituted(tree.tokens(), node.first, node.last, subs.data(),
                       subs.size());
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
  if (!is_lifetime_name(name)) return false;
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
