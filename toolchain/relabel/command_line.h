// Relabel's command line: an optional "/HIDE=" with up to eight hexadecimal
// digits, then three quoted names taken from the end: the new chip name, the
// source task file and the destination.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/message.h"

namespace relabel {

inline constexpr std::size_t kMaxName = 259;

struct RelabelCommand {
  std::optional<plat::msg::Handle> window;
  std::string chipName, source, destination;
};

// Nothing when the three names are not there (or one is too long).
std::optional<RelabelCommand> ParseCommandLine(std::string_view text);

}  // namespace relabel
