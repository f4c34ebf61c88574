// One run of Kindle32; gives the exit code.
#pragma once
#include <string_view>

namespace kindle {

int RunKindle(std::string_view commandText);

}  // namespace kindle
