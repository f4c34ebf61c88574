/*
 * Reads and writes offset files in one of two forms, chosen by the file's suffix. A .ofs file
 * holds 32 little-endian 32-bit integers, module by module and channel by channel. Any other name
 * is INI text with an ID/Signature key and sections M1 and M2 keyed ch00 to ch15. Every value read
 * is clamped to -128..127. A read returns either a full table with kOk or an error status with an
 * empty table.
 */
#include "offsets/offset_file.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "common/motion_paths.h"
#include "platform/binio.h"
#include "platform/ini.h"

namespace motion {
namespace {

constexpr char kSignature[] = "OFFSET";
// Room for 63 signature characters plus the terminating zero.
constexpr int kSignatureChars = 63;
constexpr const char* kSections[kModules] = {"M1", "M2"};
// Both forms are far smaller: 128 bytes, and about 600 bytes of text.
constexpr std::size_t kMostOffsetBinaryBytes = 4 * 1024;
constexpr std::size_t kMostOffsetTextBytes = 64 * 1024;

std::string ChannelKey(int channel) {
  char key[8];
  // Channel 3 gives "ch03", and channel 15 gives "ch15".
  std::snprintf(key, sizeof key, "ch%02d", channel);
  return key;
}

// Works in 64 bits, so any value from an int32 or from text fits before clamping: 300 becomes 127,
// and -1000 becomes -128.
int ClampOffset(std::int64_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, kLowestOffset, kHighestOffset)); }

// Every key into an empty file that then replaces the old one whole.
bool WriteTextKeys(const std::string& file, const OffsetValues& values) {
  std::vector<std::string> keys, texts;
  for (int module = 0; module < kModules; ++module)
    for (int channel = 0; channel < kChannels; ++channel) {
      char value[16];
      // Padded to width 4, so -5 is written as "  -5"; reading takes the leading integer, blanks
      // and all.
      std::snprintf(value, sizeof value, "%4d", values[module][channel]);
      keys.push_back(ChannelKey(channel));
      texts.emplace_back(value);
    }
  std::vector<plat::ini::Entry> entries{{"ID", "Signature", kSignature}};
  for (std::size_t k = 0; k < keys.size(); ++k)
    entries.push_back({kSections[k / kChannels], keys[k], texts[k]});
  return plat::ini::WriteStrings(file, entries, plat::ini::Start::kEmpty);
}

}  // namespace

bool IsBinaryOffsetFile(const QString& path) {
  return QFileInfo(path).suffix().compare(QLatin1String("ofs"), Qt::CaseInsensitive) == 0;
}

std::vector<std::uint8_t> EncodeOffsetBinary(const OffsetValues& values) {
  plat::LeWriter out;
  for (const auto& module : values)
    for (int v : module) out.I32(v);
  // 2 modules x 16 channels x 4 bytes = 128 bytes, kOffsetBinarySize.
  return std::move(out.Data());
}

FrameFileStatus WriteOffsetFile(const QString& path, const OffsetValues& values) {
  const std::string file = path.toStdString();
  bool ok = false;
  if (IsBinaryOffsetFile(path)) {
    ok = plat::WriteFileAtomic(file, EncodeOffsetBinary(values));
  } else {
    ok = WriteTextKeys(file, values);
  }
  return ok ? FrameFileStatus::kOk : FrameFileStatus::kCreateFailed;
}

OffsetReadResult ReadOffsetFile(const QString& path) {
  OffsetReadResult result;
  const std::string file = path.toStdString();
  if (IsBinaryOffsetFile(path)) {
    std::vector<std::uint8_t> bytes;
    // An EFBIG errno from the size-limited read is reported as an invalid format, and any other
    // failure as an open failure.
    if (!plat::ReadFile(file, bytes, kMostOffsetBinaryBytes))
      return {errno == EFBIG ? FrameFileStatus::kInvalidFormat : FrameFileStatus::kOpenFailed, {}};
    // A short file is a broken one: it would mix its values with the old ones.
    if (bytes.size() < kOffsetBinarySize) return {FrameFileStatus::kInvalidFormat, {}};
    // Only the first 128 bytes are read; a longer file up to the 4 KiB limit is accepted and its
    // extra bytes are ignored.
    plat::LeReader in(bytes);
    for (auto& module : result.values)
      for (int& v : module) v = ClampOffset(in.I32());
    return result;
  }
  // As for the frame text: a file the profile functions cannot read has no signature.
  if (CheckSmallFile(file, kMostOffsetTextBytes) != FrameFileStatus::kOk) return {FrameFileStatus::kInvalidFormat, {}};
  const plat::ini::Snapshot ini(file);  // read once for every key
  char signature[kSignatureChars + 1] = {};
  ini.ReadStringBuffer("ID", "Signature", "", signature, sizeof signature);
  // Compared without regard to case, so "offset" is accepted too.
  if (QString::fromUtf8(signature).compare(QLatin1String(kSignature), Qt::CaseInsensitive) != 0)
    return {FrameFileStatus::kInvalidFormat, {}};
  for (int module = 0; module < kModules; ++module)
    for (int channel = 0; channel < kChannels; ++channel) {
      const QString text = QString::fromStdString(ini.ReadString(kSections[module], ChannelKey(channel)));
      // A missing key, or one with no leading number, reads as 0.
      result.values[module][channel] = ClampOffset(LeadingInteger(text).value_or(0));
    }
  return result;
}

}  // namespace motion
