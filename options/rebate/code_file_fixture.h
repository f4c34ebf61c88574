// Code files laid out as the code generator writes them, for the tests of
// the recovery library and of the tools over it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rebate {

using Bytes = std::vector<std::uint8_t>;

struct Block {
  std::uint16_t type;
  Bytes data;
};

// A code file laid out as the code generator writes one: header, directory, blocks.
inline std::string CodeFile(const std::string& chip, const std::vector<Block>& blocks, const char* mark = "CD") {
  Bytes file(256, 0);
  file[0] = static_cast<std::uint8_t>(mark[0]);
  file[1] = static_cast<std::uint8_t>(mark[1]);
  const std::size_t end = 32 + 10 * blocks.size();
  file[2] = static_cast<std::uint8_t>(end);
  std::copy(chip.begin(), chip.end(), file.begin() + 6);
  file[20] = 32;
  std::size_t at = 32;
  for (const Block& b : blocks) {
    const std::size_t offset = file.size();
    file.insert(file.end(), b.data.begin(), b.data.end());
    const std::uint32_t length = static_cast<std::uint32_t>(b.data.size());
    const Bytes entry{static_cast<std::uint8_t>(b.type), 0, static_cast<std::uint8_t>(length),
                      static_cast<std::uint8_t>(length >> 8), 0, 0, static_cast<std::uint8_t>(offset),
                      static_cast<std::uint8_t>(offset >> 8), 0, 0};
    std::copy(entry.begin(), entry.end(), file.begin() + at);
    at += 10;
  }
  return std::string(file.begin(), file.end());
}

}  // namespace rebate
