// Pass 2: the task file and its image, filled from the code data records of
// every module after their fixups.
#pragma once
#include <string>
#include <vector>
#include "debug_records.h"
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

// Creates `taskFile` and writes it whole from `files` (the objects in link
// order). After a fatal message the task file is removed, so that nothing
// takes a half-written file for a finished one. With `debug`, the debug
// records of every module are kept there for the debug file.
bool WriteTaskFile(LinkTables& tables, const std::vector<std::string>& files, const std::string& taskFile,
                   LinkerMessages& messages, DebugRecords* debug = nullptr);

}  // namespace tether
