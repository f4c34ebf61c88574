// The records of an object module as the C compiler writes it and an object
// library stores it, and the chip information its MCUINFO record carries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolshared {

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

}  // namespace toolshared
