// Ferry32's command line: an optional port switch ("/1" to "/3" or "-1" to
// "-3"), an optional "/HIDE=" with eight hexadecimal digits, and the file name
// between the last two double quotes.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/message.h"

namespace ferry {

inline constexpr int kPortFromSpindle = -1;

struct LoaderCommand {
  int port = kPortFromSpindle;
  std::optional<plat::msg::Handle> window;  // from "/HIDE="
  std::optional<std::string> file;          // nothing: the line is bad
};

LoaderCommand ParseCommandLine(std::string_view text);

}  // namespace ferry
