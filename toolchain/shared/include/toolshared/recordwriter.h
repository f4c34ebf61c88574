// RecordStreamWriter: builds records in an output buffer and touches the file
// once per buffer. A record's length is patched after its body, in the buffer
// when the field is still there, else by seeking back in the file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

namespace toolshared {

enum class RecordWriteError {
  kNone,
  kWrite,       // the file took fewer bytes than given
  kSeek,        // moving to the length field or back failed
  kTooLong,     // the body does not fit a 16-bit length field
  kIndexRange,  // an index above 32,767
};

class RecordStreamWriter {
 public:
  static constexpr std::size_t kLinkerBuffer = 8192;
  static constexpr std::size_t kLibraryBuffer = 512;

  // Writes from the file's current position on.
  RecordStreamWriter(std::FILE* file, std::size_t bufferSize);

  void BeginRecord(std::uint8_t type);
  void PutRecordByte(std::uint8_t value);
  void PutRecordWord(std::uint16_t value);
  void PutRecordLong(std::uint32_t value);
  void PutRecordIndex(std::uint32_t value);
  // Patches the length and puts the checksum. False once any error occurred.
  [[nodiscard]] bool EndRecord();
  // Writes what is left in the buffer. False once any error occurred.
  [[nodiscard]] bool FlushRecords();

  // The first error met; later calls do nothing once it is set.
  RecordWriteError Error() const { return error_; }

 private:
  void PutRaw(std::uint8_t value);
  bool WriteBuffer();
  bool PatchLengthInFile(std::uint8_t low, std::uint8_t high);

  std::FILE* file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t used_ = 0;
  long bufferStart_ = 0;  // file position of buffer_[0]
  long lengthAt_ = 0;     // file position of the open record's length field
  std::size_t bodyCount_ = 0;
  std::uint8_t sum_ = 0;
  RecordWriteError error_ = RecordWriteError::kNone;
};

}  // namespace toolshared
