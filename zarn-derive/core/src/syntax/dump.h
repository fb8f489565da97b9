// A tree as text, for tests and tools: one line per node, indented two
// spaces per depth, `Kind` then its flag bits as `f=N` and aux as `a=N` when
// set, then `:` and the covered tokens' texts separated by spaces (none after
// a joint punctuation mark, so `::`, `->` and `'a` stay whole; a group as its
// delimiters around its contents, an invisible group as `«` and `»`), e.g.
//   TypeReference: & 'a u8
//     Lifetime: 'a
//     TypePath: u8
//       Path: u8
//         PathSegment: u8
// Linked only into tools and tests.
#ifndef ZARN_SYNTAX_DUMP_H_
#define ZARN_SYNTAX_DUMP_H_

#include <string>

#include "syntax/tree.h"

namespace zarn::syntax {

std::string dump(const Tree& tree);
// One node and its descendants.
std::string dump(const Tree& tree, NodeId n);

// What is wrong with a tree parsed from a whole stream of `token_count`
// tokens, or "" when nothing is: the root must cover every token and hold
// every node, and every node must cover a non-empty run of whole token trees
// of one group, inside its parent's range and after its previous sibling's.
std::string check_tree(const Tree& tree, std::size_t token_count);

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_DUMP_H_
