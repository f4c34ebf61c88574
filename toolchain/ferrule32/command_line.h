// The builder's command line: the switch All, "/HIDE=" and the make-file name.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include "platform/message.h"

namespace ferrule {

struct BuilderCommandLine {
  std::string makeFile;
  bool buildAll = false;
  std::optional<plat::msg::Handle> parent;  // empty: no "/HIDE=" was given
};

// nullopt when the line is rejected (an unreadable handle, fewer than two
// double quotes): the builder then ends without any report.
std::optional<BuilderCommandLine> ParseBuilderCommandLine(std::string_view text);

}  // namespace ferrule
