// Section headers of a plain chip configuration: "[name]" after optional
// blanks and tabs; text after the "]" is not part of the header.
#pragma once
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace toolshared {

// The header's name, with `cursor` moved behind the "]"; nothing when the
// line (from `cursor` on) is no section header.
std::optional<std::string> ParseSectionHeader(std::string_view line, std::size_t& cursor);

// Reads lines (255 characters at most at a time) until the header of `name`
// (any letter case); gives 1 with the file at the start of the next line, or
// 0 at the end of the file.
int FindCfgSection(std::FILE* plain, std::string_view name);

}  // namespace toolshared
