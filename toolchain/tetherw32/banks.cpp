/*
 * Keeps each bank's blocks in start order and builds the ROM and RAM bank lists from the chip
 * information. Enter inserts one block in place, Merge enters only the uncovered parts of a range,
 * and RemoveSectionsMarked drops the blocks whose section carries a given combine code.
 */
#include "banks.h"

#include <algorithm>

namespace tether {

void Bank::Enter(const Block& block) {
  // upper_bound puts a block after those with the same start, so equal starts keep their entry
  // order.
  auto at = std::upper_bound(blocks.begin(), blocks.end(), block.start,
                             [](std::uint32_t start, const Block& b) { return start < b.start; });
  blocks.insert(at, block);
}

// Existing blocks [0x10,0x20) and [0x30,0x40) with [0x18,0x38) merged give the one part
// [0x20,0x30).
void Bank::Merge(const Block& block) {
  std::uint32_t from = block.start;
  const std::uint32_t to = block.End();
  std::vector<Block> parts;
  for (const Block& b : blocks) {
    if (from >= to) break;
    if (b.End() <= from || b.length == 0) continue;
    if (b.start >= to) break;
    if (b.start > from) parts.push_back({from, b.start - from, block.module, block.section});
    from = std::max(from, b.End());
  }
  if (from < to) parts.push_back({from, to - from, block.module, block.section});
  // Parts are entered after the walk, since inserting during it would disturb the loop over
  // blocks.
  for (const Block& p : parts) Enter(p);
}

void Bank::RemoveSectionsMarked(std::uint8_t combineCode) {
  std::erase_if(blocks, [combineCode](const Block& b) { return b.section->combineCode == combineCode; });
}

Banks BuildBanks(const toolshared::McuInformation& chip) {
  Banks banks;
  // romLast 0x2FFF gives 12288 words: bank 0 of 8192 and bank 1 of 4096, both sized in bytes
  // through the chip width.
  const std::uint64_t words = static_cast<std::uint64_t>(chip.romLast) + 1;
  for (std::uint64_t first = 0, k = 0; first < words; first += kRomBankWords, ++k) {
    const std::uint64_t count = std::min<std::uint64_t>(kRomBankWords, words - first);
    banks.rom.push_back({static_cast<std::uint16_t>(k), 0, static_cast<std::uint32_t>(count * chip.Width()), false, {}});
  }
  auto size = [](const toolshared::RamRange& r) { return r.last >= r.first ? r.last - r.first + 1u : 0u; };
  // Flag bit 0x80 closes a bank. A RAM bank entry is numbered by the high byte of its first
  // address and starts at the low byte.
  banks.ram.push_back({0, chip.mainRam.first, size(chip.mainRam), (chip.mainRam.flags & 0x80) != 0, {}});
  for (const toolshared::RamRange& r : chip.ramBanks)
    banks.ram.push_back({static_cast<std::uint16_t>(r.first >> 8), static_cast<std::uint32_t>(r.first & 0xFF), size(r),
                         (r.flags & 0x80) != 0, {}});
  return banks;
}

}  // namespace tether
