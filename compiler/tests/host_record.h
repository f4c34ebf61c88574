// A compiled test program run on the host the way the corpus runs its
// programs: the final C of brisbc's C with the run-time on the simulated chip whose int is
// 16 bits (hostrun/), against the record its "' host: " lines state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace brisbc_test {

// What a record line shows of these bytes: runs of printable characters
// but the quote and the backslash quoted, every other byte as its number.
std::string RecordBytes(const std::vector<std::uint8_t>& bytes);

// What differs between the record the program's source states and the run
// of its C, wrapped in the event OS of the list files brisbc left in
// `listFolder`; empty when they agree.
std::string HostRecordDifferences(const std::string& source, const std::string& cText, const std::string& listFolder);

}  // namespace brisbc_test
