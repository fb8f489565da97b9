// The rewriting traversal: one overridable hook per node kind that takes the
// node by value and returns the node to put in its place. The default calls
// the free walk_<kind> function, which replaces each child by the result of
// its hook, in source order. Macro tokens, attribute list tokens and unparsed
// tokens are copied through unchanged.
#ifndef ZARN_SYNTAX_FOLD_H_
#define ZARN_SYNTAX_FOLD_H_

#include "syntax/expr.h"
#include "syntax/item.h"

namespace zarn::syntax {

class Fold {
 public:
  virtual ~Fold();
#define ZARN_NODE(TypeName, snake_name) \
  virtual TypeName fold_##snake_name(TypeName node);
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE
};

#define ZARN_NODE(TypeName, snake_name) \
  TypeName walk_##snake_name(Fold& f, TypeName node);
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE

// Replaces every attribute of a list by what fold_attribute returns.
void fold_attrs(Fold& f, std::vector<Attribute>& attrs);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_FOLD_H_
