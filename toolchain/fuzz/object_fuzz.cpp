// Object modules as the linker takes them, through the whole link: pass 1,
// resolution, call tree, allocation, pass 2 with its fix-ups into the task
// file, the debug file, and the map file's text. The target writes every
// record's checksum itself (as the compiler does), so that a mutation reaches
// the records' readers instead of ending at the first bad sum.
#include <cstdint>
#include <vector>

#include "allocation.h"
#include "banks.h"
#include "call_tree.h"
#include "debug_file.h"
#include "debug_records.h"
#include "link_tables.h"
#include "linker_messages.h"
#include "map_file.h"
#include "pass1.h"
#include "pass2.h"
#include "platform/fuzz/fuzz_file.h"
#include "resolution.h"
#include "toolshared/record.h"

namespace {

// Sets the checksum byte of each record whose length fits the input; the
// rest, from the first record that does not, stays as it was.
std::vector<std::uint8_t> WithRecordSums(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::size_t at = 0;
  while (size - at >= 3) {
    const std::size_t length = bytes[at + 1] | (bytes[at + 2] << 8);
    if (length == 0 || length > size - at - 3) break;
    const std::size_t sum = at + 3 + length - 1;
    bytes[sum] = toolshared::RecordChecksum({bytes.data() + at, sum - at});
    at = sum + 1;
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = bris_fuzz::ScratchFolder();
  const std::vector<std::uint8_t> summed = WithRecordSums(data, size);
  const std::string path = bris_fuzz::WriteInput("fuzz.OBJ", summed.data(), summed.size());
  tether::LinkTables tables;
  tether::LinkerMessages messages;
  if (!tether::RunPass1({path}, false, tables, messages) || !tether::ResolveTables(tables, messages)) return 0;
  tether::CallTree tree;
  tether::Banks banks;
  const bool treeBuilt = tether::BuildCallTree(tables, tree, messages);
  const bool allocated = treeBuilt && tether::AllocateSections(tables, {}, tree, banks, messages);
  if (allocated && tether::UnresolvedExternals(tables).empty()) {
    tether::DebugRecords debug;
    if (tether::WriteTaskFile(tables, {path}, folder + "/fuzz.TSK", messages, &debug))
      (void)tether::WriteDebugFile(tables, debug, banks, folder + "/fuzz.DBG", messages);
  }
  // The map as a run writes it, whole or as far as the link came.
  const std::string entryLine = allocated ? tether::EntryLine(tables, banks) : std::string();
  (void)tether::MapText({tables, banks, tree, messages, {path}, {}, treeBuilt, entryLine});
  return 0;
}
