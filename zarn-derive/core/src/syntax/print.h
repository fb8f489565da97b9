// Printing syntax-tree nodes back to tokens: each overload appends exactly the
// tokens the node was parsed from (same spacing, spans, separators, trailing
// commas and optional punctuation), so print(parse(tokens)) == tokens and a
// printed node parses back to an equal node.
#ifndef ZARN_SYNTAX_PRINT_H_
#define ZARN_SYNTAX_PRINT_H_

#include <optional>

#include "syntax/expr.h"
#include "syntax/item.h"

namespace zarn::syntax {

// Generics prints its parameter list `<...>` only: a where clause sits at a
// different place in each item, so it is printed on its own (DeriveInput
// puts it where the item had it). QSelf alone prints `<T as` ... `>` without
// the trait's segments, which belong to the path: use print_qpath.
#define ZARN_NODE(TypeName, snake_name) \
  void print(const TypeName& node, TokenStream& out);
#include "syntax/ty_nodes.def"
#include "syntax/expr_nodes.def"
#undef ZARN_NODE

void print(const Punct2& punct, TokenStream& out);
// A path with its optional qualified self type: `<T as Tr>::X`, `<T>::X`, or
// the plain path.
void print_qpath(const std::optional<QSelf>& qself, const Path& path,
                 TokenStream& out);

inline void print(const Token& token, TokenStream& out) { out.push(token); }

// Emits `header`, whatever `body` appends, and closes the group.
template <class F>
void print_group(const Token& header, TokenStream& out, F body) {
  std::size_t at = out.open_group(header);
  body();
  out.close_group(at);
}

template <class T>
void print_opt(const std::optional<T>& node, TokenStream& out) {
  if (node) print(*node, out);
}

inline void print_attrs(const std::vector<Attribute>& attrs, TokenStream& out) {
  for (const Attribute& attr : attrs) print(attr, out);
}

// Every item with its separator, in order.
template <class T, class Sep>
void print(const Punctuated<T, Sep>& list, TokenStream& out) {
  for (std::size_t i = 0; i < list.items.size(); ++i) {
    print(list.items[i], out);
    if (i < list.seps.size()) print(list.seps[i], out);
  }
}

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_PRINT_H_
