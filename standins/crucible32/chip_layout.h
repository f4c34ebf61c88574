// The target chip's memory layout for the object's MCUINFO record, read from
// the [PROGRAM] section of the chip's configuration file beside the compiler.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "toolshared/objectmodule.h"

namespace crucible {

// From the plain configuration text: "ROM, first, last, bits" gives the ROM
// range and width, the first "BANK, n, first, last" the main RAM range and
// later ones the RAM bank entries, "STACK, n" the further value. No ROM line
// or no BANK line: nothing.
std::optional<toolshared::McuInformation> ParseChipLayout(std::string_view plainText);

// The plain copy of a chip configuration in TMP while it is read.
inline constexpr char kChipScratchPrefix[] = "~ccf";

// Descrambles "<chip>.CFG" in `folder` and parses it.
std::optional<toolshared::McuInformation> LoadChipLayout(const std::string& folder, const std::string& chip);

}  // namespace crucible
