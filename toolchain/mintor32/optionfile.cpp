// The option file as Mintor32 reads it: a 48H header record, then the
// records it keeps, until the record reader stops.
#include <cstdio>
#include <span>

#include "inputs.h"
#include "messages.h"
#include "platform/binio.h"
#include "toolshared/optionrecords.h"
#include "toolshared/record.h"

namespace mintor {
namespace {

constexpr std::uint8_t kHeader = 0x48;
constexpr std::uint8_t kBodyOption = 0x50;
constexpr std::uint8_t kSocket = 0x60;
constexpr std::uint8_t kMisc = 0x62;
constexpr std::uint8_t kComment = 0x88;

// Copies up to count bytes starting at from, clipped to the body's end; a start at or past the end
// gives an empty vector. For example, with an 8-byte body, from 6 and count 5, only bytes 6 and 7
// are copied.
std::vector<std::uint8_t> Slice(std::span<const std::uint8_t> body, std::size_t from, std::size_t count) {
  if (from >= body.size()) return {};
  count = std::min(count, body.size() - from);
  return {body.begin() + static_cast<std::ptrdiff_t>(from), body.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// A comment body starts with a zero byte and a kind byte. Kind 1 holds a length-prefixed chip name
// at offset 3; the other kinds hold little-endian fields from offset 2 that are stored only if the
// reader had enough bytes. Kinds 3 and 6 both set the binary offset and size, 3 with a 16-bit size
// and 6 with a 32-bit one. Unknown kinds are ignored.
void TakeComment(std::span<const std::uint8_t> body, OptionInfo& info) {
  if (body.size() < 2 || body[0] != 0) return;
  plat::LeReader r(body.subspan(2));
  switch (body[1]) {
    case 1: {
      // The name length is not checked against the body; a short body just gives a shorter name,
      // because Slice clips the count.
      const std::size_t n = r.U8();
      const auto text = Slice(body, 3, n);
      info.chipName.assign(text.begin(), text.end());
      break;
    }
    case 2: {
      const std::uint16_t v = r.U16();
      if (r.Ok()) info.cfgVersion = v;
      break;
    }
    case 3: {
      const std::uint32_t offset = r.U32();
      const std::uint16_t size = r.U16();
      if (r.Ok()) info.binaryOffset = offset, info.binarySize = size;
      break;
    }
    case 4: {
      const std::uint16_t v = r.U16();
      if (r.Ok()) info.opnVersion = v;
      break;
    }
    case 5: {
      const std::uint32_t offset = r.U32(), size = r.U32();
      if (r.Ok()) info.voiceOffset = offset, info.voiceSize = size;
      break;
    }
    case 6: {
      const std::uint32_t offset = r.U32(), size = r.U32();
      if (r.Ok()) info.binaryOffset = offset, info.binarySize = size;
      break;
    }
    case 9: {
      const std::uint32_t offset = r.U32(), size = r.U32();
      if (r.Ok()) info.memoryOffset = offset, info.memorySize = size;
      break;
    }
    default:
      break;
  }
}

// Keeps body option, socket, misc and comment records; every other type is skipped without error.
void TakeRecord(const toolshared::ToolRecord& record, OptionInfo& info) {
  const auto body = record.Body();
  switch (record.Type()) {
    case kBodyOption: {
      plat::LeReader r(body);
      const std::uint32_t offset = r.U32();
      const std::uint16_t size = r.U16();
      if (!r.Ok()) break;
      info.bodyOptionOffset = offset;
      // The body option always ends up exactly as long as its declared size: missing bytes are
      // zero-filled. For example, a size of 10 with 6 bytes present gives those 6 bytes and then 4
      // zeros.
      info.bodyOption = Slice(body, 6, size);
      info.bodyOption.resize(size, 0);
      break;
    }
    case kSocket: {
      // Keeps at most kMaxSockets sockets and skips bodies under 11 bytes. A kept block is body
      // bytes 0–2 followed by the bytes named by the little-endian count at bytes 9–10, taken from
      // offset 11 and clipped. For example, 00 80 01 with count 2 and data C1 C2 gives 00 80 01 C1
      // C2.
      if (info.sockets.size() >= kMaxSockets || body.size() < 11) break;
      const std::size_t n = body[9] | (body[10] << 8);
      std::vector<std::uint8_t> block(body.begin(), body.begin() + 3);
      const auto bytes = Slice(body, 11, n);
      block.insert(block.end(), bytes.begin(), bytes.end());
      info.sockets.push_back(std::move(block));
      break;
    }
    case kMisc:
      info.misc.emplace(body.begin(), body.end());
      break;
    case kComment:
      TakeComment(body, info);
      break;
    default:
      break;
  }
}

}  // namespace

int ReadOptionFile(const std::string& path, OptionInfo& info, std::string& errorLine) {
  // Reset first, so a field the file lacks keeps its default rather than a value from an earlier
  // read.
  info = OptionInfo{};
  std::FILE* f = plat::OpenFileToRead(path, toolshared::kMostOptionFileBytes);
  if (!f) {
    errorLine = ErrorLine(kOpenError, {path});
    return kOpenError;
  }
  int result = 0;
  toolshared::ToolRecord record;
  // The first record must read cleanly and be of type 48H; otherwise the result is C0008 and no
  // records are taken.
  if (toolshared::ReadToolRecord(f, record) != toolshared::kRecordOk || record.Type() != kHeader) {
    errorLine = ErrorLine(kInvalidRecord, {path});
    result = kInvalidRecord;
  } else {
    // The end of the file and a damaged record both end the list.
    while (toolshared::ReadToolRecord(f, record) == toolshared::kRecordOk) TakeRecord(record, info);
  }
  // A close failure is reported only when nothing failed before it, so an earlier, more specific
  // error line stays.
  if (std::fclose(f) != 0 && result == 0) {
    errorLine = ErrorLine(kCloseError, {path});
    result = kCloseError;
  }
  return result;
}

}  // namespace mintor
