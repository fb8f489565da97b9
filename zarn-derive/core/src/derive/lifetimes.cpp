// Lifetime construction and the lifetime-replacing rewrite.
#include "derive/lifetimes.h"

#include <utility>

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
bool is_lifetime_name(std::string_view name) {
  if (name.size() < 2 || name[0] != '\'') return false;
  std::string_view ident = name.substr(1);
  if (ident.size() > 2 && ident.substr(0, 2) == "r#") ident.remove_prefix(2);
  if (ident.empty() || !is_ident_start(static_cast<unsigned char>(ident[0]))) {
    return false;
  }
  for (char c : ident) {
    if (!is_ident_continue(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

syntax::Lifetime ReplaceLifetime::fold_lifetime(syntax::Lifetime node) {
  if (node.ident.plain() == lifetime) return replacement;
  return node;
}

syntax::Type replace_lifetime(std::string_view lifetime,
                              const syntax::Type& ty,
                              syntax::Lifetime replacement) {
  ReplaceLifetime rewrite(lifetime, std::move(replacement));
  return rewrite.fold_type(ty);
}

tokens::Token ignored_lifetime_ident() {
  return tokens::make_ident("_does_not_matter");
}

std::optional<syntax::Lifetime> custom_lt(std::string_view name) {
  if (!is_lifetime_name(name)) return std::nullopt;
  syntax::Lifetime lt;
  lt.apostrophe = tokens::make_punct('\'', tokens::Spacing::Joint);
  lt.ident = tokens::make_ident(name.substr(1));
  return lt;
}

syntax::Lifetime static_lt() {
  syntax::Lifetime lt;
  lt.apostrophe = tokens::make_punct('\'', tokens::Spacing::Joint);
  lt.ident = tokens::make_ident("static");
  return lt;
}

}  // namespace zarn::derive
