#include "platform/heap_room.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace plat {

void MakeHeapRoom(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  // Pieces below the size the allocator maps on their own, so that they come
  // from the heap, which grows by moving the program break.
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  if (bytes < kPiece) return;
  // The room freed below, and freed later, is kept rather than given back.
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * bytes, INT_MAX)));
  const auto breakNow = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
  const std::uintptr_t from = breakNow();
  std::vector<void*> pieces;
  pieces.reserve(bytes / kPiece);
  for (std::size_t made = 0; made < bytes; made += kPiece) {
    void* piece = std::malloc(kPiece);
    if (!piece) break;
    pieces.push_back(piece);
  }
  const std::uintptr_t to = breakNow();
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (from + page - 1) & ~(page - 1);
  // A system without the call, or a heap that did not grow here, keeps the usual faults.
  if (from != static_cast<std::uintptr_t>(-1) && to > first)
    ::madvise(reinterpret_cast<void*>(first), to - first, MADV_POPULATE_WRITE);
  // Freed, the pieces stay in the heap for the allocator to hand out again.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(*it);
#else
  (void)bytes;
#endif
}

}  // namespace plat
