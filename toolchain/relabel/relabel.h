// Copying a task file with another chip name in its header.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace relabel {

enum class RelabelResult {
  kDone,
  kNoSource,     // the source cannot be read: the program ends without a report
  kNotATask,     // shorter than a task header: nothing is written
  kWriteFailed,  // the destination could not be written
};

// Clears the header's chip name field and writes at most 16 characters of
// `chipName` into it, without a terminating zero when they fill it.
void WriteChipName(std::vector<std::uint8_t>& task, std::string_view chipName);

// Reads the source whole and writes the relabelled copy, so that a source
// that is also the destination is read before it is replaced.
RelabelResult RelabelTaskFile(const std::string& source, const std::string& destination, std::string_view chipName);

}  // namespace relabel
