// Reading a chip configuration file into an OptionModel.
#pragma once
#include <string>
#include <string_view>

#include "model.h"

namespace options {

// Loads "<body>.cfg" from `folder` (the name matched without regard to case),
// descrambled in memory. 1 on success; 0 with model.errorCode 4 (no such
// file, or a body name that is no plain file name) or 14 (not a valid
// container). Parse errors are shown as they are met and parsing goes on.
int LoadChipConfig(OptionModel& model, const std::string& folder, std::string_view body);

// Parses a plain configuration text (for loading and for tests).
void ParseChipConfig(OptionModel& model, std::string_view text);

}  // namespace options
