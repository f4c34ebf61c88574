// The records of an object module as the C compiler writes it and an object
// library stores it, and the chip information its MCUINFO record carries.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace toolshared {

// Far beyond any object module or object library: a larger file, like a named
// pipe or a device, is not opened.
inline constexpr std::size_t kMostObjectFileBytes = std::size_t{64} << 20;

enum ObjectRecordType : std::uint8_t {
  kSrcFileRecord = 0x70,
  kDbgSymRecord = 0x76,
  kTypDefRecord = 0x7A,
  kTheadrRecord = 0x80,
  kMcuInfoRecord = 0x82,      // ROM range in words
  kMcuInfoLongRecord = 0x83,  // ROM range in dwords
  kFixMthRecord = 0x84,
  kComentRecord = 0x88,
  kModEndRecord = 0x8A,
  kExtDefRecord = 0x8C,
  kPubDefRecord = 0x90,
  kLinNumRecord = 0x94,
  kLNamesRecord = 0x96,
  kSegDefRecord = 0x98,
  kGrpDefRecord = 0x9A,
  kFixuppRecord = 0x9C,
  kCallRelRecord = 0x9E,
  kLeDataRecord = 0xA0,
  kUnnamedA2Record = 0xA2,
  kBlkDefRecord = 0xC2,
};

struct RamRange {
  std::uint16_t first = 0;  // bank number in the high byte, offset in the low byte
  std::uint16_t last = 0;
  std::uint8_t flags = 0;   // bit 7: closed to automatic placement
};

// The chip's memory layout as the record holds it.
struct McuInformation {
  std::uint8_t widthCode = 0;  // bytes per ROM word minus one
  std::uint16_t fill = 0;
  std::uint32_t romFirst = 0;  // word addresses
  std::uint32_t romLast = 0;
  std::uint16_t further = 0;
  RamRange mainRam;
  std::vector<RamRange> ramBanks;

  unsigned Width() const { return widthCode + 1u; }
};

// SEGDEF attribute byte: alignment code in bits 7-5, combine code in bits 4-2.
constexpr std::uint8_t SegmentAttributes(unsigned alignCode, unsigned combineCode) {
  return static_cast<std::uint8_t>(((alignCode & 7) << 5) | ((combineCode & 7) << 2));
}

struct TypeMember {
  std::uint8_t kind = 0;
  std::string name;
  std::uint16_t count = 0;  // member kinds 1 and 5 only
  std::uint8_t type = 0;
};

struct TypeDefinition {
  std::uint8_t localNumber = 0;
  std::uint8_t kind = 0;
  std::string name;
  std::uint16_t count = 0;     // kinds 1 and 5: the count or size
  std::uint8_t baseType = 0;   // kinds other than 2 and 3
  std::vector<TypeMember> members;  // kinds 2 and 3

  static bool HasCount(std::uint8_t kind) { return kind == 1 || kind == 5; }
  static bool HasMembers(std::uint8_t kind) { return kind == 2 || kind == 3; }
};

// The records that pass 2 and the debug file read.

struct DebugSymbolEntry {
  std::string name;
  std::uint16_t offset = 0;  // ROM words for code, bytes for data, bits for type 2
  std::uint8_t type = 0;
  bool operator==(const DebugSymbolEntry&) const = default;
};

struct DebugSymbols {  // DBGSYM
  std::uint16_t sourceFile = 0;
  std::uint16_t section = 0;
  std::uint8_t kind = 0;  // 1: code, else data
  std::vector<DebugSymbolEntry> entries;
  bool operator==(const DebugSymbols&) const = default;
};

struct LineNumbers {  // LINNUM
  std::uint16_t sourceFile = 0;
  std::uint16_t section = 0;
  std::uint8_t kept = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> linesAndOffsets;
  bool operator==(const LineNumbers&) const = default;
};

struct BlockDefinition {  // BLKDEF
  std::uint16_t block = 0;
  std::uint16_t parent = 0;
  std::uint16_t firstLine = 0;  // line entries counted from 1
  std::uint16_t lastLine = 0;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> symbolPairs;  // DBGSYM entries counted from 1
  bool operator==(const BlockDefinition&) const = default;
};

struct FixupItem {
  std::uint8_t byteOffset = 0;
  std::uint8_t sourceBit = 0;
  std::uint8_t destinationBit = 0;
  std::uint16_t mask = 0;
  bool operator==(const FixupItem&) const = default;
};

struct FixupTemplate {  // FIXMTH
  std::uint8_t number = 0;
  std::uint8_t kind = 0;  // 5: bit address, 3: bank number, other: plain address
  std::uint16_t unused1 = 0;
  std::uint16_t unused2 = 0;
  std::vector<FixupItem> items;
  bool operator==(const FixupTemplate&) const = default;
};

struct Fixup {  // one entry of FIXUPP
  std::uint16_t offset = 0;
  std::uint8_t templateNumber = 0;
  std::uint8_t resultKind = 0;  // 1 to 7
  std::uint8_t targetKind = 0;  // 0/8: a section of the module, 1/9: an external; 8 and 9 carry a displacement
  std::uint16_t index = 0;
  std::uint16_t displacement = 0;
  static bool HasDisplacement(std::uint8_t targetKind) { return targetKind == 8 || targetKind == 9; }
  bool operator==(const Fixup&) const = default;
};

struct DataRecord {  // LEDATA
  std::uint16_t section = 0;
  std::uint16_t offset = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const DataRecord&) const = default;
};

}  // namespace toolshared
