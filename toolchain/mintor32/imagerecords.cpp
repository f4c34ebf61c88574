/*
 * Writes the typed records of an OTP or MTP image file through the shared record writer, turning
 * its failures into message numbers with the error line set. Head writes the optional C0H
 * information record and asks the project library for the format's layout. It then loads the task
 * image in at most five 65H records. Trailer closes the file with an 88H record holding the
 * configuration version. The two free helpers reshape bytes before they are loaded.
 */
#include "imagerecords.h"

#include <algorithm>
#include <new>

#include "messages.h"
#include "platform/binio.h"
#include "toolshared/record.h"

namespace mintor {
namespace {

constexpr std::uint8_t kInformation = 0xC0;
constexpr std::uint8_t kLoad = 0x65;
constexpr std::uint8_t kComment = 0x88;

}  // namespace

int ImageRecordWriter::Record(std::uint8_t type, std::span<const std::uint8_t> body) {
  const int result = toolshared::WriteToolRecord(file_, type, body);
  if (result == toolshared::kRecordNoMemory) {
    errorLine_ = ErrorLine(kNoMemory);
    return kNoMemory;
  }
  if (result != toolshared::kRecordOk) {
    errorLine_ = ErrorLine(kCannotWrite, {output_});
    return kCannotWrite;
  }
  return 0;
}

int ImageRecordWriter::Information(std::uint32_t formatId) {
  const std::uint16_t size = GetInfoStructSize(formatId);
  if (size == 0) return 0;
  std::vector<std::uint8_t> body(2 + size, 0);
  // The body begins with the format number's two high bytes, lower one first: 0x12345678 gives 34
  // 12.
  body[0] = static_cast<std::uint8_t>(formatId >> 16);
  body[1] = static_cast<std::uint8_t>(formatId >> 24);
  GetInfoStruct(formatId, body.data() + 2, size);
  return Record(kInformation, body);
}

int ImageRecordWriter::Head(std::uint32_t formatId, const TaskImage& task, OidInfo& oid) {
  if (int r = Information(formatId)) return r;
  // Cleared first, so any field the library leaves untouched reads as zero.
  oid = OidInfo{};
  if (!GetOIDINFO(formatId, &oid)) {
    errorLine_ = ErrorLine(kNoOtpSupport, {task.chipName, Hex8(formatId)});
    return kNoOtpSupport;
  }
  return Image(oid, task);
}

int ImageRecordWriter::Load(std::uint32_t address, std::span<const std::uint8_t> bytes) {
  plat::LeWriter body;
  body.U32(address);
  body.Bytes(bytes.data(), bytes.size());
  return Record(kLoad, body.Data());
}

int ImageRecordWriter::LoadSplit(std::uint32_t address, std::span<const std::uint8_t> bytes,
                                 std::size_t maxRecords) {
  // Stops after maxRecords even if bytes remain. For example, 0x1A000 bytes become records of
  // 0xC000, 0xC000 and 0x2000 at address, address+0xC000 and address+0x18000.
  for (std::size_t done = 0, n = 0; done < bytes.size() && n < maxRecords; ++n) {
    const std::size_t take = std::min(kMaxLoadBytes, bytes.size() - done);
    if (int r = Load(address + static_cast<std::uint32_t>(done), bytes.subspan(done, take))) return r;
    done += take;
  }
  return 0;
}

int ImageRecordWriter::Image(const OidInfo& oid, const TaskImage& task) {
  if (oid.imageLength == 0) return 0;
  // At most five records of 0xC000 bytes (0x3C000 bytes) are loaded. A longer layout is cut, and a
  // task image shorter than the layout is padded with zeros.
  const std::size_t length = std::min<std::size_t>(oid.imageLength, kMaxLoadBytes * kMaxImageRecords);
  std::vector<std::uint8_t> image;
  try {
    image.assign(length, 0);
  } catch (const std::bad_alloc&) {
    errorLine_ = ErrorLine(kNoMemory);
    return kNoMemory;
  }
  std::copy_n(task.image.begin(), std::min(length, task.image.size()), image.begin());
  return LoadSplit(oid.imageAddress, image, kMaxImageRecords);
}

int ImageRecordWriter::Trailer(std::uint16_t cfgVersion) {
  const std::uint8_t body[4] = {0, 2, static_cast<std::uint8_t>(cfgVersion & 0xFF),
                                static_cast<std::uint8_t>(cfgVersion >> 8)};
  return Record(kComment, body);
}

std::vector<std::uint8_t> MoveOddBytes(std::vector<std::uint8_t> data) {
  for (std::size_t i = 1; i < data.size(); i += 2) {
    if (data[i] == 0) continue;
    // The even byte that was there is overwritten. For example, 11 22 33 44 becomes 11 00 22 00.
    if (i + 1 < data.size()) data[i + 1] = data[i];
    data[i] = 0;
  }
  return data;
}

std::array<std::uint8_t, 10> PackUserData(std::span<const std::uint8_t> userData) {
  std::array<std::uint8_t, 10> out{};
  auto at = [&](std::size_t i) -> std::uint8_t { return i < userData.size() ? userData[i] : 0; };
  for (std::size_t i = 0; i < out.size(); i += 2) {
    const std::uint8_t a = at(i), b = at(i + 1);
    // Bit 0 of b moves to bit 7 of the first byte. The second byte keeps b's bit 7 with the other
    // bits shifted down. For example, (01, 83) gives (81, C1); bytes past the end of the user data
    // count as 0.
    out[i] = static_cast<std::uint8_t>(a | ((b & 1) << 7));
    out[i + 1] = static_cast<std::uint8_t>((b >> 1) | (b & 0x80));
  }
  return out;
}

}  // namespace mintor
