// Object modules as the linker takes them: pass 1, resolution, call tree and
// section allocation over one module.
#include <cstdint>
#include <vector>

#include "allocation.h"
#include "banks.h"
#include "call_tree.h"
#include "link_tables.h"
#include "linker_messages.h"
#include "pass1.h"
#include "platform/fuzz/fuzz_file.h"
#include "resolution.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = bris_fuzz::WriteInput("fuzz.OBJ", data, size);
  tether::LinkTables tables;
  tether::LinkerMessages messages;
  if (!tether::RunPass1({path}, false, tables, messages) || !tether::ResolveTables(tables, messages)) return 0;
  tether::CallTree tree;
  tether::Banks banks;
  if (!tether::BuildCallTree(tables, tree, messages)) return 0;
  (void)tether::AllocateSections(tables, {}, tree, banks, messages);
  return 0;
}
