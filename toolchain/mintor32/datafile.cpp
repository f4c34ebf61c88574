/*
 * Loads the optional data file and checks its closing 16-bit little-endian sum over all the bytes
 * before it. On success it returns the bytes without the two sum bytes. A file shorter than two
 * bytes counts as a checksum error.
 */
#include "datafile.h"

#include "messages.h"
#include "platform/binio.h"

namespace mintor {
namespace {

// Far beyond any chip's data memory and its checksum.
constexpr std::size_t kMostDataFileBytes = std::size_t{64} << 20;

}  // namespace

int ReadDataFile(const std::string& path, std::vector<std::uint8_t>& data, std::string& errorLine) {
  data.clear();
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadFile(path, bytes, kMostDataFileBytes)) {
    errorLine = ErrorLine(kOpenError, {path});
    return kOpenError;
  }
  std::uint16_t sum = 0;
  const std::size_t n = bytes.size() < 2 ? 0 : bytes.size() - 2;
  for (std::size_t i = 0; i < n; ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
  // For example, 01 02 03 06 00 passes: 1+2+3 is 6, and the last two bytes read 0x0006.
  if (bytes.size() < 2 || (bytes[n] | (bytes[n + 1] << 8)) != sum) {
    errorLine = ErrorLine(kChecksumError, {path});
    return kChecksumError;
  }
  bytes.resize(n);
  data = std::move(bytes);
  return 0;
}

}  // namespace mintor
