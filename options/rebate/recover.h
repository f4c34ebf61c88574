// Recreating an option file from a code file.
#pragma once
#include <functional>
#include <string>

namespace rebate {

// The clock source the user picks for the emulator: true for the external one.
using ClockQuestion = std::function<bool()>;

// 1 when the option file was written, 0 otherwise (every problem shown).
// `folder` holds the chip configuration files; `askExternal` stands for the
// "Set Freq" dialog (when empty, the internal clock is kept).
int Recover(const std::string& folder, const std::string& codPath, const std::string& optPath,
            const ClockQuestion& askExternal);

}  // namespace rebate
