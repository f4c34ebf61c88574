#include "command_line.h"

#include <cstdlib>
#include <vector>

#include "platform/text.h"

namespace brisbc {

namespace {

// A "/" starts a switch at the start of the text or after a blank or tab,
// never inside double quotes, so that native paths survive.
std::vector<std::string> SplitSwitches(std::string_view text) {
  std::vector<std::string> switches;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool starts = c == '/' && !quoted && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t');
    if (c == '"') quoted = !quoted;
    if (starts)
      switches.emplace_back();
    if (!switches.empty()) switches.back() += c;
  }
  for (std::string& s : switches)
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return switches;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && plat::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Reads a number as the C library's scanners do: blanks, a sign, digits; false when none.
bool ReadNumber(const std::string& text, int base, long long& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const long long v = std::strtoll(begin, &end, base);
  if (end == begin) return false;
  value = v;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view text) {
  CommandLine cl;
  for (const std::string& s : SplitSwitches(text)) {
    long long number = 0;
    if (StartsNoCase(s, "/HIDE=")) {
      if (ReadNumber(s.substr(6), 16, number)) cl.window = static_cast<std::uint32_t>(number);
    } else if (StartsNoCase(s, "/C=")) {
      cl.cPath = s.substr(3);
    } else if (StartsNoCase(s, "/BAS=")) {
      cl.sourcePath = s.substr(5);
    } else if (StartsNoCase(s, "/MAP=")) {
      cl.mapPath = s.substr(5);
    } else if (StartsNoCase(s, "/FLOAT=")) {
      if (ReadNumber(s.substr(7), 10, number)) cl.floatSize = (number == 3 || number == 4) ? static_cast<int>(number) : 3;
    }
  }
  return cl;
}

std::string DefaultOutputName(const std::string& sourcePath, const std::string& extension) {
  const std::size_t slash = sourcePath.find_last_of("/\\");
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = sourcePath.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return sourcePath + extension;
  return sourcePath.substr(0, dot) + extension;
}

}  // namespace brisbc
