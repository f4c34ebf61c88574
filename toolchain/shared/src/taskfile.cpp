/*
 * Builds the fixed-size task header: the letters T and K, a version text, the image's offset and
 * size as little-endian dwords, and a chip name, with all other bytes zero.
 */
#include "toolshared/taskfile.h"

#include <algorithm>

namespace toolshared {
namespace {

void PutText(std::array<std::uint8_t, kTaskHeaderSize>& header, std::size_t offset, std::size_t size,
             std::string_view text) {
  // At most size - 1 bytes are copied, so each text field keeps a zero last byte; longer text is
  // cut.
  const std::size_t count = std::min(text.size(), size - 1);
  std::copy_n(text.begin(), count, header.begin() + static_cast<std::ptrdiff_t>(offset));
}

void PutDword(std::array<std::uint8_t, kTaskHeaderSize>& header, std::size_t offset, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) header[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::array<std::uint8_t, kTaskHeaderSize> EncodeTaskHeader(std::string_view version, std::uint32_t imageSize,
                                                           std::string_view chipName) {
  std::array<std::uint8_t, kTaskHeaderSize> header{};
  header[0] = 'T';
  header[1] = 'K';
  PutText(header, kTaskVersionOffset, kTaskVersionSize, version);
  // The image offset equals the header size, so the image starts right after the header.
  PutDword(header, kTaskImageOffsetField, kTaskHeaderSize);
  PutDword(header, kTaskImageSizeField, imageSize);
  PutText(header, kTaskChipNameOffset, kTaskChipNameSize, chipName);
  return header;
}

}  // namespace toolshared
