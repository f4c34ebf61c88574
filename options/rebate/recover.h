// Recreating an option file from a code file.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace rebate {

// The clock source the user picks for the emulator: true for the external
// one; nothing when the question cannot be put (it then says why).
using ClockQuestion = std::function<std::optional<bool>()>;

// 1 when the option file was written, 0 otherwise (every problem shown).
// `folder` holds the chip configuration files; `askExternal` stands for the
// "Set Freq" dialog (when empty, the internal clock is kept); a question
// that cannot be put leaves the option file unwritten.
int Recover(const std::string& folder, const std::string& codPath, const std::string& optPath,
            const ClockQuestion& askExternal);

}  // namespace rebate
