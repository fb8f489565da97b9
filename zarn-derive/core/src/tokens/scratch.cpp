// The call's scratch block and the heap behind it.
#include "tokens/scratch.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace zarn::tokens {

namespace {
// The innermost scratch block set up on this thread, or null.
thread_local Scratch* t_current = nullptr;

constexpr std::size_t kAlign = 16;
}  // namespace

bool Scratch::in_scratch(const void* data) {
  for (const Scratch* s = t_current; s != nullptr; s = s->previous_) {
    if (s->holds(data)) return true;
  }
  return false;
}

Scratch::Scratch(char* block, std::size_t size)
    : begin_(block), next_(block), end_(block + size), previous_(t_current) {
  t_current = this;
}

Scratch::~Scratch() { t_current = previous_; }

void* take_memory(std::size_t bytes) {
  if (Scratch* s = t_current) {
    // Rounded up to the alignment, so that the next block is aligned too;
    // the block itself starts aligned.
    const std::size_t rounded = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (rounded >= bytes &&
        rounded <= static_cast<std::size_t>(s->end_ - s->next_)) {
      void* p = s->next_;
      s->next_ += rounded;
      return p;
    }
  }
  void* p = std::malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* move_memory(void* data, std::size_t old_bytes, std::size_t bytes) {
  if (data == nullptr) return take_memory(bytes);
  if (!Scratch::in_scratch(data)) {
    // Heap memory stays on the heap, where realloc may grow it in place.
    void* p = std::realloc(data, bytes);
    if (p == nullptr) throw std::bad_alloc();
    return p;
  }
  void* p = take_memory(bytes);
  std::memcpy(p, data, old_bytes < bytes ? old_bytes : bytes);
  return p;
}

void release_memory(void* data) {
  if (data != nullptr && !Scratch::in_scratch(data)) std::free(data);
}

}  // namespace zarn::tokens
