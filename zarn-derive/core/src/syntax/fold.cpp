// Default hooks of the rewriting traversal: each calls its node's walk.
#include "syntax/fold.h"

#include <utility>

namespace zarn::syntax {

Fold::~Fold() = default;

#define ZARN_NODE(TypeName, snake_name)                   \
  TypeName Fold::fold_##snake_name(TypeName node) {       \
    return walk_##snake_name(*this, std::move(node));     \
  }
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE

}  // namespace zarn::syntax
