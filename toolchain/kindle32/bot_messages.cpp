/*
 * Turns failure numbers and the BOT file's name into the tool's report texts, drawing both from
 * one fixed string table indexed by failure number.
 */
#include "bot_messages.h"

#include <algorithm>
#include <string_view>

namespace kindle {
namespace {

// The English table (1033), strings 1 to 8.
constexpr const char* kStrings[] = {
    "Success: Create .BOT successful !",
    "Error(T0001) : Open .OPT file error !",
    "Error(T0002) : Open .BIN file error !",
    "Error(T0003) : Create/Open .BOT file error !",
    "Error(T0004) : Unable to read a byte !",
    "Error(T0005) : Unable to find Expected Socket !",
    "Error(T0006) : .OPT file format incorrect !",
    "Generating '%s'...",
};

}  // namespace

std::string FailureText(int failure) {
  // Only failures 1 to 6 have a text; kBotOk and any other number give an empty string.
  return failure >= kOptionOpen && failure <= kOptionFormat ? kStrings[failure] : std::string();
}

std::string GeneratingLine(const std::string& botFile) {
  const std::string_view format = kStrings[7];
  // Splits at the first "%s" instead of formatting, so a '%' in the name is copied as is;
  // "/w/p.BOT" gives "Generating '/w/p.BOT'...".
  const std::size_t at = std::min(format.find("%s"), format.size());
  return std::string(format.substr(0, at)) + botFile + std::string(format.substr(std::min(at + 2, format.size())));
}

}  // namespace kindle
