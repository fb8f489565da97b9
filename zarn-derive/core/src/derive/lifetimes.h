// Lifetime helpers of the generator: the placeholder item lifetime, building
// lifetimes from text with the call-site span, and copying a node's tokens
// with one lifetime rewritten into another.
#ifndef ZARN_DERIVE_LIFETIMES_H_
#define ZARN_DERIVE_LIFETIMES_H_

#include "quote/builder.h"
#include "syntax/tree.h"
#include "tokens/str.h"

namespace zarn::derive {

// The rewriting copy behind replace_lifetime: a node's tokens in which every
// Lifetime node whose plain name is `lifetime` is written as the two tokens
// of `replacement` (a lifetime from an invisible group loses the group);
// every other lifetime keeps its raw marker and span. Tokens without nodes
// (macro arguments, delimited attribute arguments) are copied unchanged, so
// lifetimes inside them are never replaced. The groups that hold a
// replacement are written with the extent of their new contents.
//
// With `shorthands`, a shorthand projection `T::Assoc` whose `T` is one of
// them is written fully qualified through that parameter's bound, itself
// rewritten: `<T as Decode<'_zarn>>::Assoc` (see Shorthand).
struct Shorthand {
  tokens::Str param;       // The type parameter's plain name.
  syntax::NodeId path{0};  // The Path of its bound that names the lifetime.
};
class ReplaceLifetime {
 public:
  ReplaceLifetime(const syntax::Tree& tree, tokens::Str lifetime,
                  const quote::Lifetime& replacement,
                  const tokens::Buffer<Shorthand>* shorthands = nullptr)
      : tree(tree),
        lifetime(lifetime),
        replacement(replacement),
        shorthands(shorthands) {}

  // Appends node `n`'s tokens, rewritten. `skip`, kNone or a descendant of
  // `n`, is left out together with its tokens.
  void append(quote::Builder& b, syntax::NodeId n,
              syntax::NodeId skip = syntax::kNone) const;

  // The shorthand of `shorthands` that type path `n` starts with, or null.
  const Shorthand* shorthand_at(syntax::NodeId n) const;

  const syntax::Tree& tree;
  tokens::Str lifetime;  // Plain form, without the apostrophe.
  quote::Lifetime replacement;
  const tokens::Buffer<Shorthand>* shorthands;
};

// Appends node `ty` of `tree` with every lifetime named `lifetime` (plain
// form, no apostrophe) written as `replacement`. The tree is left untouched.
void replace_lifetime(tokens::Str lifetime, const syntax::Tree& tree,
                      syntax::NodeId ty, const quote::Lifetime& replacement,
                      quote::Builder& b);

// The identifier `_does_not_matter` with the call-site span: the item
// lifetime of an input without lifetime parameters, and the lifetime the
// bound-lifetime walks look for (so that they find nothing).
tokens::Token ignored_lifetime_ident();

// A lifetime from `name`, an apostrophe followed by an identifier (optionally
// raw), both tokens with the call-site span, in `out`. `name` must outlive
// the lifetime's tokens (static text or text in the call's arena). Text of
// any other form is a programming error of the caller: the result is then
// false and the caller reports an internal failure.
[[nodiscard]] bool custom_lt(tokens::Str name, quote::Lifetime& out);

// `'static` with the call-site span.
quote::Lifetime static_lt();

}  // namespace zarn::derive

#endif  // ZARN_DERIVE_LIFETIMES_H_
