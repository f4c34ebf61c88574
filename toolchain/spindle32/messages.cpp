/*
 * Writes each message to standard error as one line prefixed with "SPINDLE32: ".
 */
#include "messages.h"

#include <cstdio>
#include <string>

namespace spindle {

void ShowMessage(std::string_view text) {
  const std::string line = "SPINDLE32: " + std::string(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

}  // namespace spindle
