// Default hooks of the read-only traversal: each calls its node's walk.
#include "syntax/visit.h"

namespace zarn::syntax {

Visit::~Visit() = default;

#define ZARN_NODE(TypeName, snake_name)                \
  void Visit::visit_##snake_name(const TypeName& node) { \
    walk_##snake_name(*this, node);                    \
  }
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE

}  // namespace zarn::syntax
