/*
 * Relabels a task file by reading the source whole into memory, overwriting the chip name field in
 * its header, and then replacing the destination with the buffer in one atomic write.
 */
#include "relabel.h"

#include <algorithm>

#include "platform/binio.h"
#include "toolshared/taskfile.h"

namespace relabel {

void WriteChipName(std::vector<std::uint8_t>& task, std::string_view chipName) {
  const auto field = task.begin() + toolshared::kTaskChipNameOffset;
  std::fill_n(field, toolshared::kTaskChipNameSize, 0);
  std::copy_n(chipName.begin(), std::min(chipName.size(), toolshared::kTaskChipNameSize), field);
}

RelabelResult RelabelTaskFile(const std::string& source, const std::string& destination, std::string_view chipName) {
  std::vector<std::uint8_t> task;
  if (!plat::ReadFile(source, task, toolshared::kMostTaskFileBytes)) return RelabelResult::kNoSource;
  // WriteChipName writes into the header without checking its length, so a shorter file stops here
  // and nothing is written.
  if (task.size() < toolshared::kTaskHeaderSize) return RelabelResult::kNotATask;
  WriteChipName(task, chipName);
  return plat::WriteFileAtomic(destination, task) ? RelabelResult::kDone : RelabelResult::kWriteFailed;
}

}  // namespace relabel
