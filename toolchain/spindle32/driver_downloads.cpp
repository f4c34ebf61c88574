// Block transfers that only the kernel driver offers.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "adaptor.h"
#include "device_lock.h"
#include "driver.h"
#include "flash.h"
#include "messages.h"
#include "spindle/exports.h"
#include "timings.h"

namespace spindle {
namespace {

constexpr std::uint32_t kFlashDownloadFlagged = 0x90062484;
constexpr std::uint32_t kFlashDownloadPlain = 0x90062490;
constexpr std::uint32_t kVromDownload = 0x90062488;
constexpr std::uint32_t kUpload = 0x9006248C;
constexpr int kFlashPiece = 256;  // the NT-family driver's piece
// Piece size for VROM downloads and uploads.
constexpr int kBlockPiece = 2048;

bool RefusedOnAdaptor(const char* name) {
  if (getport() != kAdaptorPort) return false;
  ShowMessage(std::string("Internal Error(USB) : ") + name);
  return true;
}

// The body is the header built by Le from address, count and fourth, followed by count data bytes
// when bytes is non-null. Uploads pass null, so only the header goes out.
std::vector<std::uint8_t> Body(std::uint32_t address, int count, std::uint32_t fourth, const std::uint8_t* bytes) {
  std::vector<std::uint8_t> body = Le({{address, 4}, {static_cast<std::uint32_t>(count), 4}, {fourth, 4}});
  if (bytes != nullptr) body.insert(body.end(), bytes, bytes + count);
  return body;
}

}  // namespace
}  // namespace spindle

using namespace spindle;

extern "C" {

// Sends the data in 256-byte pieces, each at address plus its offset: 600 bytes go as 256, 256 and
// 88 at offsets 0, 256 and 512. A failed request, or a piece that returns exactly 1 output byte,
// ends with 0.
int VxD_FLASH_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth, int flag) {
  if (RefusedOnAdaptor("VxD_FLASH_Download")) return 0;
  if (byteCount <= 0) return 1;
  // Holds the device lock, when it can be had, across every piece of this export.
  ExportScope scope;
  const std::uint32_t code = flag != 0 ? kFlashDownloadFlagged : kFlashDownloadPlain;
  for (int done = 0; done < byteCount; done += kFlashPiece) {
    const int n = std::min(kFlashPiece, byteCount - done);
    std::uint8_t out[4] = {};
    std::uint32_t returned = 0;
    if (!DriverRequestInto(code, Body(address + static_cast<std::uint32_t>(done), n, fourth, data + done), out, returned))
      return 0;
    if (code == kFlashDownloadPlain) std::this_thread::sleep_for(SpindleTimings().plainFlashPause);
    if (returned == 1) return 0;
  }
  return 1;
}

int VxD_VROM_Download(const std::uint8_t* data, int byteCount, std::uint32_t address, std::uint32_t fourth) {
  if (RefusedOnAdaptor("VxD_VROM_Download")) return 0;
  ExportScope scope;
  for (int done = 0; done < byteCount; done += kBlockPiece) {
    const int n = std::min(kBlockPiece, byteCount - done);
    std::uint8_t out[4] = {};
    std::uint32_t returned = 0;
    if (!DriverRequestInto(kVromDownload, Body(address + static_cast<std::uint32_t>(done), n, fourth, data + done), out,
                           returned))
      return 0;
    // A 1-byte return ends the transfer and is a success only on the last piece. For example, 5000
    // bytes go at offsets 0, 2048 and 4096, and a 1-byte return on the 904-byte third piece gives
    // 1.
    if (returned == 1) return done + n >= byteCount ? 1 : 0;
  }
  return 1;
}

// done grows only for pieces that came back without a failed request or a 1-byte return, so the
// result is 1 only when every piece arrived, or when byteCount is not positive.
int VxD_Upload(std::uint8_t* destination, int byteCount, std::uint32_t address, std::uint32_t fourth) {
  if (RefusedOnAdaptor("VxD_Upload")) return 0;
  ExportScope scope;
  int done = 0;
  while (done < byteCount) {
    const int n = std::min(kBlockPiece, byteCount - done);
    std::uint32_t returned = 0;
    // The output is the caller's block, never more of it than remains.
    if (!DriverRequestInto(kUpload, Body(address + static_cast<std::uint32_t>(done), n, fourth, nullptr),
                           std::span(destination + done, static_cast<std::size_t>(n)), returned))
      break;
    if (returned == 1) break;
    done += n;
  }
  return done >= byteCount ? 1 : 0;
}

}  // extern "C"
