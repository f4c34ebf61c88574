// The ROM and RAM banks of the target chip and the blocks placed in them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "link_tables.h"

namespace tether {

inline constexpr std::uint32_t kRomBankWords = 8192;
inline constexpr std::uint32_t kRamBankBytes = 256;

// The space one placed section occupies; sorted by start within its bank.
struct Block {
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  std::size_t module = 0;
  const Section* section = nullptr;

  std::uint32_t End() const { return start + length; }
};

struct Bank {
  std::uint16_t number = 0;
  std::uint32_t start = 0;  // bytes
  std::uint32_t size = 0;   // bytes
  bool closed = false;      // receives only sections assigned to it
  std::vector<Block> blocks;

  std::uint32_t End() const { return start + size; }
  // Enters a block at its place in order.
  void Enter(const Block& block);
  // Enters only the parts of [start, start + length) that no block covers yet.
  void Merge(const Block& block);
  // Removes the blocks of every section whose combine code is `combineCode`.
  void RemoveSectionsMarked(std::uint8_t combineCode);
};

struct Banks {
  std::vector<Bank> rom;  // bank 0 upward, 8192 words each
  std::vector<Bank> ram;  // the main range, then the bank entries in record order
};

Banks BuildBanks(const toolshared::McuInformation& chip);

}  // namespace tether
