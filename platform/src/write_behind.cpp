#include "platform/write_behind.h"

#include <system_error>
#include <utility>

namespace plat {

WriteBehind::WriteBehind(std::string path) : path_(std::move(path)) {
  try {
    writer_ = std::thread([this] { WriteRuns(); });
  } catch (const std::system_error&) {
    // No thread to be had (a limit on processes): each run is written as it is handed over.
    file_ = std::make_unique<AtomicFile>(path_);
    if (!file_->Ok()) Fail();
  }
}

void WriteBehind::Fail() {
  why_ = WriteFailureReason();
  failed_ = true;
  file_.reset();
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard lock(mutex_);
    abandon_ = true;
  }
  wake_.Wake();
  if (writer_.joinable()) writer_.join();
}

void WriteBehind::Hand(std::shared_ptr<const void> owner, std::vector<std::span<const std::uint8_t>> pieces) {
  if (!writer_.joinable()) {
    if (last_) lateRun_ = true;
    else if (file_ && !file_->Write(pieces)) Fail();
    return;
  }
  std::deque<Run> written;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // Once a write failed, nothing more is kept for the file; a run after
    // the last cannot be in it, and the file is not given.
    if (failed_) return;
    if (last_) {
      lateRun_ = true;
      return;
    }
    runs_.push_back({std::move(owner), std::move(pieces)});
    wake = sleep_ == Sleep::kUntilHanded || (sleep_ == Sleep::kTimed && runs_.size() >= kWakeAtRuns);
    if (wake) sleep_ = Sleep::kAwake;
    written.swap(written_);
  }
  if (wake) wake_.Wake();
}

void WriteBehind::SleepUntilRuns(std::unique_lock<std::mutex>& lock) {
  using Clock = std::chrono::steady_clock;
  const auto slept = Clock::now();
  const auto timer = slept + pace_.Length();
  bool timed = true;
  for (;;) {
    if (abandon_ || last_ || runs_.size() >= (timed ? kWakeAtRuns : 1)) break;
    const auto now = Clock::now();
    if (timed && now >= timer) {
      if (!runs_.empty()) break;
      // Nothing came in the time: the next run wakes the thread.
      timed = false;
      pace_.Lengthen();
      continue;
    }
    sleep_ = timed ? Sleep::kTimed : Sleep::kUntilHanded;
    const std::uint32_t seen = wake_.Read();
    lock.unlock();
    if (timed)
      wake_.SleepFor(seen, std::chrono::ceil<std::chrono::microseconds>(timer - now));
    else
      wake_.Sleep(seen);
    lock.lock();
    sleep_ = Sleep::kAwake;
  }
  // The pace the runs came at over this sleep sets the next one.
  if (timed && !runs_.empty()) pace_.Learn(Clock::now() - slept, runs_.size());
}

void WriteBehind::WriteRuns() {
  try {
    WriteHandedRuns();
  } catch (...) {
    // No memory, above all: the caller meets it at Finish.
    std::lock_guard lock(mutex_);
    stop_ = std::current_exception();
    failed_ = true;
  }
}

void WriteBehind::WriteHandedRuns() {
  PreciseTimers();
  auto file = std::make_unique<AtomicFile>(path_);
  bool ok = file->Ok();
  std::unique_lock lock(mutex_);
  for (;;) {
    if (runs_.empty()) SleepUntilRuns(lock);
    if (abandon_ || !ok || runs_.empty()) break;
    // One run at a time, each given back as soon as it is written: a writer
    // slowed by the disk holds no more than the runs still waiting.
    Run run = std::move(runs_.front());
    runs_.pop_front();
    lock.unlock();
    ok = file->Write(run.pieces);
    lock.lock();
    written_.push_back(std::move(run));
  }
  // The failure is told as this thread noted it.
  if (!ok) why_ = WriteFailureReason();
  failed_ = !ok;
  for (Run& run : runs_) written_.push_back(std::move(run));
  runs_.clear();
  if (ok && !abandon_) file_ = std::move(file);
}

void WriteBehind::HandedAll() {
  {
    std::lock_guard lock(mutex_);
    if (last_) return;
    last_ = true;
  }
  wake_.Wake();
}

std::unique_ptr<AtomicFile> WriteBehind::Finish(std::string& why) {
  HandedAll();
  if (writer_.joinable()) writer_.join();
  written_.clear();
  runs_.clear();
  if (stop_) std::rethrow_exception(stop_);
  why = why_;
  if (lateRun_) return nullptr;
  return std::move(file_);
}

}  // namespace plat
