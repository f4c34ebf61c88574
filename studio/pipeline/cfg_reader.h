// Readers over the plain text of a chip configuration (the descrambled .CFG):
// keyword lines with their values, numbers, the [Version] header, register
// bit texts and EV chip ids. Lines are taken 255 characters at a time, as the
// shared section finder takes them.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace studio::cfg {

inline constexpr std::size_t kLineChunk = 255;

// Reads one line (at most kLineChunk characters, its line end included when
// it fits); false at the end of the file.
bool ReadCfgLine(std::FILE* file, std::string& line);

// True when the line, after blanks and tabs, starts with "[" and holds a "]".
bool IsSectionHeaderLine(std::string_view line);

// One value of a keyword line: a number for B, W and L, a text for S.
struct CfgValue {
  std::uint32_t number = 0;
  std::string text;
};

// Finds the next line beginning with `keyword` (any case, over the keyword's
// length) before the next section header, and reads one value per format
// letter (B byte, W word, L 32-bit, S quoted text, either case; a blank or tab
// letter is passed over). Each value stands after a comma. Parsing stops at
// the first value that does not read; `values` keeps those read before it.
// Returns the number of values read; with no letters, 1 when the line exists.
int ReadCfgKeyValues(std::FILE* file, std::string_view keyword, std::string_view format, std::vector<CfgValue>& values);

// A number with an optional base suffix: H hexadecimal, B binary, O octal,
// else decimal ("80H", "1010B", "17O", "12"). Blanks and tabs before it are
// skipped; `pos` moves behind it. Fails on an empty or overlong digit run, a
// digit outside the base, or more than 32 bits.
bool ParseCfgNumber(std::string_view text, std::size_t& pos, std::uint32_t& value);

struct CfgVersion {
  std::uint16_t version = 0;  // minor * 256 + major
  std::uint32_t number = 2;   // the number after the comma, when one follows
};
// From the start of the file to the first [Version] header; the file then
// stands behind that line. Nothing when there is no such header or it does
// not read as "major.minor[, number]".
std::optional<CfgVersion> ReadCfgVersion(std::FILE* file);

using RegisterBits = std::array<std::optional<std::string>, 8>;
// "0=C, 1=DC, 2=Z": each comma-separated piece is "index=name" with an index
// from 0 to 7 given once. Nothing when any piece breaks that rule.
std::optional<RegisterBits> ParseRegisterBits(std::string_view text);

// The id of the next [EV_CHIP] section from the current position: the second
// field of its first non-blank line is the high byte, the third the low byte.
// `section` tells whether a section was found; a section whose line does not
// hold two numbers there gives no id.
struct EvChipId {
  bool section = false;
  std::optional<std::uint16_t> id;
};
EvChipId ReadEvChipId(std::FILE* file);

}  // namespace studio::cfg
