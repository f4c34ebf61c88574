/*
 * Sleeps a thread on a 32-bit word until another thread bumps it, through private futex waits and
 * wakes, with or without a timeout.
 */
#include "platform/wake_word.h"

#include <linux/futex.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace plat {
namespace {

void Futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* timeout) {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op, value, timeout, nullptr, 0);
}

}  // namespace

void WakeWord::Sleep(std::uint32_t seen) { Futex(word_, FUTEX_WAIT_PRIVATE, seen, nullptr); }

void WakeWord::SleepFor(std::uint32_t seen, std::chrono::microseconds most) {
  if (most.count() <= 0) return;
  // For example, 2,500,000 µs becomes 2 s and 500,000,000 ns.
  const timespec timeout{static_cast<time_t>(most.count() / 1000000), static_cast<long>(most.count() % 1000000) * 1000};
  Futex(word_, FUTEX_WAIT_PRIVATE, seen, &timeout);
}

void WakeWord::Wake() {
  // Bumping the word first makes a sleep that read the old value return at once, so a wake between
  // that read and the sleep is not lost.
  word_.fetch_add(1, std::memory_order_seq_cst);
  Futex(word_, FUTEX_WAKE_PRIVATE, 1, nullptr);
}

void PreciseTimers() { ::prctl(PR_SET_TIMERSLACK, 1UL); }

}  // namespace plat
