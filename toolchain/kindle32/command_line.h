// Kindle32's command line: an optional "/HIDE=", then three quoted names (the
// option file, the .BIN and the BOT file, taken from the end), or "@" and the
// quoted name of a file whose first line holds them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/message.h"

namespace kindle {

// The first line of an argument file is read up to this many characters.
inline constexpr std::size_t kMaxArgumentLine = 511;

struct BotCommand {
  std::optional<plat::msg::Handle> window;
  std::string optionFile, binFile, botFile;
};

// Nothing when the line is rejected: the program then ends without any report.
std::optional<BotCommand> ParseCommandLine(std::string_view text);

}  // namespace kindle
