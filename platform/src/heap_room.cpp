#include "platform/heap_room.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace plat {

void MakeHeapRoom(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_POPULATE_WRITE)
  // Requests below the size the allocator maps on their own come from the
  // heap, which grows by moving the program break.
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  constexpr int kUsualTopPad = 128 << 10;  // the allocator's own default
  if (bytes < kPiece) return;
  // The room freed below, and freed later, is kept rather than given back.
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * bytes, INT_MAX)));
  // The heap grows by the whole room in one move of the break: only the
  // pieces' headers are written before the pages are mapped together.
  ::mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, INT_MAX)));
  const auto breakNow = [] { return reinterpret_cast<std::uintptr_t>(::sbrk(0)); };
  const std::uintptr_t from = breakNow();
  // The heap's free top may serve the first requests without growing; a few
  // more reach past it.
  constexpr int kMostPieces = 8;
  void* pieces[kMostPieces] = {};
  int taken = 0;
  std::uintptr_t to = from;
  while (taken < kMostPieces && to == from) {
    pieces[taken] = std::malloc(kPiece);
    if (!pieces[taken]) break;
    ++taken;
    to = breakNow();
  }
  ::mallopt(M_TOP_PAD, kUsualTopPad);
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (from + page - 1) & ~(page - 1);
  // A system without the call, or a heap that did not grow here, keeps the usual faults.
  if (from != static_cast<std::uintptr_t>(-1) && to > first)
    ::madvise(reinterpret_cast<void*>(first), to - first, MADV_POPULATE_WRITE);
  // Freed, the pieces go back to the heap's top, which keeps the room.
  while (taken > 0) std::free(pieces[--taken]);
#else
  (void)bytes;
#endif
}

}  // namespace plat
