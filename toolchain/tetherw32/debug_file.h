// The debug file: source files, types, symbols, line numbers, blocks and the
// code without line information, numbered across the whole link.
#pragma once
#include <string>
#include "banks.h"
#include "debug_records.h"
#include "link_tables.h"
#include "linker_messages.h"

namespace tether {

// Creates `path` (exclusively; an existing file is truncated) and writes it.
// False after a fatal message.
bool WriteDebugFile(const LinkTables& tables, const DebugRecords& records, const Banks& banks, const std::string& path,
                    LinkerMessages& messages);

}  // namespace tether
