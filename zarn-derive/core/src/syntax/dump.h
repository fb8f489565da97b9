// A tree as text, for tests and tools: one line per node, indented two
// spaces per depth, `Kind` then its flag bits as `f=N` and aux as `a=N` when
// set, then `:` and the covered tokens' texts separated by spaces (a group as
// its delimiters around its contents). Linked only into tools and tests.
#ifndef ZARN_SYNTAX_DUMP_H_
#define ZARN_SYNTAX_DUMP_H_

#include <string>

#include "syntax/tree.h"

namespace zarn::syntax {

std::string dump(const Tree& tree);
// One node and its descendants.
std::string dump(const Tree& tree, NodeId n);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_DUMP_H_
