// The compiler's heap, made ready before the compile starts.
#pragma once
#include <cstddef>

namespace brisbc {

// Maps `bytes` of heap in one call before the compile, and grows it later in
// quarter steps, so the compile does not stop at a page fault for each new
// page it touches.
void WarmHeap(std::size_t bytes);

}  // namespace brisbc
