/*
 * Finds named sections in a descrambled configuration text, whose section headers are lines of the
 * form [name] after optional blanks or tabs.
 */
#include "toolshared/cfgsection.h"

#include "platform/text.h"

namespace toolshared {

std::optional<std::string> ParseSectionHeader(std::string_view line, std::size_t& cursor) {
  std::size_t i = cursor;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i >= line.size() || line[i] != '[') return std::nullopt;
  const std::size_t close = line.find(']', i + 1);
  if (close == std::string_view::npos) return std::nullopt;
  // The cursor moves behind ']' only on success; the name is all text between the brackets with
  // its spaces, so "[]" gives an empty name.
  cursor = close + 1;
  return std::string(line.substr(i + 1, close - i - 1));
}

int FindCfgSection(std::FILE* plain, std::string_view name) {
  char buffer[256];
  // Lines longer than 254 characters arrive in pieces, each parsed as a line of its own; on a
  // match the stream is left just behind that header line.
  while (std::fgets(buffer, sizeof buffer, plain)) {
    std::size_t cursor = 0;
    const auto header = ParseSectionHeader(buffer, cursor);
    if (header && plat::EqualsNoCase(*header, name)) return 1;
  }
  return 0;
}

}  // namespace toolshared
