#include "toolshared/record.h"

#include <new>

namespace toolshared {

std::uint8_t RecordChecksum(std::span<const std::uint8_t> bytes) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
  return static_cast<std::uint8_t>(-sum);
}

int ReadToolRecord(std::FILE* file, ToolRecord& record) {
  record.bytes.clear();
  std::uint8_t head[3];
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
  if (std::fread(bytes.data() + 3, 1, length, file) != length) return kRecordEnd;
  if (RecordChecksum(bytes) != 0) return kRecordBadSum;
  record.bytes = std::move(bytes);
  return kRecordOk;
}

int WriteToolRecord(std::FILE* file, std::uint8_t type, std::span<const std::uint8_t> body) {
  if (body.size() > kMaxRecordBody) return kRecordTooLong;
  const std::size_t length = body.size() + 1;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.reserve(length + 3);
  } catch (const std::bad_alloc&) {
    return kRecordNoMemory;
  }
  bytes.push_back(type);
  bytes.push_back(static_cast<std::uint8_t>(length & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(length >> 8));
  bytes.insert(bytes.end(), body.begin(), body.end());
  bytes.push_back(RecordChecksum(bytes));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) return kRecordShortWrite;
  return kRecordOk;
}

}  // namespace toolshared
