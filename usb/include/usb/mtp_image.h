// A target image (.MTP) as the board takes it: 16,384 bytes after a 55-byte
// header, in a 32,768-byte buffer whose upper half stays zero.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace usb {

constexpr int kMtpHeaderSize = 55;
constexpr int kImageSize = 16384;
constexpr int kImageBufferSize = 32768;
// The program memory above the board's first 2,048 bytes, which the size report measures.
constexpr int kReportBase = 2048;
constexpr int kReportSpan = 0x3800;

using ImageBuffer = std::array<std::uint8_t, kImageBufferSize>;

// The largest .MTP file the loader reads, far beyond any image file: only its
// header and the 16,384 bytes after it are used.
constexpr std::size_t kMostImageFileBytes = std::size_t{16} << 20;

// Loads the image of the .MTP file at `path` into bytes 0..16383 of `buffer`.
// Image bytes a short file does not supply are zero, never an earlier image's.
// false when the file does not open, or is no regular file of at most
// kMostImageFileBytes (a named pipe or a device is refused without waiting
// on it); `buffer` and `usedSize` are then untouched.
bool LoadImageFile(const std::string& path, ImageBuffer& buffer, int& usedSize);

// The index of the last nonzero image byte; 0 for an all-zero image.
int ImageUsedSize(const ImageBuffer& buffer);
// The smallest multiple of 64 that reaches past the used size (64 at least).
constexpr int DownloadLength(int usedSize) { return usedSize / 64 * 64 + 64; }
// The share of the upper 14,336 bytes the used size reaches, 0 to 100; an
// image that ends below them reports 0.
double ImageSizeShare(int usedSize);

}  // namespace usb
