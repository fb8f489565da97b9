// The helpers the rewriting walks share: replace the items of a list, an
// optional or a box by what a hook returns, and hooks for the common children.
#ifndef ZARN_SYNTAX_FOLD_INTERNAL_H_
#define ZARN_SYNTAX_FOLD_INTERNAL_H_

#include <optional>
#include <utility>
#include <vector>

#include "syntax/fold.h"

namespace zarn::syntax::fold_internal {

// Replaces every item of `items` by `hook(item)`.
template <class T, class F>
void each(std::vector<T>& items, F hook) {
  for (T& item : items) item = hook(std::move(item));
}

template <class T, class F>
void opt(std::optional<T>& node, F hook) {
  if (node) *node = hook(std::move(*node));
}

template <class T, class F>
void boxed(Box<T>& node, F hook) {
  if (node) *node = hook(std::move(*node));
}

inline auto type_hook(Fold& f) {
  return [&f](Type t) { return f.fold_type(std::move(t)); };
}
inline auto expr_hook(Fold& f) {
  return [&f](Expr e) { return f.fold_expr(std::move(e)); };
}
inline auto bound_hook(Fold& f) {
  return [&f](TypeParamBound b) { return f.fold_type_param_bound(std::move(b)); };
}
inline auto lifetime_hook(Fold& f) {
  return [&f](Lifetime l) { return f.fold_lifetime(std::move(l)); };
}
inline auto angle_hook(Fold& f) {
  return [&f](AngleBracketedGenericArguments a) {
    return f.fold_angle_bracketed_generic_arguments(std::move(a));
  };
}

}  // namespace zarn::syntax::fold_internal

#endif  // ZARN_SYNTAX_FOLD_INTERNAL_H_
