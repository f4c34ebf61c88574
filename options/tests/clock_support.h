// For the clock tests: every frequency a clock setting reaches, the chips
// shipped in data/ with a SysFreq range of the test's choosing, and what a
// written option file states beside the clock setting it holds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "clock.h"
#include "optionfile.h"
#include "platform/text.h"
#include "toolshared/cfgcontainer.h"

namespace options::test {

// Every frequency a clock setting runs at, sorted.
inline const std::vector<std::uint32_t>& ReachableClocks() {
  static const std::vector<std::uint32_t> all = [] {
    std::vector<std::uint32_t> v{kLowClock};
    for (std::uint32_t n = 1; n <= 65536; ++n) {
      v.push_back(kCrystalA / n);
      v.push_back(kCrystalB / n);
    }
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  }();
  return all;
}

// The reachable frequencies inside minimum..maximum, as [first, last).
inline std::pair<std::vector<std::uint32_t>::const_iterator, std::vector<std::uint32_t>::const_iterator>
ReachableIn(std::uint32_t minimum, std::uint32_t maximum) {
  const auto& all = ReachableClocks();
  return {std::lower_bound(all.begin(), all.end(), minimum), std::upper_bound(all.begin(), all.end(), maximum)};
}

// The chip files shipped in data/, as the plain text of each.
struct ShippedChip {
  std::string body;
  std::string text;
};
inline std::vector<ShippedChip> ShippedChips(const std::string& folder) {
  std::vector<ShippedChip> chips;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".txt") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    chips.push_back({entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {})});
  }
  std::sort(chips.begin(), chips.end(), [](const auto& a, const auto& b) { return a.body < b.body; });
  return chips;
}

// A value in Hz as a configuration file writes it in KHz.
inline std::string KHz(std::uint32_t hz) {
  return std::to_string(hz / 1000) + "." + std::to_string(1000 + hz % 1000).substr(1) + "KHz";
}

// `text` with its SysFreq item given two ranges: 4000-8000 KHz while the
// watchdog is on, and minimum..maximum otherwise; `external` keeps or drops
// the word that makes the clock external by default.
inline std::string WithClockRange(const std::string& text, std::uint32_t minimum, std::uint32_t maximum,
                                  bool external) {
  const std::size_t item = text.find("'SysFreq'");
  const std::size_t itemEnd = text.find('\n', item);
  std::size_t end = itemEnd + 1;
  const std::string line = text.substr(item, itemEnd - item);
  // Its selection lines follow it: the count is the fourth field.
  std::size_t comma = item;
  for (int i = 0; i < 3; ++i) comma = text.find(',', comma + 1);
  const int count = std::stoi(text.substr(comma + 1));
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, item) + "'SysFreq', TYPEIN_MODE, 4000KHz, 2, 'System clock'" + (external ? ", EXT" : "") +
         "\n4000KHz, 8000KHz, 'Watchdog' = 1\n" + KHz(minimum) + ", " + KHz(maximum) + "\n" + text.substr(end);
}

inline void PackChip(const std::string& folder, const std::string& body, const std::string& plain) {
  const auto stored = toolshared::ScrambleCfgText({reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()});
  std::ofstream(folder + body + ".CFG", std::ios::binary) << std::string(stored.begin(), stored.end());
}

// What an option file says about its clock: the SysFreq line's value
// (nothing for "External" or no line) and the clock its setting runs at
// (nothing for the external clock).
struct WrittenClock {
  std::string line;
  std::optional<std::uint32_t> stated;
  std::optional<std::uint32_t> runs;
};
inline WrittenClock ReadWrittenClock(const std::string& body, const std::string& path) {
  OptionModel model;
  WrittenClock out;
  if (ReadOptionFile(model, body, path) != 1 || !model.optionText) return out;
  const std::string& block = *model.optionText;
  for (std::size_t i = 0; i < block.size();) {
    const std::size_t n = static_cast<unsigned char>(block[i]);
    const std::string line = block.substr(i + 1, n);
    i += 1 + n;
    if (!plat::EqualsNoCase(line.substr(0, 8), "SysFreq=")) continue;
    out.line = line;
    if (line.size() > 8 && line[8] >= '0' && line[8] <= '9')
      out.stated = static_cast<std::uint32_t>(DecimalValue(line.substr(8)));
  }
  out.runs = ModelClock(model);
  return out;
}

}  // namespace options::test
