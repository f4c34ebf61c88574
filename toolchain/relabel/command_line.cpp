/*
 * Turns relabel's command text into a RelabelCommand. The hide switch gives the report window, and
 * the last three quoted names give the chip name, the source and the destination.
 */
#include "command_line.h"

#include "toolshared/quotednames.h"
#include "toolshared/reportswitch.h"

namespace relabel {

std::optional<RelabelCommand> ParseCommandLine(std::string_view text) {
  RelabelCommand command;
  const toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(text, toolshared::kTaskPatcherProfile.hide);
  if (hide.outcome == toolshared::HideOutcome::kWindow) command.window = hide.handle;
  // The names may stand anywhere on the line.
  const auto names = toolshared::LastQuotedNames(text, 3);
  if (!names) return std::nullopt;
  // A single name of 260 characters or more refuses the whole line; 259, which is kMaxName, still
  // passes.
  for (std::string_view name : *names)
    if (name.size() > kMaxName) return std::nullopt;
  command.chipName = (*names)[0];
  command.source = (*names)[1];
  command.destination = (*names)[2];
  return command;
}

}  // namespace relabel
