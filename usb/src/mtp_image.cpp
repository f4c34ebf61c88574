#include "usb/mtp_image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace usb {

bool LoadImageFile(const std::string& path, ImageBuffer& buffer, int& usedSize) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::fill_n(buffer.begin(), kImageSize, 0);
  in.seekg(kMtpHeaderSize);
  if (in) in.read(reinterpret_cast<char*>(buffer.data()), kImageSize);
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
