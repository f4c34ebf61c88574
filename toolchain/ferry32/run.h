// One run of Ferry32: parse the line, select the machine, connect, load the
// file by its type; gives the exit code.
#pragma once
#include <string>
#include <string_view>

namespace ferry {

int RunFerry(std::string_view commandText, const std::string& programFolder);

}  // namespace ferry
