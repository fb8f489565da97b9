// The read-only traversal: one overridable hook per node kind whose default
// calls the free walk_<kind> function, which calls the hooks of the node's
// children in source order. An override does its work and calls the walk to
// keep descending. Macro tokens, attribute list tokens and unparsed tokens are
// never examined.
#ifndef ZARN_SYNTAX_VISIT_H_
#define ZARN_SYNTAX_VISIT_H_

#include "syntax/expr.h"
#include "syntax/item.h"

namespace zarn::syntax {

class Visit {
 public:
  virtual ~Visit();
#define ZARN_NODE(TypeName, snake_name) \
  virtual void visit_##snake_name(const TypeName& node);
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE
};

#define ZARN_NODE(TypeName, snake_name) \
  void walk_##snake_name(Visit& v, const TypeName& node);
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE

// Calls visit_attribute on every attribute of a list.
void walk_attrs(Visit& v, const std::vector<Attribute>& attrs);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_VISIT_H_
