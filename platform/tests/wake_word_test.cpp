// One thread sleeps on a word until another wakes it: no wake is lost.
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "platform/wake_word.h"

namespace {

using namespace std::chrono_literals;

// Runs `work` on a thread of its own; false when it has not ended within the
// limit (the thread, still asleep, is left to the process's end).
template <typename Work>
bool EndsInTime(Work work) {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> done = ended->get_future();
  std::thread([ended, work]() mutable {
    work();
    ended->set_value();
  }).detach();
  return done.wait_for(60s) == std::future_status::ready;
}

TEST(WakeWord, AWakeSentAfterTheWordWasReadEndsTheSleep) {
  auto word = std::make_shared<plat::WakeWord>();
  EXPECT_TRUE(EndsInTime([word] {
    const std::uint32_t seen = word->Read();
    word->Wake();
    word->Sleep(seen);
  }));
  EXPECT_TRUE(EndsInTime([word] {
    const std::uint32_t seen = word->Read();
    word->Wake();
    word->SleepFor(seen, std::chrono::microseconds(60'000'000));
  }));
}

TEST(WakeWord, ASleepWithATimerEndsAtItWithoutAWake) {
  plat::PreciseTimers();
  plat::WakeWord word;
  const auto start = std::chrono::steady_clock::now();
  word.SleepFor(word.Read(), std::chrono::microseconds(2000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2ms);
}

// Two threads hand a turn back and forth, each sleeping until it is woken:
// a lost wake leaves both asleep.
TEST(WakeWord, TurnsHandedBackAndForthAreNeverLost) {
  struct Turns {
    plat::WakeWord words[2];
    std::atomic<int> turn{0};
  };
  constexpr int kTurns = 20000;
  auto turns = std::make_shared<Turns>();
  // Takes the turns of one side: 0 the even ones, 1 the odd ones.
  auto side = [turns](int mine) {
    for (int i = mine; i < kTurns; i += 2) {
      for (;;) {
        const std::uint32_t seen = turns->words[mine].Read();
        if (turns->turn.load() == i) break;
        turns->words[mine].Sleep(seen);
      }
      turns->turn.store(i + 1);
      turns->words[1 - mine].Wake();
    }
  };
  EXPECT_TRUE(EndsInTime([side] {
    std::thread other(side, 1);
    side(0);
    other.join();
  }));
  EXPECT_EQ(turns->turn.load(), kTurns);
}

}  // namespace
