// The four memory spaces of the emulator and the byte and block primitives
// on both transports.
#pragma once
#include <cstdint>

namespace spindle {

enum Space : int { kProgramSpace = 0, kDataSpace = 1, kTraceSpace = 2, kSystemSpace = 3 };
// Elements of one space never pass this count: addresses are 16 bits.
inline constexpr std::uint32_t kSpaceElements = 0x10000;

std::uint8_t ReadSpaceByte(int space, std::uint16_t address, int lane);
int WriteSpaceByte(int space, std::uint16_t address, std::uint8_t value, int lane);
int ReadSpaceBlock(int space, std::uint16_t address, std::uint8_t* destination, std::uint8_t count);
int WriteSpaceBlock(int space, std::uint16_t address, const std::uint8_t* data, std::uint8_t count);

// The progress callback of the downloads, when one is registered.
int CallProgress(int lane, int index, int value);
bool HasProgress();

}  // namespace spindle
