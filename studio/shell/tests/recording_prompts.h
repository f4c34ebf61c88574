// Prompts that answer message boxes from a script and keep what was shown.
#pragma once
#include "common/prompts.h"
#include "platform_qt/recording_prompts.h"
#include "qstring_printer.h"

namespace studio::test {

using plat::qt::test::RecordingPrompts;
using plat::qt::test::ScopedPrompts;

}  // namespace studio::test
