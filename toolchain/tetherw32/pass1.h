// Pass 1: the first reading of the objects, building the modules' tables and
// checking the chip information, the banks, the publics and the call relations.
#pragma once
#include <string>
#include <vector>
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

// Reads `files` in order into `tables`. MCUINFO is read only from objects
// given on the command line, not from modules taken from libraries.
// False after a fatal message.
bool RunPass1(const std::vector<std::string>& files, bool fromLibraries, LinkTables& tables,
              LinkerMessages& messages);

}  // namespace tether
