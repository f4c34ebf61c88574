// A file written on a thread of its own: the runs of bytes handed over are
// written in order to the file's sibling (see AtomicFile) while the caller
// goes on; the caller completes the file once every run is written. Where no
// thread can be started, each run is written as it is handed over.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/binio.h"
#include "platform/wake_word.h"

namespace plat {

class WriteBehind {
 public:
  // The sibling of the file at `path` is created on the thread.
  explicit WriteBehind(std::string path);
  // A file not finished goes, and the old one stays.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // A run: pieces written one after another, their bytes held by `owner`
  // until then.
  void Hand(std::shared_ptr<const void> owner, std::vector<std::span<const std::uint8_t>> pieces);
  // No run comes after those handed over: the thread writes them now, while
  // the caller goes on, and Finish waits only for what is still unwritten.
  // A run handed after this is not written, and Finish then gives no file.
  void HandedAll();
  // Waits until every run handed over is written, and gives the file for
  // the caller to complete (WriteAt, Commit); null when it could not be
  // created, a write failed (`why` then giving the reason as
  // WriteFailureReason does) or a run came after HandedAll. What stopped
  // the thread itself (no memory) is thrown here, on the caller's thread.
  std::unique_ptr<AtomicFile> Finish(std::string& why);

 private:
  struct Run {
    std::shared_ptr<const void> owner;
    std::vector<std::span<const std::uint8_t>> pieces;
  };
  // How the writing thread sleeps, and so what wakes it.
  enum class Sleep { kAwake, kTimed, kUntilHanded };
  // The writing thread sleeps on a timer of its own, set to when about
  // kTargetRuns will have come at the pace they came so far: a wake sent
  // from the caller costs it tens of microseconds on a virtual machine, one
  // from the thread's own timer costs the caller nothing. The caller wakes it
  // only when kWakeAtRuns are waiting (the bytes held stay few), or when the
  // timer found none (then at the next run).
  static constexpr std::size_t kTargetRuns = 2;
  static constexpr std::size_t kWakeAtRuns = 5;
  static constexpr std::chrono::microseconds kFirstPace{500};
  static constexpr std::chrono::microseconds kLeastPace{50};
  static constexpr std::chrono::microseconds kMostPace{10000};

  void WriteRuns();  // the writing thread
  void WriteHandedRuns();  // its work, which may throw
  // Sleeps until there are runs to write or the file is finished or
  // abandoned; with the lock held.
  void SleepUntilRuns(std::unique_lock<std::mutex>& lock);
  void Fail();  // notes the failure just told by the writer, and drops the file

  const std::string path_;
  std::mutex mutex_;
  WakeWord wake_;  // the writing thread sleeps on it
  Sleep sleep_ = Sleep::kAwake;
  SleepPace pace_{kFirstPace, kLeastPace, kMostPace, kTargetRuns};  // the writing thread's timer, kept by it alone
  std::deque<Run> runs_;  // handed over and not yet written
  // Written, their bytes freed by the caller's thread, which made them: a
  // thread freeing another's memory takes the allocator's lock from under it.
  std::deque<Run> written_;
  bool last_ = false;     // no run comes after those handed over
  bool lateRun_ = false;  // one came all the same: the file is not whole
  bool abandon_ = false;  // the file is not wanted: the thread stops at once
  bool failed_ = false;   // the file could not be created or written
  std::unique_ptr<AtomicFile> file_;  // once the thread has written every run; from the start without a thread
  std::string why_;
  std::exception_ptr stop_;  // what ended the writing thread, for Finish to throw
  std::thread writer_;  // not joinable where no thread could be started
};

}  // namespace plat
