// CodFile (.COD, .CV): a 256-byte header with a directory of blocks (16-bit
// type, 32-bit length, 32-bit file offset), then the blocks. Mintor32 writes
// it; this is the one reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolshared {

inline constexpr std::size_t kCodHeaderSize = 256;
// Far beyond any code file; a larger file, a named pipe or a device is not read.
inline constexpr std::size_t kMostCodFileBytes = std::size_t{64} << 20;
inline constexpr std::uint16_t kCodDirectoryOffset = 32;
inline constexpr std::size_t kCodEntrySize = 10;

enum CodBlockType : std::uint16_t {
  kCodProgramCode = 0xB0,
  kCodBodyOption = 0xB2,
  kCodSocket = 0xB3,
  kCodMisc = 0xBA,
  kCodVoice = 0xBC,
  kCodRemote = 0xBD,
  kCodRemoteId = 0xBF,
};

struct CodEntry {
  std::uint16_t type = 0;
  std::uint32_t length = 0;
  std::uint32_t offset = 0;
};

struct CodHeader {
  std::string chipName;  // up to 10 characters
  std::uint16_t cfgVersion = 0;
  std::uint16_t opnVersion = 0;
  std::vector<CodEntry> entries;  // up to the first entry of type 0
};

enum CodResult : int {
  kCodOk = 0,
  kCodOpen = 1,      // the file cannot be opened
  kCodCorrupt = 2,   // short header, no "CD" mark, a directory outside the header
};

// Reads the header and its directory.
int ReadCodHeader(const std::string& path, CodHeader& header);

// Reads one block's bytes; false when the block lies (partly) outside the file.
bool ReadCodBlock(const std::string& path, const CodEntry& entry, std::vector<std::uint8_t>& bytes);

}  // namespace toolshared
