// ChipConfigFile (.CFG): the mark "CFG", a seed byte, then one scrambled byte
// per plain byte. The descrambler writes the plain text to a file of the
// caller's; the packer is its inverse, for the tool that stores our files.
//
// The scrambling constants (ours, used alike by both directions):
//   - the first stored byte is the plain byte rotated left by 3 bits;
//   - every later stored byte is its plain byte rotated left by
//     (p + (p >> 3)) & 7 bits, p being the stored byte before it;
//   - seed + the sum of all stored bytes + 0x5C is 0 modulo 256.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace toolshared {

enum CfgResult : int {
  kCfgOk = 0,
  kCfgSourceOpen = 1,
  kCfgTargetCreate = 2,
  kCfgRead = 3,
  kCfgWrite = 4,
  kCfgSourceClose = 5,
  kCfgTargetClose = 6,
  kCfgNotConfig = 7,  // no "CFG" mark, or the additive check fails
};

// Far beyond any chip's configuration: a larger file, like a named pipe or a
// device, does not open (kCfgSourceOpen).
inline constexpr std::size_t kMostCfgBytes = std::size_t{16} << 20;

inline constexpr std::uint8_t kCfgFirstRotation = 3;
inline constexpr std::uint8_t kCfgCheckAdjustment = 0x5C;

// The rotation of a stored byte that follows `previousStored`.
constexpr unsigned CfgRotationAfter(std::uint8_t previousStored) {
  return static_cast<unsigned>(previousStored + (previousStored >> 3)) & 7u;
}

int DescrambleCfgFile(const std::string& sourcePath, const std::string& targetPath);
// The same into memory, for readers that need no plain copy on disk; `plain`
// holds what was descrambled, also when the result is not kCfgOk.
int DescrambleCfgToText(const std::string& sourcePath, std::string& plain);

// The stored form of a plain text (mark, seed, scrambled bytes). An empty
// text has no stored form the descrambler accepts and gives an empty result.
std::vector<std::uint8_t> ScrambleCfgText(std::span<const std::uint8_t> plain);

}  // namespace toolshared
