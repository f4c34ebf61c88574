#include "bot_generator.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "bot_messages.h"
#include "platform/binio.h"
#include "toolshared/optionrecords.h"
#include "toolshared/record.h"
#include "toolshared/taskfile.h"

namespace kindle {
namespace {

struct SocketPlace {
  std::size_t offset;
  std::size_t maxBytes;
};
// Where each socket's data sits in the start-up block.
constexpr SocketPlace kSocketPlaces[] = {{512, 32}, {0, 128}, {128, 128}, {256, 128}, {384, 128}};
// The core's option byte that always gets bit 7 set.
constexpr std::size_t kMarkedCoreByte = 13;
constexpr std::uint8_t kCoreMark = 0x80;

enum class Next { kRecord, kEnd, kShortRead, kBadSum };

// A file that ends between records ends the list; one that ends inside a
// record is a failed read.
Next ReadNext(std::FILE* file, toolshared::ToolRecord& record) {
  const int c = std::fgetc(file);
  if (c == EOF) return std::ferror(file) ? Next::kShortRead : Next::kEnd;
  std::ungetc(c, file);
  switch (toolshared::ReadToolRecord(file, record)) {
    case toolshared::kRecordOk: return Next::kRecord;
    case toolshared::kRecordBadSum: return Next::kBadSum;
    default: return Next::kShortRead;
  }
}

int FailureOf(Next next) { return next == Next::kBadSum ? kOptionFormat : kReadByte; }

// The first comment of class 1 (the chip's name), as it stands in the file.
int FindChipNameRecord(std::FILE* option, std::optional<toolshared::ToolRecord>& chipName) {
  toolshared::ToolRecord record;
  for (Next next; (next = ReadNext(option, record)) != Next::kEnd;) {
    if (next != Next::kRecord) return FailureOf(next);
    const auto body = record.Body();
    if (record.Type() == toolshared::kOptionCommentRecord && body.size() >= 2 &&
        body[1] == toolshared::kChipNameCommentClass) {
      chipName = std::move(record);
      return kBotOk;
    }
  }
  return kBotOk;
}

int ReadLastKilobyte(std::FILE* bin, StartUpBlock& block) {
  if (std::fseek(bin, -static_cast<long>(block.size()), SEEK_END) != 0) return kReadByte;
  return std::fread(block.data(), 1, block.size(), bin) == block.size() ? kBotOk : kReadByte;
}

int PatchSockets(std::FILE* option, StartUpBlock& block) {
  std::rewind(option);
  toolshared::ToolRecord record;
  for (Next next; (next = ReadNext(option, record)) != Next::kEnd;) {
    if (next != Next::kRecord) return FailureOf(next);
    if (record.Type() != toolshared::kOptionSocketRecord) continue;
    if (const int failure = PatchSocket(record.Body(), block); failure != kBotOk) return failure;
  }
  return kBotOk;
}

int WriteRecord(std::FILE* bot, std::uint8_t type, const toolshared::RecordBody& body) {
  return body.Whole() && toolshared::WriteToolRecord(bot, type, body.Data()) == toolshared::kRecordOk ? kBotOk
                                                                                                   : kBotCreate;
}

int WriteBot(std::FILE* option, std::FILE* bin, std::FILE* bot) {
  int failure = WriteRecord(bot, toolshared::kBotMarkRecord, toolshared::RecordBody().Name(toolshared::kBotMarkText));
  if (failure == kBotOk)
    failure = WriteRecord(bot, toolshared::kBotCommentRecord,
                          toolshared::RecordBody().Byte(0).Byte(0).Name(toolshared::kBotGeneratorText));
  std::optional<toolshared::ToolRecord> chipName;
  if (failure == kBotOk) failure = FindChipNameRecord(option, chipName);
  if (failure == kBotOk && chipName &&
      std::fwrite(chipName->bytes.data(), 1, chipName->bytes.size(), bot) != chipName->bytes.size())
    failure = kBotCreate;
  StartUpBlock block{};
  if (failure == kBotOk) failure = ReadLastKilobyte(bin, block);
  if (failure == kBotOk) failure = PatchSockets(option, block);
  if (failure == kBotOk)
    failure = WriteRecord(bot, toolshared::kBotStartUpRecord, toolshared::RecordBody().Bytes({block.begin(), block.end()}));
  return failure;
}

}  // namespace

int PatchSocket(std::span<const std::uint8_t> socketBody, StartUpBlock& block) {
  if (!socketBody.empty() && socketBody[0] >= std::size(kSocketPlaces)) return kSocketMissing;
  const auto socket = toolshared::ParseSocketBlock(socketBody);
  if (!socket) return kOptionFormat;
  const SocketPlace place = kSocketPlaces[socket->socket];
  const std::size_t n = std::min(socket->options.size(), place.maxBytes);
  std::copy_n(socket->options.begin(), n, block.begin() + static_cast<std::ptrdiff_t>(place.offset));
  if (socket->socket == 0 && n > kMarkedCoreByte) block[place.offset + kMarkedCoreByte] |= kCoreMark;
  return kBotOk;
}

int GenerateBotFile(const std::string& optionFile, const std::string& binFile, const std::string& botFile) {
  std::FILE* option = plat::OpenFileToRead(optionFile, toolshared::kMostOptionFileBytes);
  if (option == nullptr) return kOptionOpen;
  std::FILE* bin = plat::OpenFileToRead(binFile, toolshared::kMostTaskFileBytes);
  if (bin == nullptr) {
    std::fclose(option);
    return kBinOpen;
  }
  // The BOT replaces the file of its name only when whole (so an input given
  // as the BOT file too is never cut short, and a failed run keeps the earlier
  // BOT), keeping that file's mode, through the platform's writer: never
  // through another user's link.
  int failure = kBotOk;
  {
    plat::AtomicFile out(botFile);
    std::FILE* bot = out.Stream();
    failure = bot == nullptr ? kBotCreate : WriteBot(option, bin, bot);
    // Made anew from its inputs by every run: not waited on to reach the disk.
    if (failure == kBotOk && !out.Commit(plat::Flush::kNone)) failure = kBotCreate;
  }
  std::fclose(option);
  std::fclose(bin);
  return failure;
}

}  // namespace kindle
