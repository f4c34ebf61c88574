/*
 * Builds the 74-byte area code block from the INI's "Area Code" section: a two-byte area word, a
 * 32-byte company name with its complement, and a four-byte ID with its complement.
 */
#include "areacode.h"

#include <algorithm>

#include "platform/ini.h"
#include "platform/paths.h"

namespace mintor {
namespace {

constexpr std::string_view kToolchainIni = "VK-Sorrel.ini";
constexpr std::string_view kSection = "Area Code";
constexpr std::uint16_t kAreaWords[8] = {0x00FF, 0x40BF, 0x807F, 0xB04F, 0xC03F, 0xD02F, 0xE01F, 0xF00F};
constexpr std::size_t kCompanySize = 32;

}  // namespace

std::array<std::uint8_t, kAreaBlockSize> AreaCodeBlock(const std::string& programFolder) {
  const std::string ini = plat::ResolveFixedName(programFolder, kToolchainIni);
  std::array<std::uint8_t, kAreaBlockSize> block{};
  const auto area = static_cast<std::int32_t>(plat::ini::ReadInt(ini, kSection, "Area", -1));
  // An area outside 0..7, or a missing one (-1), gives word 0. Area 2 gives 0x807F, stored low
  // byte first as 7F 80.
  const std::uint16_t word = area >= 0 && area <= 7 ? kAreaWords[area] : 0;
  block[0] = static_cast<std::uint8_t>(word & 0xFF);
  block[1] = static_cast<std::uint8_t>(word >> 8);

  const std::string company = plat::ini::ReadString(ini, kSection, "Company");
  // A name over 32 bytes is cut; a shorter one leaves zeros, whose complements at 34..65 are 0xFF.
  std::copy_n(company.begin(), std::min(company.size(), kCompanySize), block.begin() + 2);
  for (std::size_t i = 0; i < kCompanySize; ++i) block[34 + i] = static_cast<std::uint8_t>(~block[2 + i]);

  // Bit 31 is set whatever the INI's ID holds; the ID is stored low byte first at 66..69.
  const std::uint32_t id = plat::ini::ReadInt(ini, kSection, "ID", 0) | 0x80000000u;
  for (std::size_t i = 0; i < 4; ++i) {
    block[66 + i] = static_cast<std::uint8_t>(id >> (8 * i));
    block[70 + i] = static_cast<std::uint8_t>(~block[66 + i]);
  }
  return block;
}

}  // namespace mintor
