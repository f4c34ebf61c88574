/*
 * Builds the simulated chip's settings: defaults first, then an identification from
 * BRIS_SIMULATOR_ID or, when that is unset, the ini's Chip/Id, and a dump path from
 * BRIS_SIMULATOR_DUMP or Dump/File.
 */
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/ini.h"
#include "simulated_chip.h"

namespace simulator {
namespace {

// Twelve hexadecimal bytes separated by blanks; anything else is not taken.
bool ParseIdentification(const std::string& text, std::array<std::uint8_t, kIdentificationSize>& out) {
  std::istringstream in(text);
  std::array<std::uint8_t, kIdentificationSize> bytes{};
  for (std::uint8_t& b : bytes) {
    unsigned value = 0;
    // Each token is read as hexadecimal: "A0" gives 0xA0, while "100" is over a byte and refuses
    // the whole text.
    if (!(in >> std::hex >> value) || value > 0xFF) return false;
    b = static_cast<std::uint8_t>(value);
  }
  std::string rest;
  // A thirteenth token refuses the text too; `out` is written only after all twelve read.
  if (in >> rest) return false;
  out = bytes;
  return true;
}

}  // namespace

ChipSettings DefaultChipSettings() {
  ChipSettings settings;
  settings.identification = {0x80, 0x01, 0xA0, 0x01, 0x41, 0x01, 0, 0, 0, 0, 0, 0};
  return settings;
}

ChipSettings ReadChipSettings(const std::string& iniPath) {
  ChipSettings settings = DefaultChipSettings();
  const char* id = std::getenv("BRIS_SIMULATOR_ID");
  const std::string idText = id != nullptr ? std::string(id) : plat::ini::ReadString(iniPath, "Chip", "Id");
  // A text that does not read leaves the default identification and is reported on standard error.
  if (!idText.empty() && !ParseIdentification(idText, settings.identification))
    std::fprintf(stderr, "Simulator: the identification \"%s\" is not twelve hexadecimal bytes\n", idText.c_str());
  const char* dump = std::getenv("BRIS_SIMULATOR_DUMP");
  settings.dumpPath = dump != nullptr ? std::string(dump) : plat::ini::ReadString(iniPath, "Dump", "File");
  return settings;
}

}  // namespace simulator
