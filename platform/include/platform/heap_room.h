// Room made in this process's heap ahead of a known need.
#pragma once
#include <cstddef>

namespace plat {

// Grows the heap by about `bytes` and maps those pages at once, then leaves
// them to the allocator: a program that knows it will build at least that
// much in memory spares a page fault for each page it fills (a trap that
// costs microseconds, more on a virtual machine), and holds no page it would
// not have held. Freed room stays with the heap from then on. Does nothing
// where the allocator or the system cannot do this.
void MakeHeapRoom(std::size_t bytes);

}  // namespace plat
