// Growing and releasing a Buffer's storage.
#include "tokens/buffer.h"

#include <new>

#include "tokens/scratch.h"

namespace zarn::tokens {

void* buffer_grow(void* data, std::size_t* cap, std::size_t need,
                  std::size_t elem) {
  // With `*cap` 8, a need of 9 gives 16 and a need of 20 gives 20.
  std::size_t room = *cap < 8 ? 8 : 2 * *cap;
  if (room < need) room = need;
  // Dividing keeps `room * elem` below from wrapping; `elem` must not be zero.
  if (room > static_cast<std::size_t>(-1) / elem) throw std::bad_alloc();
  void* grown = move_memory(data, *cap * elem, room * elem);
  *cap = room;
  return grown;
}

void buffer_free(void* data) { release_memory(data); }

}  // namespace zarn::tokens
