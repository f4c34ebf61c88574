// Recognising "/HIDE=" at the very start of a tool's command line.
#pragma once
#include <string_view>
#include "platform/message.h"
#include "toolshared/reportprofile.h"

namespace toolshared {

enum class HideOutcome {
  kAbsent,    // no switch (or an unreadable one the program runs without)
  kWindow,    // report to `handle`
  kRejected,  // the program must end without any report
};

struct HideSwitch {
  HideOutcome outcome = HideOutcome::kAbsent;
  plat::msg::Handle handle = 0;  // low 16 bits of the hexadecimal value
  std::string_view rest;         // the command line behind the switch (all of it when absent)
};

HideSwitch RecognizeHideSwitch(std::string_view text, const HideSwitchRule& rule);

}  // namespace toolshared
