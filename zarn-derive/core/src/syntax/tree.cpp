// The tree's storage: one node array (from the call's scratch block when
// there is room, else from the heap), reserved once per parse and
// doubled in the rare case that the reservation was too small. Running out
// of memory throws std::bad_alloc, as a vector would; the C entry catches it.
#include "syntax/tree.h"

#include <cstring>
#include <new>

#include "tokens/scratch.h"

namespace zarn::syntax {

namespace {
constexpr const char* kKindNames[] = {
#define ZARN_KIND(Name) #Name,
#include "syntax/node_kind.def"
#undef ZARN_KIND
};
}  // namespace

const char* kind_name(Kind kind) {
  return kKindNames[static_cast<std::uint8_t>(kind)];
}

Tree::Tree(Tree&& other) noexcept
    : tokens_(other.tokens_),
      nodes_(other.nodes_),
      count_(other.count_),
      cap_(other.cap_) {
  other.nodes_ = nullptr;
  other.count_ = other.cap_ = 0;
}

Tree& Tree::operator=(Tree&& other) noexcept {
  if (this != &other) {
    tokens::release_memory(nodes_);
    tokens_ = other.tokens_;
    nodes_ = other.nodes_;
    count_ = other.count_;
    cap_ = other.cap_;
    other.nodes_ = nullptr;
    other.count_ = other.cap_ = 0;
  }
  return *this;
}

Tree::~Tree() { tokens::release_memory(nodes_); }

void Tree::reset(const Token* tokens, std::uint32_t reserve) {
  tokens_ = tokens;
  count_ = 0;
  if (reserve < 4) reserve = 4;
  if (cap_ >= reserve) return;  // A tree parsed again keeps its room.
  tokens::release_memory(nodes_);
  nodes_ = nullptr;
  cap_ = 0;
  nodes_ = static_cast<Node*>(tokens::take_memory(sizeof(Node) * reserve));
  cap_ = reserve;
}

void Tree::grow() {
  // Node ids are 32 bits, and kNone is one of them.
  if (cap_ >= 0x7fffffffu) throw std::bad_alloc();
  std::uint32_t cap = cap_ ? cap_ * 2 : 16;
  nodes_ = static_cast<Node*>(
      tokens::move_memory(nodes_, sizeof(Node) * cap_, sizeof(Node) * cap));
  cap_ = cap;
}

NodeId Tree::grow_and_open(Kind kind, TokenIndex first) {
  grow();
  return open(kind, first);
}

NodeId Tree::insert_parent(NodeId at, Kind kind) {
  if (count_ == cap_) grow();
  // The moved nodes keep their relative sizes, so their subtrees stay whole;
  // every node above `at` is still open and gets its size when closed.
  std::memmove(nodes_ + value_of(at) + 1, nodes_ + value_of(at),
               sizeof(Node) * (count_ - value_of(at)));
  ++count_;
  const TokenIndex first = nodes_[value_of(at) + 1].first;
  nodes_[value_of(at)] = Node{kind, 0, 0, 0, first, first};
  return at;
}

}  // namespace zarn::syntax
