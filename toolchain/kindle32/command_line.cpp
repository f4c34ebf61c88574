/*
 * Parses Kindle32's command line. It strips an optional hide switch, then takes three quoted
 * names, either from the rest of the line or, after "@", from the first line of the named argument
 * file. Any rejection yields nothing.
 */
#include "command_line.h"

#include <cstdio>

#include "platform/binio.h"
#include "toolshared/quotednames.h"
#include "toolshared/reportswitch.h"

namespace kindle {
namespace {

// Far beyond any argument file; a larger file, a named pipe or a device is not read.
constexpr std::size_t kMostArgumentFileBytes = std::size_t{1} << 20;

// The first line of the argument file, at most kMaxArgumentLine characters.
std::optional<std::string> FirstLine(const std::string& path) {
  // A file that cannot be opened, or that the open refuses under the byte cap, rejects the whole
  // line.
  std::FILE* file = plat::OpenFileToRead(path, kMostArgumentFileBytes);
  if (file == nullptr) return std::nullopt;
  std::string line;
  // Reading stops at the first CR or LF, so a CRLF ending adds nothing to the line.
  for (int c; line.size() < kMaxArgumentLine && (c = std::fgetc(file)) != EOF && c != '\n' && c != '\r';)
    line += static_cast<char>(c);
  std::fclose(file);
  return line;
}

}  // namespace

std::optional<BotCommand> ParseCommandLine(std::string_view text) {
  BotCommand command;
  const toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(text, toolshared::kBotGeneratorProfile.hide);
  if (hide.outcome == toolshared::HideOutcome::kRejected) return std::nullopt;
  if (hide.outcome == toolshared::HideOutcome::kWindow) command.window = hide.handle;

  std::string_view rest = hide.rest;
  std::string argumentLine;
  const std::size_t first = rest.find_first_not_of(" \t");
  // Only the first quoted name after "@" is used, and any text after its closing quote is ignored.
  if (first != std::string_view::npos && rest[first] == '@') {
    const std::size_t open = rest.find('"', first + 1);
    const std::size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    const auto line = FirstLine(std::string(rest.substr(open + 1, close - open - 1)));
    if (!line) return std::nullopt;
    argumentLine = *line;
    // argumentLine is declared outside the if so that rest can keep viewing it.
    rest = argumentLine;
  }
  const auto names = toolshared::LastQuotedNames(rest, 3);
  if (!names) return std::nullopt;
  command.optionFile = (*names)[0];
  command.binFile = (*names)[1];
  command.botFile = (*names)[2];
  // An empty pair of quotes for any of the three names rejects the line.
  if (command.optionFile.empty() || command.binFile.empty() || command.botFile.empty()) return std::nullopt;
  return command;
}

}  // namespace kindle
