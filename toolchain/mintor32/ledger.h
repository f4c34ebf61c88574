// The project library Ledger32 (outside this system), linked by name: the
// information block and the image layout of each output format.
#pragma once
#include <cstdint>

extern "C" {

// The size of the format's information block; 0 means none.
std::uint16_t GetInfoStructSize(std::uint32_t formatId);
// Fills the format's information block (`size` bytes).
int GetInfoStruct(std::uint32_t formatId, void* buffer, std::uint16_t size);
// Non-zero when the format is supported; fills an OidInfo.
int GetOIDINFO(std::uint32_t formatId, void* info);

}

namespace mintor {

// The block GetOIDINFO fills: 32-bit fields, of which these are used.
struct OidInfo {
  std::uint32_t reserved;       // offset 0
  std::uint32_t imageAddress;   // 4
  std::uint32_t imageLength;    // 8
  std::uint32_t optionAddress;  // 12
  std::uint32_t optionLength;   // 16
  std::uint32_t idAddress;      // 20
  std::uint32_t idLength;       // 24
  std::uint32_t spare[9];
};

}  // namespace mintor
