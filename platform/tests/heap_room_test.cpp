// Room made in the heap ahead of a need is filled without a page fault per page.
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/heap_room.h"

namespace {

long MinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Whether this system maps pages on request (Linux 5.14 and later).
bool SystemMapsOnRequest() {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* probe = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  const bool maps = ::madvise(probe, page, MADV_POPULATE_WRITE) == 0;
  ::munmap(probe, page);
  return maps;
}

TEST(HeapRoom, TheRoomIsFilledWithoutAFaultPerPage) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "the heap is the C library's own only";
#endif
  if (!SystemMapsOnRequest()) GTEST_SKIP() << "the system cannot map pages on request";
  constexpr std::size_t kRoom = std::size_t{16} << 20;
  constexpr std::size_t kFilled = std::size_t{8} << 20;
  constexpr std::size_t kPiece = std::size_t{32} << 10;
  const long page = ::sysconf(_SC_PAGESIZE);
  plat::MakeHeapRoom(kRoom);

  // A program's many small tables, filled as they come.
  std::vector<char*> pieces;
  pieces.reserve(kFilled / kPiece);
  const long before = MinorFaults();
  for (std::size_t filled = 0; filled < kFilled; filled += kPiece) {
    pieces.push_back(static_cast<char*>(std::malloc(kPiece)));
    ASSERT_NE(nullptr, pieces.back());
    std::memset(pieces.back(), 'x', kPiece);
  }
  const long faults = MinorFaults() - before;
  for (char* piece : pieces) std::free(piece);
  // Without the room each of the 2,048 pages would fault once.
  EXPECT_LT(faults, static_cast<long>(kFilled / page / 8));
}

TEST(HeapRoom, LittleOrNoRoomChangesNothing) {
  plat::MakeHeapRoom(0);
  plat::MakeHeapRoom(100);
  void* piece = std::malloc(1000);
  ASSERT_NE(nullptr, piece);
  std::free(piece);
}

}  // namespace
