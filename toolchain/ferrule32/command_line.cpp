#include "command_line.h"

#include "toolshared/reportswitch.h"

namespace ferrule {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes "/All" or "-All" out of the line. Only a mark at the start or after a
// blank and outside quotes counts, so a path such as "/home/All/x.mak" stays whole.
bool TakeOutAllSwitch(std::string& line) {
  bool inQuotes = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes || (c != '/' && c != '-')) continue;
    if (i > 0 && !IsBlank(line[i - 1])) continue;
    if (line.compare(i + 1, 3, "All") != 0) continue;
    std::size_t end = i + 4;
    if (end < line.size() && !IsBlank(line[end]) && line[end] != '"') continue;
    line.erase(i, 4);
    return true;
  }
  return false;
}

}  // namespace

std::optional<BuilderCommandLine> ParseBuilderCommandLine(std::string_view text) {
  BuilderCommandLine cmd;
  std::string line(text);
  cmd.buildAll = TakeOutAllSwitch(line);

  std::string_view rest = line;
  // The program sees its command line without the blanks that follow its name.
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(rest, toolshared::kBuilderProfile.hide);
  if (hide.outcome == toolshared::HideOutcome::kRejected) return std::nullopt;
  if (hide.outcome == toolshared::HideOutcome::kWindow) cmd.parent = hide.handle;
  rest = hide.rest;

  std::size_t close = rest.rfind('"');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  std::size_t open = rest.rfind('"', close - 1);
  if (open == std::string_view::npos) return std::nullopt;
  cmd.makeFile = std::string(rest.substr(open + 1, close - open - 1));
  return cmd;
}

}  // namespace ferrule
