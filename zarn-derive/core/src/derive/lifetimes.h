// Lifetime helpers of the generator: the placeholder item lifetime, building
// lifetimes from text with the call-site span, and rewriting one lifetime
// into another inside a copy of a type.
#ifndef ZARN_DERIVE_LIFETIMES_H_
#define ZARN_DERIVE_LIFETIMES_H_

#include <optional>
#include <string_view>

#include "syntax/syntax.h"

namespace zarn::derive {

// The rewriting walk behind replace_lifetime: every lifetime whose plain name
// is `lifetime` becomes a copy of `replacement`; every other lifetime keeps
// its raw marker and span. Macro tokens and unparsed tokens are copied through
// unchanged, so lifetimes inside them are never replaced.
class ReplaceLifetime : public syntax::Fold {
 public:
  ReplaceLifetime(std::string_view lifetime, syntax::Lifetime replacement)
      : lifetime(lifetime), replacement(std::move(replacement)) {}

  syntax::Lifetime fold_lifetime(syntax::Lifetime node) override;

  std::string_view lifetime;  // Plain form, without the apostrophe.
  syntax::Lifetime replacement;
};

// A copy of `ty` in which every lifetime named `lifetime` (plain form, no
// apostrophe) is `replacement`. `ty` itself is left untouched.
syntax::Type replace_lifetime(std::string_view lifetime,
                              const syntax::Type& ty,
                              syntax::Lifetime replacement);

// The identifier `_does_not_matter` with the call-site span: the item
// lifetime of an input without lifetime parameters, and the lifetime the
// bound-lifetime walks look for (so that they find nothing).
tokens::Token ignored_lifetime_ident();

// A lifetime from `name`, an apostrophe followed by an identifier (optionally
// raw), both tokens with the call-site span. `name` must outlive the
// lifetime's tokens (static text or text in the call's arena). Text of any
// other form is a programming error of the caller: the result is then empty
// and the caller reports an internal failure.
std::optional<syntax::Lifetime> custom_lt(std::string_view name);

// `'static` with the call-site span.
syntax::Lifetime static_lt();

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_LIFETIMES_H_
