#include "heap_warmup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace brisbc {

void WarmHeap(std::size_t bytes) {
  mallopt(M_TOP_PAD, static_cast<int>(bytes / 4));
  // Large buffers (the source, the C text) come from the heap too: memory a
  // freed one leaves is mapped already when the next one takes it.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // Freed memory stays with the heap instead of going back to the system.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes) * 4);
  // One block of the size grows the heap by it; freed, it is the room the compile fills.
  void* room = std::malloc(bytes);
  if (!room) return;
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(room) & ~(page - 1);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(room);
#ifdef MADV_POPULATE_WRITE
  // A kernel without it refuses the advice, and pages come as they are touched.
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#endif
}

}  // namespace brisbc
