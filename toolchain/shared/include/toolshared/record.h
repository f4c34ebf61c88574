// ToolRecord: type byte, 16-bit little-endian length of the rest (body plus
// checksum), body, and a checksum byte that makes the byte sum of the whole
// record zero. The whole-record reader and writer of the code generator and
// the loader.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace toolshared {

enum RecordResult : int {
  kRecordOk = 0,
  kRecordEnd = 1,         // end of file or a short read (also before the type byte)
  kRecordShortWrite = 2,  // the file took fewer bytes than the record holds
  kRecordNoMemory = 3,
  kRecordBadSum = 4,      // byte sum not zero, or a length field of 0
  kRecordTooLong = 5,     // the body does not fit a 16-bit length field
};

// The largest body a record can carry: the length field counts the checksum too.
inline constexpr std::size_t kMaxRecordBody = 0xFFFE;

// One whole record as it stands in the file: L + 3 bytes.
struct ToolRecord {
  std::vector<std::uint8_t> bytes;

  std::uint8_t Type() const { return bytes[0]; }
  std::uint16_t Length() const { return static_cast<std::uint16_t>(bytes[1] | (bytes[2] << 8)); }
  std::span<const std::uint8_t> Body() const { return {bytes.data() + 3, bytes.size() - 4}; }
};

// The checksum byte for `bytes`: the two's complement of their sum.
std::uint8_t RecordChecksum(std::span<const std::uint8_t> bytes);

// Reads one whole record. On any result but kRecordOk `record` is left empty.
int ReadToolRecord(std::FILE* file, ToolRecord& record);

// Writes one whole record with one write; the length field is body size + 1.
int WriteToolRecord(std::FILE* file, std::uint8_t type, std::span<const std::uint8_t> body);

}  // namespace toolshared
