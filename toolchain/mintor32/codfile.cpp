// The code file (.COD, .CV): a 256-byte header with a directory, then the
// blocks at the offsets the directory gives; gaps between blocks are zero.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "areacode.h"
#include "datafile.h"
#include "inputs.h"
#include "messages.h"
#include "platform/binio.h"
#include "toolshared/codfile.h"
#include "writers.h"

namespace mintor {
namespace {

constexpr std::size_t kHeaderSize = toolshared::kCodHeaderSize;
constexpr std::uint16_t kDirectoryOffset = toolshared::kCodDirectoryOffset;
constexpr std::size_t kEntrySize = toolshared::kCodEntrySize;

enum BlockType : std::uint16_t {
  kProgramCode = toolshared::kCodProgramCode,
  kBodyOptionBlock = toolshared::kCodBodyOption,
  kSocketBlock = toolshared::kCodSocket,
  kMiscBlock = toolshared::kCodMisc,
  kVoiceBlock = toolshared::kCodVoice,
  kRemoteId = toolshared::kCodRemoteId,
};

// One directory slot; Header writes it as 10 bytes: the type, the length and the offset.
struct DirectoryEntry {
  std::uint16_t type;
  std::uint32_t length;
  std::uint32_t offset;
};

// Places blocks in the file and keeps the 16-bit sum of every byte written.
class CodBlocks {
 public:
  explicit CodBlocks(std::FILE* file) : file_(file) {}

  // Writes the bytes at their absolute offset, adds them to the running sum and records a
  // directory entry in placement order. A failed write adds neither the bytes to the sum nor an
  // entry.
  bool Block(std::uint16_t type, std::uint32_t offset, std::span<const std::uint8_t> bytes) {
    if (!WriteAt(offset, bytes)) return false;
    for (std::uint8_t b : bytes) sum_ = static_cast<std::uint16_t>(sum_ + b);
    entries_.push_back({type, static_cast<std::uint32_t>(bytes.size()), offset});
    return true;
  }
  // Zero bytes from `from` up to `to`.
  bool ZeroArea(std::uint32_t from, std::uint32_t to) {
    if (to <= from) return true;
    // The zero buffer is at most 16384 bytes, and larger gaps are written in chunks: a 40000-byte
    // gap goes out as 16384, 16384 and 7232 bytes. Zero bytes change neither the sum nor the
    // directory.
    const std::vector<std::uint8_t> zeros(std::min<std::size_t>(to - from, 16384), 0);
    for (std::uint32_t at = from; at < to;) {
      const std::size_t n = std::min<std::size_t>(zeros.size(), to - at);
      if (!WriteAt(at, {zeros.data(), n})) return false;
      at += static_cast<std::uint32_t>(n);
    }
    return true;
  }
  bool WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    // Offsets above 0x7FFFFFFF are refused because fseek takes a long.
    if (offset > 0x7FFFFFFF || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  std::uint16_t Sum() const { return sum_; }
  const std::vector<DirectoryEntry>& Entries() const { return entries_; }

 private:
  std::FILE* file_;
  std::uint16_t sum_ = 0;
  std::vector<DirectoryEntry> entries_;
};

// Lays out the 256-byte header. It starts with "CD" and the end of the directory (the directory
// offset plus one entry per block). Then come the version word, the chip name cut or zero-padded
// to 10 bytes, and the checksum slot at bytes 16-17. After that come the two configuration
// versions, the directory offset, 8 zero bytes and the directory, with zeros to the end.
std::vector<std::uint8_t> Header(const WriterContext& context, const TaskImage& task, const OptionInfo& info,
                                 const std::vector<DirectoryEntry>& entries) {
  plat::LeWriter h;
  h.Bytes("CD", 2);
  h.U16(static_cast<std::uint16_t>(kDirectoryOffset + kEntrySize * entries.size()));
  h.U16(context.args.versionWord);
  std::uint8_t name[10] = {};
  std::copy_n(task.chipName.begin(), std::min<std::size_t>(task.chipName.size(), sizeof name), name);
  h.Bytes(name, sizeof name);
  h.U16(0);  // checksum, filled below
  h.U16(info.cfgVersion);
  h.U16(kDirectoryOffset);
  h.U16(info.opnVersion);
  h.Zeros(8);
  for (const DirectoryEntry& e : entries) {
    h.U16(e.type);
    h.U32(e.length);
    h.U32(e.offset);
  }
  h.Zeros(kHeaderSize - h.Size());
  return h.Data();
}

// The blocks in their order; gives 0 or a message number.
int WriteBlocks(const WriterContext& context, const std::string& output, const TaskImage& task,
                const OptionInfo& info, CodBlocks& blocks, std::string& errorLine) {
  auto writeError = [&] {
    errorLine = ErrorLine(kCannotWrite, {output});
    return kCannotWrite;
  };
  // Block ends are computed in 64 bits so that an offset near 4 GiB plus a length cannot wrap.
  const std::uint64_t codeEnd = std::uint64_t{info.binaryOffset} + task.image.size();
  const std::uint64_t bodyEnd = std::uint64_t{info.bodyOptionOffset} + info.bodyOption.size();
  // Blocks that would overlap the header or each other would corrupt the file.
  if (info.binaryOffset < kHeaderSize || info.bodyOptionOffset < codeEnd ||
      (info.voiceOffset != 0 && info.voiceOffset < bodyEnd))
    return writeError();

  // The program code comes first, then the gap up to the body option is zeroed, then the body
  // option itself.
  if (!blocks.Block(kProgramCode, info.binaryOffset, task.image) ||
      !blocks.ZeroArea(static_cast<std::uint32_t>(codeEnd), info.bodyOptionOffset) ||
      !blocks.Block(kBodyOptionBlock, info.bodyOptionOffset, info.bodyOption))
    return writeError();
  // The gap before the voice block is zeroed whenever a voice offset is set, even when no data
  // file is named.
  if (info.voiceOffset != 0 && !blocks.ZeroArea(static_cast<std::uint32_t>(bodyEnd), info.voiceOffset))
    return writeError();

  std::uint64_t next = bodyEnd;
  // A voice block is written only when a data file is named and the option file gives a voice
  // offset. Its length must equal voiceSize exactly.
  if (!context.args.dataFile.empty() && info.voiceOffset != 0) {
    std::vector<std::uint8_t> voice;
    if (int r = ReadDataFile(context.args.dataFile, voice, errorLine)) return r;
    if (voice.size() != info.voiceSize) {
      errorLine = ErrorLine(kVoiceLength, {context.args.dataFile});
      return kVoiceLength;
    }
    if (!blocks.Block(kVoiceBlock, info.voiceOffset, voice)) return writeError();
    next = std::uint64_t{info.voiceOffset} + voice.size();
  }
  // The misc, remote-ID and socket blocks follow one another without gaps, from the end of the
  // last block written. `next` advances even when a write fails, but the caller stops at the first
  // false.
  auto after = [&](std::span<const std::uint8_t> bytes, std::uint16_t type) {
    const bool ok = next + bytes.size() <= 0x7FFFFFFF &&
                    blocks.Block(type, static_cast<std::uint32_t>(next), bytes);
    next += bytes.size();
    return ok;
  };
  if (info.misc && !after(*info.misc, kMiscBlock)) return writeError();
  if (!after(AreaCodeBlock(context.programFolder), kRemoteId)) return writeError();
  for (const auto& socket : info.sockets)
    if (!after(socket, kSocketBlock)) return writeError();
  return 0;
}

}  // namespace

// Reads the option file before the task file and requires equal program sizes. It then writes a
// zeroed header, the blocks and finally the real header with its checksum.
int WriteCodFile(const WriterContext& context, const std::string& output, std::string& errorLine) {
  TaskImage task;
  OptionInfo info;
  if (int r = ReadInputs(context.args.taskFile, context.args.optionFile, true, task, info, errorLine)) return r;
  if (info.binarySize != task.imageSize) {
    errorLine = ErrorLine(kSizeMismatch, {context.args.optionFile, Decimal(info.binarySize), context.args.taskFile,
                                          Decimal(task.imageSize)});
    return kSizeMismatch;
  }
  // Replaced whole through the platform's writer, never through another user's link.
  plat::AtomicFile out(output);
  std::FILE* file = out.Stream();
  if (!file) {
    errorLine = WriteErrorLine(kCannotCreate, output);
    return kCannotCreate;
  }
  CodBlocks blocks(file);
  // The zeroed header reserves the first 256 bytes, so the blocks can be placed by offset before
  // the directory is known.
  int result = blocks.WriteAt(0, std::vector<std::uint8_t>(kHeaderSize, 0)) ? 0 : kCannotWrite;
  if (result == 0) result = WriteBlocks(context, output, task, info, blocks, errorLine);
  if (result == 0) {
    std::vector<std::uint8_t> header = Header(context, task, info, blocks.Entries());
    std::uint16_t sum = blocks.Sum();
    // The checksum is the 16-bit sum of every block byte plus every header byte except its own
    // two, stored little-endian. For example, a block sum of 0xFFF0 plus a header sum of 0x0020
    // gives 0x0010.
    for (std::size_t i = 0; i < header.size(); ++i)
      if (i != 16 && i != 17) sum = static_cast<std::uint16_t>(sum + header[i]);
    header[16] = static_cast<std::uint8_t>(sum & 0xFF);
    header[17] = static_cast<std::uint8_t>(sum >> 8);
    if (!blocks.WriteAt(0, header)) result = kCannotWrite;
  }
  // This covers a failed placeholder or header write, which sets no error line of its own.
  if (result == kCannotWrite && errorLine.empty()) errorLine = ErrorLine(kCannotWrite, {output});
  // Commit is reached only when every earlier step gave 0.
  if (result == 0 && !out.Commit(plat::Flush::kNone)) {
    errorLine = WriteErrorLine(kCloseError, output);
    result = kCloseError;
  }
  return result;
}

}  // namespace mintor
