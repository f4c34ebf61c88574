// The remote identification block (BFH) of the code file, from the section
// "Area Code" of the toolchain INI.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace mintor {

inline constexpr std::size_t kAreaBlockSize = 74;

std::array<std::uint8_t, kAreaBlockSize> AreaCodeBlock(const std::string& programFolder);

}  // namespace mintor
