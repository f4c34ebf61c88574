// The linker's command line: "/HIDE=" and "/NOLOGO", the options and the file list.
#pragma once
#include <optional>
#include <string_view>
#include "link_settings.h"
#include "linker_messages.h"
#include "platform/message.h"

namespace tether {

struct ReportSwitches {
  std::optional<plat::msg::Handle> window;
  bool nologo = false;
  std::string_view rest;  // the options and files
};

// "/HIDE=" with eight hexadecimal digits at the very start, then "/NOLOGO" only directly behind it.
ReportSwitches ReadReportSwitches(std::string_view text);

enum class ParseOutcome {
  kLink,     // settings filled
  kUsage,    // "?" or "HELP": print the usage text and end
  kFatal,    // a fatal message has been given
};

// Parses the options and the file list or batch file. Prints "Linking..." and
// the banner when the files are about to be read.
ParseOutcome ParseLinkerCommandLine(std::string_view text, LinkSettings& settings, LinkerMessages& messages);

}  // namespace tether
