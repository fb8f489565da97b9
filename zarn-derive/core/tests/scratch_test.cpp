// The call's scratch block: memory comes from it in turn, aligned, until it
// is full or stops taking, and from the heap after; growing moves contents
// across that boundary; each thread sees only its own block.
#include "tokens/scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "tokens/buffer.h"

namespace zarn::tokens {
namespace {

bool inside(const void* p, const char* block, std::size_t size) {
  return static_cast<const char*>(p) >= block &&
         static_cast<const char*>(p) < block + size;
}

TEST(Scratch, TakesInTurnThenFromTheHeap) {
  alignas(16) char block[256];
  Scratch scratch(block, sizeof block);
  void* a = take_memory(3);
  void* b = take_memory(40);
  EXPECT_EQ(a, block);
  EXPECT_EQ(b, block + 16);  // Each piece starts aligned.
  void* big = take_memory(512);
  EXPECT_FALSE(inside(big, block, sizeof block));
  // A buffer that outgrows the block keeps its elements on the heap.
  Buffer<std::uint64_t> values;
  for (std::uint64_t i = 0; i < 1000; ++i) values.push_back(i);
  EXPECT_FALSE(inside(values.data(), block, sizeof block));
  for (std::uint64_t i = 0; i < 1000; ++i) ASSERT_EQ(values[i], i);
  // Heap memory is freed, block memory is left alone.
  release_memory(big);
  release_memory(a);
  release_memory(b);
}

TEST(Scratch, StopsTakingAndComesBackAfterNesting) {
  alignas(16) char outer_block[128];
  void* from_outer = nullptr;
  {
    Scratch outer(outer_block, sizeof outer_block);
    from_outer = take_memory(16);
    std::memcpy(from_outer, "0123456789abcdef", 16);
    {
      alignas(16) char inner_block[64];
      Scratch inner(inner_block, sizeof inner_block);
      EXPECT_TRUE(inside(take_memory(8), inner_block, sizeof inner_block));
      // Memory of the outer block is still recognised and left alone.
      release_memory(from_outer);
      // Moving it copies its contents out of the block.
      void* moved = move_memory(from_outer, 16, 200);
      EXPECT_FALSE(inside(moved, outer_block, sizeof outer_block));
      EXPECT_EQ(std::memcmp(moved, "0123456789abcdef", 16), 0);
      release_memory(moved);
    }
    EXPECT_TRUE(inside(take_memory(8), outer_block, sizeof outer_block));
    outer.stop_taking();
    void* after = take_memory(8);
    EXPECT_FALSE(inside(after, outer_block, sizeof outer_block));
    release_memory(after);
    release_memory(from_outer);
  }
  // Without a block, memory is the heap's.
  void* p = take_memory(8);
  EXPECT_FALSE(inside(p, outer_block, sizeof outer_block));
  release_memory(p);
}

TEST(Scratch, OtherThreadsUseTheHeap) {
  alignas(16) char block[256];
  Scratch scratch(block, sizeof block);
  void* there = nullptr;
  std::thread other([&] { there = take_memory(8); });
  other.join();
  EXPECT_FALSE(inside(there, block, sizeof block));
  release_memory(there);
}

}  // namespace
}  // namespace zarn::tokens
