// Mintor32's command line ("/HIDE=" and "@" with the argument file) and the
// argument file (INI section "Mintor").
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mintor {

inline constexpr std::size_t kMaxNameLength = 259;
inline constexpr std::size_t kMaxUserData = 20;

struct CommandLine {
  std::optional<std::uint16_t> window;  // from "/HIDE="
  std::string argumentFile;
  std::string errorLine;  // why the line is refused; empty when it is accepted
};

// The arguments of one run.
struct MintorArguments {
  std::uint16_t versionWord = 0;
  std::uint32_t formatId = 0;
  std::vector<std::uint8_t> userData;
  std::string taskFile, optionFile, dataFile;
  std::string codFile, cvFile, otpFile, mtpFile;  // empty: not wanted
};

// The line "[/HIDE=<hex> ]@...\"name\""; any other line comes back with its
// error line. Nothing only for a "/HIDE=" without a readable handle, which
// leaves nobody to report to. `named` tells whether an argument file name was
// found (so it can be deleted).
std::optional<CommandLine> ParseCommandLine(std::string_view text, std::string* named);

// Reads the argument file into `args`; false when it is bad, with the reason
// in `errorLine` when given.
bool ReadArgumentFile(const std::string& path, MintorArguments& args, std::string* errorLine = nullptr);

// "6.61" -> 0x6106: first digit in the low byte, then the low four bits of
// the second digit's character and the third digit's value.
std::uint16_t VersionWord(std::string_view toolVer);

// The next double-quoted name from `pos` on; nothing when it is missing,
// empty or longer than kMaxNameLength.
std::optional<std::string> TakeQuotedName(std::string_view text, std::size_t& pos);

// A number with base detection (0x hexadecimal, leading 0 octal, else
// decimal) from `pos` on, blanks skipped; 0 where no digit stands.
std::uint32_t TakeNumber(std::string_view text, std::size_t& pos);

}  // namespace mintor
