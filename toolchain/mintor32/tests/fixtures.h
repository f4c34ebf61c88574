// Small task, option and data files built by hand from their layouts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framing.h"
#include "scratch_folder.h"

namespace mintor::test {

using Bytes = std::vector<std::uint8_t>;
using toolshared::test::Concat;
using toolshared::test::Framed;

// Low byte first; the casts drop everything above bit 15, so Le16(0x12345) gives {0x45, 0x23}.
inline Bytes Le16(std::uint32_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
inline Bytes Le32(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}
// The characters are copied byte for byte, with no terminating zero.
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// "TK", "V8.1" in six bytes, image offset 32, image size, chip name in 16 bytes, image.
inline Bytes TaskFile(const std::string& chip, const Bytes& image, std::uint32_t sizeField) {
  // The chip name is zero-padded to 16 bytes, so the image starts at byte 32 = 2 + 6 + 4 + 4 + 16,
  // matching the offset field written below.
  Bytes name(16, 0);
  std::copy(chip.begin(), chip.end(), name.begin());
  return Concat({Text("TK"), {'V', '8', '.', '1', 0, 0}, Le32(32), Le32(sizeField), name, image});
}
// The size field matches the real image length here; the three-argument form lets tests claim a
// size that disagrees with the bytes.
inline Bytes TaskFile(const std::string& chip, const Bytes& image) {
  return TaskFile(chip, image, static_cast<std::uint32_t>(image.size()));
}

// Defaults for OptionFile; tests change single fields to get a variant.
struct OptionLayout {
  std::string chip = "VK58G21";
  std::uint32_t binaryOffset = 0x100;
  std::uint32_t binarySize = 8;
  std::uint32_t bodyOffset = 0x110;
  Bytes bodyOption{0x01, 0x02, 0x00, 0x04};
  std::uint16_t cfgVersion = 0x0001;
  std::uint16_t opnVersion = 0x0002;
  Bytes extra;  // more records before the end record
};

// Each 0x88 record begins with two bytes {0, n}; the chip name adds a length byte. The 0x50 record
// carries the body option with a 16-bit length, `extra` goes before the 0x8A end record, and the
// records always come in this order.
inline Bytes OptionFile(const OptionLayout& o) {
  return Concat({
      Framed(0x48, Concat({{7}, Text("TRELLIS")})),
      Framed(0x88, Concat({{0, 1, static_cast<std::uint8_t>(o.chip.size())}, Text(o.chip)})),
      Framed(0x88, Concat({{0, 2}, Le16(o.cfgVersion)})),
      Framed(0x88, Concat({{0, 4}, Le16(o.opnVersion)})),
      Framed(0x88, Concat({{0, 6}, Le32(o.binaryOffset), Le32(o.binarySize)})),
      Framed(0x50, Concat({Le32(o.bodyOffset), Le16(static_cast<std::uint32_t>(o.bodyOption.size())), o.bodyOption})),
      o.extra,
      Framed(0x8A, {0}),
  });
}

// Raw bytes followed by their 16-bit sum.
inline Bytes DataFile(const Bytes& data) {
  // The sum is kept in 32 bits and masked on output, so 258 bytes of 0xFF (65790) store 0x00FE.
  std::uint32_t sum = 0;
  for (std::uint8_t b : data) sum += b;
  return Concat({data, Le16(sum & 0xFFFF)});
}

inline void Put(const std::string& path, const Bytes& bytes) {
  plat::testing::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}
inline Bytes Get(const std::string& path) {
  const std::string s = plat::testing::ReadBytes(path);
  return Bytes(s.begin(), s.end());
}

inline Bytes Pattern(std::size_t n) {
  Bytes b(n);
  // Because 13 is odd, the values run through all 256 bytes before repeating (0x01, 0x0E, 0x1B,
  // ...), so a shifted copy does not compare equal.
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 13 + 1);
  return b;
}

}  // namespace mintor::test
