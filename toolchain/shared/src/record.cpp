/*
 * Frames records as a type byte, a little-endian length counting body plus checksum, the body, and
 * a checksum byte that makes the byte sum zero modulo 256. ReadToolRecord reads one record from a
 * FILE and verifies that sum. AppendToolRecord and WriteToolRecord build records. RecordBody
 * collects body fields through chained calls for the AppendToolRecord overload, which refuses a
 * body marked not whole.
 */
#include "toolshared/record.h"

#include <cstdio>
#include <new>

#include "toolshared/recordindex.h"

namespace toolshared {

// Negates the byte sum modulo 256: bytes 8A 01 00 sum to 8B, giving 75. Over a whole record,
// checksum included, the result is therefore 0.
std::uint8_t RecordChecksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  return static_cast<std::uint8_t>(-sum);
}

std::string ObjectRecordLengthFault(std::uint8_t type, std::size_t length) {
  if (length <= kMaxObjectRecordLength) return {};
  char text[120];
  std::snprintf(text, sizeof text, "record %02XH is %zu bytes long, and an object record holds at most %zu", type,
                length, kMaxObjectRecordLength);
  return text;
}

int ReadToolRecord(std::FILE* file, ToolRecord& record) {
  record.bytes.clear();
  std::uint8_t head[3];
  // Fewer than three bytes, a clean end of file included, is reported as the end.
  if (std::fread(head, 1, 3, file) != 3) return kRecordEnd;
  const std::size_t length = static_cast<std::size_t>(head[1] | (head[2] << 8));
  // A zero length leaves no room for the checksum: the record cannot be sound.
  if (length == 0) return kRecordBadSum;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(length + 3);
  } catch (const std::bad_alloc&) {
    return kRecordNoMemory;
  }
  bytes[0] = head[0];
  bytes[1] = head[1];
  bytes[2] = head[2];
  // A body cut short by the file's end is also reported as kRecordEnd, and record stays empty.
  if (std::fread(bytes.data() + 3, 1, length, file) != length) return kRecordEnd;
  // The sum runs over header, body and checksum, so any sound record gives 0.
  if (RecordChecksum(bytes) != 0) return kRecordBadSum;
  record.bytes = std::move(bytes);
  return kRecordOk;
}

bool AppendToolRecord(std::vector<std::uint8_t>& out, std::uint8_t type, std::span<const std::uint8_t> body) {
  if (body.size() > kMaxRecordBody) return false;
  const std::size_t start = out.size();
  // The length field counts the checksum byte too: a 3-byte body gives 4.
  const std::size_t length = body.size() + 1;
  out.reserve(start + length + 3);
  out.push_back(type);
  out.push_back(static_cast<std::uint8_t>(length & 0xFF));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.insert(out.end(), body.begin(), body.end());
  // Only bytes from start are summed, so whatever out held before does not enter the checksum.
  out.push_back(RecordChecksum(std::span<const std::uint8_t>(out.data() + start, out.size() - start)));
  return true;
}

bool AppendToolRecord(std::vector<std::uint8_t>& out, std::uint8_t type, const RecordBody& body) {
  return body.Whole() && AppendToolRecord(out, type, std::span<const std::uint8_t>(body.Data()));
}

int WriteToolRecord(std::FILE* file, std::uint8_t type, std::span<const std::uint8_t> body) {
  std::vector<std::uint8_t> bytes;
  try {
    if (!AppendToolRecord(bytes, type, body)) return kRecordTooLong;
  } catch (const std::bad_alloc&) {
    return kRecordNoMemory;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return kRecordShortWrite;
  return kRecordOk;
}

RecordBody& RecordBody::Byte(std::uint8_t value) {
  data_.push_back(value);
  return *this;
}

RecordBody& RecordBody::Word(std::uint16_t value) {
  data_.push_back(static_cast<std::uint8_t>(value & 0xFF));
  data_.push_back(static_cast<std::uint8_t>(value >> 8));
  return *this;
}

RecordBody& RecordBody::Dword(std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) data_.push_back(static_cast<std::uint8_t>(value >> shift));
  return *this;
}

RecordBody& RecordBody::Index(std::uint16_t value) {
  std::uint8_t coded[2];
  std::size_t n = EncodeRecordIndex(value, coded);
  data_.insert(data_.end(), coded, coded + n);
  return *this;
}

RecordBody& RecordBody::Name(std::string_view name) {
  // A length byte holds at most 255, so a longer name appends nothing and marks the body not
  // whole; later calls still append.
  if (name.size() > 0xFF) {
    whole_ = false;
    return *this;
  }
  data_.push_back(static_cast<std::uint8_t>(name.size()));
  data_.insert(data_.end(), name.begin(), name.end());
  return *this;
}

RecordBody& RecordBody::Bytes(const std::vector<std::uint8_t>& bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

}  // namespace toolshared
