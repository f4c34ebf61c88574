// ToolRecord: type byte, 16-bit little-endian length of the rest (body plus
// checksum), body, and a checksum byte that makes the byte sum of the whole
// record zero. The whole-record reader and writer of the code generator and
// the loader.
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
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

// The longest length field (body and checksum) of an object module's record
// that a library takes in: its manager adds no object holding a record of
// 8000H bytes or more, so no object is framed longer. The linker, and a copy
// of a module already in a library, read a record of any length.
inline constexpr std::size_t kMaxObjectRecordLength = 0x7FFF;

// Why a record of `type` whose length field is `length` cannot stand in an
// object module, naming the record; empty when it can.
std::string ObjectRecordLengthFault(std::uint8_t type, std::size_t length);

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

// Every record of the toolchain's files is framed here. Appends type, length
// (body size + 1), body and checksum to `out`; a body longer than
// kMaxRecordBody cannot be framed: nothing is appended and the answer is false.
[[nodiscard]] bool AppendToolRecord(std::vector<std::uint8_t>& out, std::uint8_t type,
                                    std::span<const std::uint8_t> body);

// The body of one record, built field by field in the encodings the toolchain's
// records share.
class RecordBody {
 public:
  RecordBody& Byte(std::uint8_t value);
  RecordBody& Word(std::uint16_t value);
  RecordBody& Dword(std::uint32_t value);
  RecordBody& Index(std::uint16_t value);  // one or two bytes
  // Length byte and characters. A name longer than its length byte can say
  // leaves the body unframeable.
  RecordBody& Name(std::string_view name);
  RecordBody& Bytes(const std::vector<std::uint8_t>& bytes);
  const std::vector<std::uint8_t>& Data() const { return data_; }
  // False once a field could not be written as given.
  bool Whole() const { return whole_; }

 private:
  std::vector<std::uint8_t> data_;
  bool whole_ = true;
};

// Frames `body` behind `out` as the span form does; false, with nothing
// appended, also when a field of it was not written whole.
[[nodiscard]] bool AppendToolRecord(std::vector<std::uint8_t>& out, std::uint8_t type, const RecordBody& body);

// Writes one whole record with one write; the length field is body size + 1.
[[nodiscard]] int WriteToolRecord(std::FILE* file, std::uint8_t type, std::span<const std::uint8_t> body);

}  // namespace toolshared
