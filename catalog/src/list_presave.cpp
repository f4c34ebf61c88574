#include "list_presave.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "list_path.h"

namespace catalog {
namespace {

// As SaveListFile writes a list: runs of a quarter MiB.
constexpr std::size_t kRun = std::size_t{1} << 18;

}  // namespace

ListPreSave::ListPreSave(std::string path) : path_(std::move(path)) {
  writer_ = std::thread([this] { WriteRuns(); });
}

ListPreSave::~ListPreSave() {
  {
    std::lock_guard lock(mutex_);
    abandon_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

void ListPreSave::Take(const CExPtrList& list) {
  AppendCompactRecords(list, open_.end, list.Count(), open_.laidOut);
  open_.end = list.Count();
  if (open_.laidOut.fileBytes >= kRun) HandOver();
}

void ListPreSave::HandOver() {
  const std::size_t end = open_.end;
  // Kept until the save checks the list against it: no room to spare.
  open_.laidOut.bytes.Data().shrink_to_fit();
  open_.laidOut.zeros.shrink_to_fit();
  {
    std::lock_guard lock(mutex_);
    runs_.push_back(std::move(open_));
  }
  open_ = Run{{}, end, end};
  changed_.notify_all();
}

void ListPreSave::WriteRuns() {
  auto file = std::make_unique<plat::AtomicFile>(ResolveListPath(path_));
  // The count is known only at the end: its place is kept.
  const std::uint8_t noCount[4] = {};
  bool ok = file->Ok() && file->Write(std::span<const std::uint8_t>(noCount));
  std::vector<std::span<const std::uint8_t>> pieces;
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return abandon_ || written_ < runs_.size() || last_; });
    if (abandon_ || !ok || written_ == runs_.size()) break;
    // A run handed over is never changed or moved: it is written without the lock.
    const CompactRecords& run = runs_[written_].laidOut;
    lock.unlock();
    run.Pieces(pieces);
    ok = file->Write(pieces);
    lock.lock();
    ++written_;
  }
  if (ok && !abandon_) file_ = std::move(file);
  lock.unlock();
  changed_.notify_all();
}

bool ListPreSave::Holds(const CExPtrList& list) const {
  // Each run is laid out again from the records it was taken from: a record
  // changed, removed or put in since shows as a difference.
  CompactRecords again;
  for (const Run& run : runs_) {
    again.Clear();
    AppendCompactRecords(list, run.first, std::min(run.end, list.Count()), again);
    if (!(again == run.laidOut)) return false;
  }
  return runs_.back().end == list.Count();
}

bool ListPreSave::Finish(const CExPtrList& list) {
  if (list.path != path_) return false;
  Take(list);
  HandOver();
  {
    std::lock_guard lock(mutex_);
    last_ = true;
  }
  changed_.notify_all();
  // The thread writes the last runs meanwhile.
  const bool holds = Holds(list);
  if (!holds) {
    std::lock_guard lock(mutex_);
    abandon_ = true;
  }
  changed_.notify_all();
  writer_.join();
  if (!holds || !file_) return false;
  std::size_t count = 0;
  for (const Run& run : runs_) count += run.laidOut.records;
  std::uint8_t countBytes[4];
  for (int i = 0; i < 4; ++i) countBytes[i] = static_cast<std::uint8_t>(count >> (8 * i));
  const bool done = file_->WriteAt(0, std::span<const std::uint8_t>(countBytes)) && file_->Commit(plat::Flush::kNone);
  file_.reset();
  return done;
}

}  // namespace catalog
