/*
 * Reads records from a FILE through a buffer. BeginRecord takes the type and length. The Get
 * methods take body fields while every byte joins a running sum and, once counting, reduces
 * remaining_. SkipRecordBody passes over the rest, and CheckRecordSum reads the checksum and tests
 * the sum. The first error sticks: later reads fail and yield 0.
 */
#include "toolshared/recordreader.h"

#include "toolshared/recordindex.h"

namespace toolshared {

RecordStreamReader::RecordStreamReader(std::FILE* file) : file_(file), buffer_(kBufferSize) {}

// False at end of file or on a read error, which Take turns into kEndOfFile.
bool RecordStreamReader::Refill() {
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  return end_ > 0;
}

bool RecordStreamReader::Take(std::uint8_t& value) {
  if (error_ != RecordReadError::kNone) return false;
  if (pos_ == end_ && !Refill()) {
    error_ = RecordReadError::kEndOfFile;
    return false;
  }
  value = buffer_[pos_++];
  sum_ = static_cast<std::uint8_t>(sum_ + value);
  if (counting_ && remaining_ > 0) --remaining_;
  return true;
}

bool RecordStreamReader::BeginRecord(std::uint8_t& type, std::uint16_t& length) {
  if (error_ != RecordReadError::kNone) return false;
  // A file that ends between records is no error: the caller meets its end here.
  if (pos_ == end_ && !Refill()) return false;
  sum_ = 0;
  // Counting stays off while the header is read, so only body bytes and the checksum reduce
  // remaining_, which starts at the length.
  counting_ = false;
  remaining_ = 0;
  type = GetRecordByte();
  length = GetRecordWord();
  if (error_ != RecordReadError::kNone) return false;
  remaining_ = length;
  counting_ = true;
  return true;
}

std::uint8_t RecordStreamReader::GetRecordByte() {
  std::uint8_t value = 0;
  return Take(value) ? value : 0;
}

std::uint16_t RecordStreamReader::GetRecordWord() {
  const std::uint8_t low = GetRecordByte();
  const std::uint8_t high = GetRecordByte();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::uint32_t RecordStreamReader::GetRecordLong() {
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) value |= static_cast<std::uint32_t>(GetRecordByte()) << shift;
  return value;
}

std::uint16_t RecordStreamReader::GetRecordIndex() {
  const std::uint8_t first = GetRecordByte();
  const std::uint16_t value =
      IsLongRecordIndex(first) ? DecodeRecordIndex(first, GetRecordByte()) : DecodeRecordIndex(first);
  // A decoded zero counts as an error, unless an earlier error is already kept.
  if (value == 0 && error_ == RecordReadError::kNone) error_ = RecordReadError::kZeroIndex;
  return value;
}

// Stops with one byte, the checksum, still unread, so CheckRecordSum reads it next.
void RecordStreamReader::SkipRecordBody() {
  while (remaining_ > 1 && error_ == RecordReadError::kNone) GetRecordByte();
}

bool RecordStreamReader::CheckRecordSum() {
  GetRecordByte();
  if (error_ != RecordReadError::kNone) return false;
  if (sum_ != 0) {
    error_ = RecordReadError::kBadSum;
    return false;
  }
  return true;
}

}  // namespace toolshared
