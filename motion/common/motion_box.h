// The editor's message boxes of a string number, shown through the shared prompts.
#pragma once
#include "platform_qt/prompts.h"

namespace motion {

inline constexpr char kAppTitle[] = "KinemoraIII";

// A system-modal box with the text of string `id`, captioned with the program's name.
plat::qt::Button StringBox(unsigned id, plat::qt::BoxButtons buttons, plat::qt::BoxIcon icon);

}  // namespace motion
