// The syntax tree as flat data: one preorder vector of 16-byte nodes, each
// knowing its kind, a few flag bits, how many descendants follow it and the
// range of input tokens it covers. Nodes never copy tokens: the tree borrows
// the token stream it was parsed from. Printing a node is copying its token
// range; a read-only walk is a loop over an index range.
#ifndef ZARN_SYNTAX_TREE_H_
#define ZARN_SYNTAX_TREE_H_

#include <cstdint>
#include <type_traits>

#include "base/compiler.h"
#include "tokens/token.h"

namespace zarn::syntax {

using tokens::Delimiter;
using tokens::Span;
using tokens::Token;
using tokens::TokenStream;

enum class Kind : std::uint8_t {
#define ZARN_KIND(Name) Name,
#include "syntax/node_kind.def"
#undef ZARN_KIND
};

// The kind's name as written in node_kind.def, for dumps and messages.
const char* kind_name(Kind kind);

// TypeArray .. TypeTuple.
inline bool is_type(Kind k) {
  return k >= Kind::TypeArray && k <= Kind::TypeTuple;
}
// TraitBound, Lifetime or PreciseCapture in a bound list.
inline bool is_bound(Kind k) {
  return k == Kind::TraitBound || k == Kind::Lifetime ||
         k == Kind::PreciseCapture;
}
// LifetimeParam, TypeParam or ConstParam.
inline bool is_generic_param(Kind k) {
  return k == Kind::LifetimeParam || k == Kind::TypeParam ||
         k == Kind::ConstParam;
}

// Flag bits; their meaning depends on the kind (see node_kind.def).
namespace Flag {
inline constexpr std::uint8_t kEnum = 1;             // DeriveInput
inline constexpr std::uint8_t kUnion = 2;            // DeriveInput
inline constexpr std::uint8_t kNamed = 1;            // Field
inline constexpr std::uint8_t kHasDiscriminant = 1;  // Variant
inline constexpr std::uint8_t kInner = 1;            // Attribute
inline constexpr std::uint8_t kGrouped = 2;   // Attribute, Visibility, Lifetime
inline constexpr std::uint8_t kHasColon = 1;  // LifetimeParam, TypeParam
inline constexpr std::uint8_t kHasDefault = 2;    // TypeParam, ConstParam
inline constexpr std::uint8_t kParen = 1;         // TraitBound
inline constexpr std::uint8_t kLeadingColon = 1;  // Path
inline constexpr std::uint8_t kTurbofish = 1;     // AngleArgs
inline constexpr std::uint8_t kQSelf = 1;         // TypePath
inline constexpr std::uint8_t kBare = 1;          // TypeTraitObject
}  // namespace Flag

// A node's index in its tree, and a token's index in the tree's tokens: two
// distinct types over the same 32 bits, so that the one is never passed
// where the other belongs. Neither converts from or to a plain integer:
// `NodeId{i}` makes one and value_of() reads it. Each compares only with its
// own kind; adding a count steps on that many places, and the difference of
// two is a count. They are scoped enums rather than one-field structs so
// that, at the -Og the derive ships with, they stay in registers and small
// helpers over them stay inlined, exactly like the integers they replace.
enum class NodeId : std::uint32_t {};
enum class TokenIndex : std::uint32_t {};

template <typename T>
inline constexpr bool kIsIndex =
    std::is_same_v<T, NodeId> || std::is_same_v<T, TokenIndex>;

template <typename T>
requires kIsIndex<T>
constexpr std::uint32_t value_of(T i) { return static_cast<std::uint32_t>(i); }
template <typename T>
requires kIsIndex<T>
constexpr T operator+(T i, std::uint32_t k) { return T{value_of(i) + k}; }
template <typename T>
requires kIsIndex<T>
constexpr T operator-(T i, std::uint32_t k) { return T{value_of(i) - k}; }
template <typename T>
requires kIsIndex<T>
constexpr std::uint32_t operator-(T a, T b) {
  return value_of(a) - value_of(b);
}
template <typename T>
requires kIsIndex<T>
constexpr T& operator+=(T& i, std::uint32_t k) { return i = i + k; }
template <typename T>
requires kIsIndex<T>
constexpr T& operator++(T& i) { return i = i + 1; }
template <typename T>
requires kIsIndex<T>
constexpr T operator++(T& i, int) {
  const T old = i;
  i = i + 1;
  return old;
}
static_assert(!std::is_convertible_v<NodeId, TokenIndex> &&
              !std::is_convertible_v<TokenIndex, NodeId>);
static_assert(!std::is_convertible_v<std::uint32_t, NodeId> &&
              !std::is_convertible_v<NodeId, std::uint32_t>);
// kNone marks an absent optional child, kNoToken an absent token.
inline constexpr NodeId kNone{0xffffffffu};
inline constexpr TokenIndex kNoToken{0xffffffffu};
// The root of what was parsed: a tree's first node.
inline constexpr NodeId kRoot{0};

struct Node {
  Kind kind;
  std::uint8_t flags;
  std::uint16_t aux;   // Per kind: Expr and Pat keep their form here.
  std::uint32_t size;  // Descendants; the next sibling is at index + 1 + size.
  TokenIndex first;    // Token range [first, last) of the tree's tokens.
  TokenIndex last;
};
static_assert(sizeof(Node) == 16);

// One parse of one token stream. The stream must outlive the tree and stay
// unchanged. Node 0 is the root of what was parsed.
class Tree {
 public:
  Tree() = default;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  Tree(Tree&& other) noexcept;
  Tree& operator=(Tree&& other) noexcept;
  ~Tree();

  std::uint32_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const Node& at(NodeId n) const { return nodes_[value_of(n)]; }
  Kind kind(NodeId n) const { return nodes_[value_of(n)].kind; }
  bool has(NodeId n, std::uint8_t flag) const {
    return (nodes_[value_of(n)].flags & flag) != 0;
  }
  // One past the node's last descendant: its next sibling, if it has one.
  NodeId end(NodeId n) const {
    return NodeId{value_of(n) + 1 + nodes_[value_of(n)].size};
  }
  // One past the last node: the end of the whole tree.
  NodeId end() const { return NodeId{count_}; }
  // The first child, or end(n) when there is none.
  NodeId first_child(NodeId n) const { return NodeId{value_of(n) + 1}; }

  const Token* tokens() const { return tokens_; }
  const Token& token(TokenIndex i) const { return tokens_[value_of(i)]; }
  const Token* token_begin(NodeId n) const {
    return tokens_ + value_of(nodes_[value_of(n)].first);
  }
  const Token* token_end(NodeId n) const {
    return tokens_ + value_of(nodes_[value_of(n)].last);
  }
  // The index of a token of this tree's stream.
  TokenIndex index_of(const Token* t) const {
    return TokenIndex{static_cast<std::uint32_t>(t - tokens_)};
  }
  // Appends the node's tokens, exactly as parsed (spans included).
  void print(NodeId n, TokenStream& out) const {
    out.append(token_begin(n), token_end(n));
  }

  // --- Building (the parser's side)
  // ------------------------------------------- Starts a tree over `tokens`,
  // with room for `reserve` nodes.
  void reset(const Token* tokens, std::uint32_t reserve);
  // Appends a node starting at token `first`; its size and end are set by
  // close(). Returns its index.
  ZARN_ALWAYS_INLINE NodeId open(Kind kind, TokenIndex first) {
    if (count_ == cap_) return grow_and_open(kind, first);
    Node& node = nodes_[count_];
    node.kind = kind;
    node.flags = 0;
    node.aux = 0;
    node.size = 0;
    node.first = node.last = first;
    return NodeId{count_++};
  }
  // Ends node `n`: its descendants are the nodes appended since open(), its
  // last token is `last` (exclusive).
  ZARN_ALWAYS_INLINE void close(NodeId n, TokenIndex last) {
    nodes_[value_of(n)].size = count_ - value_of(n) - 1;
    nodes_[value_of(n)].last = last;
  }
  void set_flag(NodeId n, std::uint8_t flag) {
    nodes_[value_of(n)].flags |= flag;
  }
  void set_kind(NodeId n, Kind kind) { nodes_[value_of(n)].kind = kind; }
  void set_aux(NodeId n, std::uint16_t aux) { nodes_[value_of(n)].aux = aux; }
  // Gives a closed node another token range (a node that turns out to stand
  // for more than it was parsed as: a parenthesised path that is a bound).
  void set_range(NodeId n, TokenIndex first, TokenIndex last) {
    nodes_[value_of(n)].first = first;
    nodes_[value_of(n)].last = last;
  }
  // Makes room for a new node at `at` (for wrapping what was parsed from
  // there on into a new parent): every node from `at` moves one place on,
  // and the new node starts at the old node's first token and covers it
  // and everything after it once closed.
  NodeId insert_parent(NodeId at, Kind kind);
  // Drops every node from `n` on (a failed attempt).
  void truncate(NodeId n) { count_ = value_of(n); }

 private:
  void grow();
  // open() when the node array is full.
  NodeId grow_and_open(Kind kind, TokenIndex first);

  const Token* tokens_ = nullptr;
  Node* nodes_ = nullptr;  // Owned: malloc'd, count_ used of cap_.
  std::uint32_t count_ = 0;
  std::uint32_t cap_ = 0;
};

}  // namespace zarn::syntax

#endif  // ZARN_SYNTAX_TREE_H_
