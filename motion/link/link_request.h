// What the editor's pages and the link worker share: the items of a request
// and the request block with its two events. Every field of the block is
// guarded by its mutex; the items belong to the block, so a record that
// arrives after the caller gave up never reaches the caller's memory.
#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace motion {

inline constexpr int kLinkItemBytes = 16;

// 16 data bytes and how many of them are valid.
struct LinkItem {
  std::array<std::uint8_t, kLinkItemBytes> data{};
  std::int32_t count = 0;
};

enum class LinkMode { Idle = 0, Post = 1, Read = 2 };

// The first item of every request: argument, module, command, and 0 (the
// offset for command 8).
LinkItem RequestHeader(std::uint8_t argument, std::uint8_t module, std::uint8_t command, std::uint8_t extra = 0);
// An item of `count` zero bytes.
LinkItem ZeroItem(int count);

struct LinkRequestBlock {
  std::mutex mutex;
  std::condition_variable changed;  // any of the fields below changed
  LinkMode mode = LinkMode::Idle;
  int done = 0;
  int countdown = 0;  // 0 while no request stood yet: idle polls never fail
  int result = 0;
  std::vector<LinkItem> items;
  int expected = 0;
  // Records the servo manager sent after a request was taken and before the
  // reply was asked for: the reply's first records, kept for WaitLinkReply.
  std::vector<LinkItem> early;
  bool requestSignalled = false;  // the auto-reset events
  bool replySignalled = false;
  bool released = false;          // the link let go of this block
  bool failureTold = false;       // the worker's failure was shown to the user
  std::atomic<bool> stop{false};

  // One unproductive step: true when it used up the countdown. An exhausted
  // or never-set countdown stays at 0, so idle polls never wrap round.
  bool CountDown() {
    if (countdown <= 0) return false;
    return --countdown == 0;
  }
};

}  // namespace motion
