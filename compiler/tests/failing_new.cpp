// Preloaded into a program under test: its operator new fails from the call
// that BRIS_FAIL_NEW_FROM numbers on (counting from 1, over all threads), as
// on a machine whose memory ran out there; the program's new handler is called
// as the language says. Without the setting nothing fails, and the number of
// calls is written at the end to the file BRIS_COUNT_NEW_TO names.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<unsigned long> gCalls{0};

unsigned long FailFrom() {
  static const unsigned long from = [] {
    const char* text = std::getenv("BRIS_FAIL_NEW_FROM");
    return text ? std::strtoul(text, nullptr, 10) : 0UL;
  }();
  return from;
}

struct CountAtEnd {
  ~CountAtEnd() {
    const char* path = std::getenv("BRIS_COUNT_NEW_TO");
    if (!path) return;
    if (std::FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "%lu\n", gCalls.load());
      std::fclose(file);
    }
  }
} gCountAtEnd;

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    const unsigned long call = ++gCalls;
    if (FailFrom() == 0 || call < FailFrom())
      if (void* p = std::malloc(size ? size : 1)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
