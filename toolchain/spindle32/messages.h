// What the library would show in a message box titled "SPINDLE32": a line on
// standard error here, for a library has no window of its own.
#pragma once
#include <string_view>

namespace spindle {

void ShowMessage(std::string_view text);

}  // namespace spindle
