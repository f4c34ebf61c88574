// A word one thread sleeps on until another wakes it: the cheapest hand-off
// between two threads, where the one that goes on seldom has to wake the
// other. The sleeper reads the word, checks its condition, and sleeps only
// while the word still holds what it read, so a wake sent after the read is
// never lost.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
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

// The length of a sleep on the sleeper's own timer, learnt from the pace of
// the work it waits for: each sleep is set to end when about `target` pieces
// of that work are done.
class SleepPace {
 public:
  SleepPace(std::chrono::microseconds first, std::chrono::microseconds least, std::chrono::microseconds most,
            std::size_t target)
      : length_(first), least_(least), most_(most), target_(static_cast<long>(target)) {}
  std::chrono::microseconds Length() const { return length_; }
  // `done` pieces (at least one) came over a sleep of `slept`: the next sleep follows that pace.
  void Learn(std::chrono::steady_clock::duration slept, std::size_t done) {
    const auto perPiece = std::chrono::duration_cast<std::chrono::microseconds>(slept) / static_cast<long>(done);
    length_ = std::clamp((length_ + perPiece * target_) / 2, least_, most_);
  }
  // A sleep that found nothing done: the next is twice as long.
  void Lengthen() { length_ = std::min(length_ * 2, most_); }

 private:
  std::chrono::microseconds length_;
  const std::chrono::microseconds least_, most_;
  const long target_;
};

// Timers of this thread fire when they are set, rather than up to the
// system's usual slack (50 microseconds on Linux) later.
void PreciseTimers();

}  // namespace plat
