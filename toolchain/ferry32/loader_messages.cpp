/*
 * Turns a load code k into the line "Error(D<1001+k>) : text", filling the text's "%s" with the
 * file name.
 */
#include "loader_messages.h"

#include <cstdio>

namespace ferry {
namespace {

// The English table.
constexpr const char* kTexts[] = {
    "BINARY record not found",
    "'%s' open error",
    "'%s' close error",
    "Unable to read first record",
    "Invalid file type",
    "Download failure",
    "Invalid socket number",
    "ICE is not compatible",
    "(absolete)",
    "Unknown file type",
    "VK-ICE is not connected",
    "Core option not found",
    "IO EV option not found",
    "Unable to write resource option",
    "Unable to get file mark",
    "Unable to get version",
    "Unable to get start address",
    "Unable to get rom size",
    "Unable to get body name",
    "Unable to allocate memory",
    "Unable to get binary data",
    "Download failure",
};

}  // namespace

std::string ErrorLine(int k, std::string_view file) {
  // kLoaded (-1) and any k past the table give an empty line.
  if (k < 0 || k >= static_cast<int>(std::size(kTexts))) return {};
  // Index k selects the table text; index 8 has no LoadCode name.
  std::string text = kTexts[k];
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, file);
  char code[32];
  // For example, kOpenError (1) with "a.tsk" gives "Error(D1002) : 'a.tsk' open error".
  std::snprintf(code, sizeof code, "Error(D%04d) : ", 1001 + k);
  return code + text;
}

}  // namespace ferry
