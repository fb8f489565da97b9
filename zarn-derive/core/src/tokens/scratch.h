// Memory for one call of the core: a block the caller provides (on its
// stack), from which the storage of every buffer, syntax tree and arena made
// during the call is taken in turn, instead of one heap allocation each.
// What does not fit comes from the heap, as it does when no block is set up.
#ifndef ZARN_TOKENS_SCRATCH_H_
#define ZARN_TOKENS_SCRATCH_H_

#include <cstddef>

namespace zarn::tokens {

// Set up for the calling thread while it lives (the one before it comes
// back after). Memory taken from it is gone with it: nothing that outlives
// it may hold such memory, so what must (the call's answer) is made after
// stop_taking(). Releasing memory of the block does nothing.
class Scratch {
 public:
  Scratch(char* block, std::size_t size);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // From here on, memory comes from the heap; the block's stays valid.
  void stop_taking() { next_ = end_; }

 private:
  friend void* take_memory(std::size_t bytes);
  friend void* move_memory(void* data, std::size_t old_bytes,
                           std::size_t bytes);
  friend void release_memory(void* data);

  // Whether `data` lies in a block set up on this thread.
  static bool in_scratch(const void* data);
  bool holds(const void* p) const {
    return static_cast<const char*>(p) >= begin_ &&
           static_cast<const char*>(p) < end_;
  }

  char* begin_;
  char* next_;
  char* end_;
  Scratch* previous_;
};

// `bytes` of memory, from the thread's scratch block while one is set up
// and has room, else from the heap. Throws std::bad_alloc when there is none.
void* take_memory(std::size_t bytes);

// Memory of `bytes` holding the first `old_bytes` of `data` (memory from
// take_memory, or null), which is released: realloc, scratch blocks
// included. Throws std::bad_alloc, leaving `data` as it was.
void* move_memory(void* data, std::size_t old_bytes, std::size_t bytes);

// Gives back memory from take_memory or move_memory (or null).
void release_memory(void* data);

}  // namespace zarn::tokens

#endif  // ZARN_TOKENS_SCRATCH_H_
