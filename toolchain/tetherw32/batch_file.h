// The linker's batch file: objects, task, map, debug and libraries as fields
// kept across lines.
#pragma once
#include <string>
#include "link_settings.h"
#include "linker_messages.h"

namespace tether {

// Reads the batch file `name` ("BAT" added when it has no extension) into `settings`.
bool ReadBatchFile(const std::string& name, LinkSettings& settings, LinkerMessages& messages);

}  // namespace tether
