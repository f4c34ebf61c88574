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
  AppendCompactRecords(list, taken_, open_);
  taken_ = list.Count();
  if (open_.fileBytes >= kRun) HandOver();
}

void ListPreSave::HandOver() {
  {
    std::lock_guard lock(mutex_);
    runs_.push_back(std::move(open_));
  }
  open_ = CompactRecords();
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
    const CompactRecords& run = runs_[written_];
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
  CompactRecords all;
  AppendCompactRecords(list, 0, all);
  const std::vector<std::uint8_t>& bytes = all.bytes.Data();
  std::size_t at = 0;
  std::size_t zero = 0;
  std::size_t records = 0;
  for (const CompactRecords& run : runs_) {
    const std::vector<std::uint8_t>& held = run.bytes.Data();
    if (held.size() > bytes.size() - at || !std::equal(held.begin(), held.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at)))
      return false;
    for (const auto& [offset, length] : run.zeros) {
      if (zero == all.zeros.size() || all.zeros[zero] != std::pair(at + offset, length)) return false;
      ++zero;
    }
    at += held.size();
    records += run.records;
  }
  return at == bytes.size() && zero == all.zeros.size() && records == all.records;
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
  for (const CompactRecords& run : runs_) count += run.records;
  std::uint8_t countBytes[4];
  for (int i = 0; i < 4; ++i) countBytes[i] = static_cast<std::uint8_t>(count >> (8 * i));
  const bool done = file_->WriteAt(0, std::span<const std::uint8_t>(countBytes)) && file_->Commit(plat::Flush::kNone);
  file_.reset();
  return done;
}

}  // namespace catalog
