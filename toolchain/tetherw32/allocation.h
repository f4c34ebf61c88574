// Allocation: every section gets a bank and an address inside it.
#pragma once
#include <string>
#include <vector>
#include "banks.h"
#include "call_tree.h"
#include "link_settings.h"
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

// Places every section of the link. False after a fatal message.
bool AllocateSections(LinkTables& tables, const std::vector<SectionAddress>& addresses, const CallTree& tree,
                      Banks& banks, LinkerMessages& messages);

// The line that names the section at address 0 of ROM bank 0.
std::string EntryLine(const LinkTables& tables, const Banks& banks);

}  // namespace tether
