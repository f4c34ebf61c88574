#include "usb/mtp_image.h"

#include <algorithm>
#include <vector>

#include "platform/binio.h"

namespace usb {

bool LoadImageFile(const std::string& path, ImageBuffer& buffer, int& usedSize) {
  // Through the reader of a user's files: a named pipe without a writer or a
  // device is refused at once, never waited on or read without end.
  std::vector<std::uint8_t> bytes;
  if (!plat::ReadFile(path, bytes, kMostImageFileBytes)) return false;
  std::fill_n(buffer.begin(), kImageSize, 0);
  if (bytes.size() > kMtpHeaderSize)
    std::copy_n(bytes.begin() + kMtpHeaderSize, std::min<std::size_t>(bytes.size() - kMtpHeaderSize, kImageSize),
                buffer.begin());
  usedSize = ImageUsedSize(buffer);
  return true;
}

int ImageUsedSize(const ImageBuffer& buffer) {
  for (int i = kImageSize - 1; i >= 0; --i)
    if (buffer[i] != 0) return i;
  return 0;
}

double ImageSizeShare(int usedSize) {
  if (usedSize <= kReportBase) return 0.0;
  return std::min(100.0, (usedSize - kReportBase) * 100.0 / kReportSpan);
}

}  // namespace usb
