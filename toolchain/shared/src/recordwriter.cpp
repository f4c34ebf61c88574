/*
 * Writes records through its own buffer, with bufferStart_ holding the file offset of buffer_[0].
 * BeginRecord writes the type and a zero length placeholder and remembers the field's offset. The
 * Put methods add body bytes to the sum and the count. EndRecord fills in the length, in the
 * buffer if it is still there and in the file otherwise, then appends the checksum. FlushRecords
 * writes what remains, and the first error sticks and stops all later output.
 */
#include "toolshared/recordwriter.h"

#include "toolshared/record.h"
#include "toolshared/recordindex.h"

namespace toolshared {

RecordStreamWriter::RecordStreamWriter(std::FILE* file, std::size_t bufferSize)
    : file_(file), buffer_(bufferSize) {
  const long at = std::ftell(file);
  // If the position cannot be read, offsets count from 0.
  bufferStart_ = at < 0 ? 0 : at;
}

void RecordStreamWriter::PutRaw(std::uint8_t value) {
  if (error_ != RecordWriteError::kNone) return;
  if (used_ == buffer_.size() && !WriteBuffer()) return;
  buffer_[used_++] = value;
}

bool RecordStreamWriter::WriteBuffer() {
  if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
    error_ = RecordWriteError::kWrite;
    return false;
  }
  // buffer_[0] now stands for the next unwritten file offset.
  bufferStart_ += static_cast<long>(used_);
  used_ = 0;
  return true;
}

void RecordStreamWriter::BeginRecord(std::uint8_t type) {
  PutRaw(type);
  sum_ = type;
  // The logical position bufferStart_ + used_ does not move when PutRaw flushes.
  lengthAt_ = bufferStart_ + static_cast<long>(used_);
  PutRaw(0);
  PutRaw(0);
  bodyCount_ = 0;
}

void RecordStreamWriter::PutRecordByte(std::uint8_t value) {
  PutRaw(value);
  sum_ = static_cast<std::uint8_t>(sum_ + value);
  ++bodyCount_;
}

void RecordStreamWriter::PutRecordWord(std::uint16_t value) {
  PutRecordByte(static_cast<std::uint8_t>(value & 0xFF));
  PutRecordByte(static_cast<std::uint8_t>(value >> 8));
}

void RecordStreamWriter::PutRecordLong(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) PutRecordByte(static_cast<std::uint8_t>(value >> shift));
}

void RecordStreamWriter::PutRecordIndex(std::uint32_t value) {
  std::uint8_t coded[2];
  const std::size_t n = EncodeRecordIndex(value, coded);
  if (n == 0) {
    if (error_ == RecordWriteError::kNone) error_ = RecordWriteError::kIndexRange;
    return;
  }
  for (std::size_t i = 0; i < n; ++i) PutRecordByte(coded[i]);
}

bool RecordStreamWriter::PatchLengthInFile(std::uint8_t low, std::uint8_t high) {
  if (std::fseek(file_, lengthAt_, SEEK_SET) != 0) {
    error_ = RecordWriteError::kSeek;
    return false;
  }
  // When the field's second byte opens the buffer, only the first is in the file.
  const bool secondInBuffer = lengthAt_ + 1 == bufferStart_;
  const std::uint8_t field[2] = {low, high};
  const std::size_t n = secondInBuffer ? 1 : 2;
  if (std::fwrite(field, 1, n, file_) != n) {
    error_ = RecordWriteError::kWrite;
    return false;
  }
  if (secondInBuffer) buffer_[0] = high;
  // Returning to bufferStart_, the end of written data, lets the next flush continue there.
  if (std::fseek(file_, bufferStart_, SEEK_SET) != 0) {
    error_ = RecordWriteError::kSeek;
    return false;
  }
  return true;
}

bool RecordStreamWriter::EndRecord() {
  if (error_ != RecordWriteError::kNone) return false;
  if (bodyCount_ > kMaxRecordBody) {
    error_ = RecordWriteError::kTooLong;
    return false;
  }
  // The length counts the checksum: a 3-byte body gives 04 00.
  const std::size_t length = bodyCount_ + 1;
  const auto low = static_cast<std::uint8_t>(length & 0xFF);
  const auto high = static_cast<std::uint8_t>(length >> 8);
  // Both bytes are still in the buffer here: a flush between them would have put lengthAt_ below
  // bufferStart_.
  if (lengthAt_ >= bufferStart_) {
    const auto at = static_cast<std::size_t>(lengthAt_ - bufferStart_);
    buffer_[at] = low;
    buffer_[at + 1] = high;
  } else if (!PatchLengthInFile(low, high)) {
    return false;
  }
  // The sum so far holds the type and body; adding the length bytes and negating makes the
  // record's total zero.
  PutRaw(static_cast<std::uint8_t>(-(sum_ + low + high)));
  return error_ == RecordWriteError::kNone;
}

bool RecordStreamWriter::FlushRecords() {
  if (error_ != RecordWriteError::kNone) return false;
  if (!WriteBuffer()) return false;
  if (std::fflush(file_) != 0) error_ = RecordWriteError::kWrite;
  return error_ == RecordWriteError::kNone;
}

}  // namespace toolshared
