// The IDE's message boxes and file dialogs go through the Qt programs' shared
// prompts (platform_qt/prompts.h); these names keep the IDE's spelling.
#pragma once
#include "platform_qt/prompts.h"

namespace studio {

using plat::qt::Beep;
using plat::qt::BoxButtons;
using plat::qt::BoxIcon;
using plat::qt::Button;
using plat::qt::CurrentPrompts;
using plat::qt::FolderChoice;
using plat::qt::InstallPrompts;
using plat::qt::MessageBoxRequest;
using plat::qt::Prompts;

}  // namespace studio
