/*
 * Gives the memory layout of a chip. LoadChipLayout descrambles the chip's ".CFG" file into a
 * scratch file in the temp folder, reads it back and removes it, then hands the text to
 * ParseChipLayout. ParseChipLayout reads only the lines of the PROGRAM section, each a keyword and
 * comma-separated numbers, with anything after ';' dropped.
 */
#include "chip_layout.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/lines.h"
#include "platform/paths.h"
#include "platform/scratch_files.h"
#include "platform/temp_folder.h"
#include "platform/text.h"
#include "toolshared/cfgcontainer.h"
#include "toolshared/cfgsection.h"

namespace crucible {
namespace {

std::string Trimmed(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

// "1FFFh" is hexadecimal, "16" decimal.
std::optional<unsigned long> Number(const std::string& item) {
  if (item.empty()) return std::nullopt;
  const bool hex = item.back() == 'h' || item.back() == 'H';
  const std::string digits = hex ? item.substr(0, item.size() - 1) : item;
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
  if (digits.empty() || *end) return std::nullopt;
  return value;
}

// Splits at every comma and trims each item. "ROM, 0, 1FFFh, 14" gives four items, and an empty
// line gives one empty item.
std::vector<std::string> Items(std::string_view line) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos; start = comma + 1)
    items.push_back(Trimmed(line.substr(start, comma - start)));
  items.push_back(Trimmed(line.substr(start)));
  return items;
}

// ROM words that no code fills are zero: every reader of a target image
// measures the program by its last nonzero byte and downloads no further.
constexpr std::uint16_t kFillValue = 0;

}  // namespace

std::optional<toolshared::McuInformation> ParseChipLayout(std::string_view plainText) {
  toolshared::McuInformation chip;
  bool inProgram = false, haveRom = false, haveRam = false;
  for (const std::string& raw : plat::SplitLines(plainText)) {
    const std::string line = raw.substr(0, raw.find(';'));
    std::size_t cursor = 0;
    // A header switches the flag on for PROGRAM, in any case, and off for every other section.
    if (auto header = toolshared::ParseSectionHeader(line, cursor)) {
      inProgram = plat::EqualsNoCase(*header, "PROGRAM");
      continue;
    }
    if (!inProgram) continue;
    const std::vector<std::string> items = Items(line);
    // Upper-cased, so keywords match in any case.
    const std::string keyword = plat::ToUpperAscii(items[0]);
    std::vector<unsigned long> values;
    // Values stop at the first item that is not a number, so the counts below reflect only the
    // leading numbers.
    for (std::size_t i = 1; i < items.size(); ++i) {
      auto v = Number(items[i]);
      if (!v) break;
      values.push_back(*v);
    }
    // A later ROM line replaces an earlier one. Width code 1 means more than 8 bits: 14 gives 1,
    // and 8 gives 0.
    if (keyword == "ROM" && values.size() >= 3) {
      chip.romFirst = static_cast<std::uint32_t>(values[0]);
      chip.romLast = static_cast<std::uint32_t>(values[1]);
      chip.widthCode = values[2] > 8 ? 1 : 0;
      chip.fill = kFillValue;
      haveRom = true;
    } else if (keyword == "BANK" && values.size() >= 3) {
      // The bank number, values[0], is not used; first and last are cut to 16 bits. The first BANK
      // line becomes main RAM and each later one is appended as a bank.
      const toolshared::RamRange range{static_cast<std::uint16_t>(values[1]), static_cast<std::uint16_t>(values[2]), 0};
      if (!haveRam)
        chip.mainRam = range;
      else
        chip.ramBanks.push_back(range);
      haveRam = true;
    } else if (keyword == "STACK" && !values.empty()) {
      chip.further = static_cast<std::uint16_t>(values[0]);
    }
  }
  // Both a ROM line and a BANK line are required.
  if (!haveRom || !haveRam) return std::nullopt;
  return chip;
}

std::optional<toolshared::McuInformation> LoadChipLayout(const std::string& folder, const std::string& chip) {
  // The name may hold only letters, digits, '_' and '-', so no path separator reaches the file
  // name.
  for (char c : chip)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return std::nullopt;
  const auto temp = plat::TempFolder();
  const auto plainPath = temp ? plat::CreateScratchFile(*temp, kChipScratchPrefix) : std::nullopt;
  if (!plainPath) return std::nullopt;
  std::optional<toolshared::McuInformation> layout;
  // The scratch copy is parsed only when descrambling returns kCfgOk.
  if (toolshared::DescrambleCfgFile(plat::ResolveFixedName(folder, chip + ".CFG"), *plainPath) == toolshared::kCfgOk) {
    std::ifstream plain(*plainPath, std::ios::binary);
    layout = ParseChipLayout(std::string{std::istreambuf_iterator<char>(plain), std::istreambuf_iterator<char>()});
  }
  // The scratch file is removed whether or not descrambling succeeded.
  plat::RemoveScratchFile(*plainPath);
  return layout;
}

}  // namespace crucible
