#include "command_line.h"

#include "toolshared/quotednames.h"
#include "toolshared/reportswitch.h"

namespace ferry {

LoaderCommand ParseCommandLine(std::string_view text) {
  LoaderCommand command;
  std::string line(text);

  // Only the first item may be a port switch; its two characters leave the line.
  const std::size_t first = line.find_first_not_of(" \t");
  if (first != std::string::npos && first + 1 < line.size() && (line[first] == '/' || line[first] == '-') &&
      line[first + 1] >= '1' && line[first + 1] <= '3') {
    command.port = line[first + 1] - '1';
    line.erase(first, 2);
  }

  const toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(line, toolshared::kLoaderProfile.hide);
  if (hide.outcome == toolshared::HideOutcome::kWindow) {
    command.window = hide.handle;
  } else if (line.rfind("/HIDE=", 0) == 0) {
    return command;  // no digit converts: a bad line, reported without a window
  }
  if (const auto names = toolshared::LastQuotedNames(hide.rest, 1)) command.file = std::string((*names)[0]);
  return command;
}

}  // namespace ferry
