// Fixups: patching a code data record with the addresses its module refers to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include "link_tables.h"
#include "linker_messages.h"
#include "toolshared/objectmodule.h"

namespace tether {

// The one code data record held until the next record of its module is read.
struct PendingData {
  bool present = false;
  std::uint16_t section = 0;  // the module's section index
  std::uint16_t offset = 0;   // bytes within the section
  std::vector<std::uint8_t> bytes;
};

// Applies `fixup` of module `module` to `pending` through the module's first
// template of its number. False after a fatal message.
bool ApplyFixup(const LinkTables& tables, std::size_t module, const std::vector<toolshared::FixupTemplate>& templates,
                const toolshared::Fixup& fixup, PendingData& pending, LinkerMessages& messages);

}  // namespace tether
