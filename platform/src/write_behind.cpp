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
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void WriteBehind::Hand(std::shared_ptr<const void> owner, std::vector<std::span<const std::uint8_t>> pieces) {
  if (!writer_.joinable()) {
    if (file_ && !file_->Write(pieces)) Fail();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Once a write failed, nothing more is kept for the file.
    if (failed_) return;
    runs_.push_back({std::move(owner), std::move(pieces)});
  }
  changed_.notify_all();
}

void WriteBehind::WriteRuns() {
  auto file = std::make_unique<AtomicFile>(path_);
  bool ok = file->Ok();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return abandon_ || !runs_.empty() || last_; });
    if (abandon_ || !ok || runs_.empty()) break;
    Run run = std::move(runs_.front());
    runs_.pop_front();
    lock.unlock();
    ok = file->Write(run.pieces);
    run.owner.reset();
    if (ok) file->StartWriteOut();
    lock.lock();
  }
  // The failure is told as this thread noted it.
  if (!ok) why_ = WriteFailureReason();
  failed_ = !ok;
  runs_.clear();
  if (ok && !abandon_) file_ = std::move(file);
}

std::unique_ptr<AtomicFile> WriteBehind::Finish(std::string& why) {
  {
    std::lock_guard lock(mutex_);
    last_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  why = why_;
  return std::move(file_);
}

}  // namespace plat
