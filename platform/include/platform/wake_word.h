// A word one thread sleeps on until another wakes it: the cheapest hand-off
// between two threads, where the one that goes on seldom has to wake the
// other. The sleeper reads the word, checks its condition, and sleeps only
// while the word still holds what it read, so a wake sent after the read is
// never lost.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

namespace plat {

class WakeWord {
 public:
  std::uint32_t Read() const { return word_.load(std::memory_order_seq_cst); }
  // Sleeps while the word holds `seen`: until Wake, or a spurious return.
  void Sleep(std::uint32_t seen);
  // The same, at most `most` long.
  void SleepFor(std::uint32_t seen, std::chrono::microseconds most);
  // Changes the word and wakes the thread sleeping on it, if any.
  void Wake();

 private:
  std::atomic<std::uint32_t> word_{0};
};

// Timers of this thread fire when they are set, rather than up to the
// system's usual slack (50 microseconds on Linux) later.
void PreciseTimers();

}  // namespace plat
