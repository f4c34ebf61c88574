// RecordStreamReader: reads records through an 8,192-byte buffer, keeping the
// record's running byte sum and, once its length is known, its remaining length.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace toolshared {

enum class RecordReadError {
  kNone,
  kEndOfFile,   // the file ended inside a record
  kZeroIndex,   // an index of 0
  kBadSum,      // the record's byte sum is not zero
};

class RecordStreamReader {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  explicit RecordStreamReader(std::FILE* file);

  // Starts a record: the running sum restarts at its type byte; the length
  // word is read and becomes the remaining length (checksum included).
  // False at the end of the file or on an earlier error.
  bool BeginRecord(std::uint8_t& type, std::uint16_t& length);

  std::uint8_t GetRecordByte();
  std::uint16_t GetRecordWord();
  std::uint32_t GetRecordLong();
  std::uint16_t GetRecordIndex();  // 0 is an error
  // Takes the rest of the body unread, up to the checksum byte.
  void SkipRecordBody();
  // Reads the checksum byte and requires the running sum to be zero.
  bool CheckRecordSum();

  // Bytes of the record not yet taken, the checksum included.
  std::uint16_t Remaining() const { return remaining_; }
  // True when only the checksum byte is left.
  bool AtBodyEnd() const { return remaining_ <= 1; }
  std::uint8_t Sum() const { return sum_; }
  RecordReadError Error() const { return error_; }

 private:
  bool Take(std::uint8_t& value);
  bool Refill();

  std::FILE* file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint16_t remaining_ = 0;
  bool counting_ = false;
  std::uint8_t sum_ = 0;
  RecordReadError error_ = RecordReadError::kNone;
};

}  // namespace toolshared
