#include "list_presave.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "list_path.h"
#include "platform/binio.h"

namespace catalog {
namespace {

// As SaveListFile writes a list: runs of a quarter MiB.
constexpr std::size_t kRun = std::size_t{1} << 18;

// The count is known only at the end: its place is kept.
constexpr std::uint8_t kNoCount[4] = {};

}  // namespace

ListPreSave::ListPreSave(std::string path) : path_(std::move(path)), file_(ResolveListPath(path_)) {
  file_.Hand(nullptr, {std::span<const std::uint8_t>(kNoCount)});
}

void ListPreSave::Take(const CExPtrList& list) {
  if (!begun_) {
    begun_ = true;
    generation_ = list.Generation();
  }
  AppendCompactRecords(list, open_.end, list.Count(), open_.laidOut);
  open_.end = list.Count();
  if (open_.laidOut.fileBytes >= kRun) HandOver();
}

void ListPreSave::HandOver() {
  const std::size_t end = open_.end;
  // Kept until the save checks the list against it: no room to spare.
  open_.laidOut.bytes.Data().shrink_to_fit();
  open_.laidOut.zeros.shrink_to_fit();
  auto run = std::make_shared<const Run>(std::move(open_));
  std::vector<std::span<const std::uint8_t>> pieces;
  run->laidOut.Pieces(pieces);
  runs_.push_back(run);
  file_.Hand(std::move(run), std::move(pieces));
  open_ = Run{{}, end, end};
}

bool ListPreSave::Holds(const CExPtrList& list) const {
  // A run is laid out again from the records it was taken from where any of
  // them may have changed since: a record changed, removed or put in shows as
  // a difference. The runs before the first record handed out for change hold
  // as they are.
  const bool sameRecords = list.Generation() == generation_;
  CompactRecords again;
  for (const auto& run : runs_) {
    if (sameRecords && run->end <= list.ChangedFrom() && run->end <= list.Count()) continue;
    again.Clear();
    AppendCompactRecords(list, run->first, std::min(run->end, list.Count()), again);
    if (!(again == run->laidOut)) return false;
  }
  return runs_.back()->end == list.Count();
}

void ListPreSave::Close(const CExPtrList& list) {
  if (closed_) return;
  closed_ = true;
  Take(list);
  HandOver();
  file_.HandedAll();
}

bool ListPreSave::Finish(const CExPtrList& list) {
  if (list.path != path_) return false;
  // The thread writes the last runs while the runs are checked.
  Close(list);
  if (!Holds(list)) return false;
  std::string why;
  const std::unique_ptr<plat::AtomicFile> file = file_.Finish(why);
  if (!file) return false;
  std::size_t count = 0;
  for (const auto& run : runs_) count += run->laidOut.records;
  plat::LeWriter countField;
  countField.U32(static_cast<std::uint32_t>(count));
  return file->WriteAt(0, countField.Data()) && file->Commit(plat::Flush::kScratch);
}

}  // namespace catalog
