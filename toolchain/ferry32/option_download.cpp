// The option file: each socket block is checked against the emulator's board
// in that socket, then the core or I/O option bytes are written.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "downloads.h"
#include "loader_messages.h"
#include "platform/binio.h"
#include "toolshared/optionrecords.h"
#include "toolshared/record.h"
#include "toolshared/report.h"

namespace ferry {
namespace {

constexpr std::uint8_t kCoreSocket = 0;
constexpr std::uint8_t kLastIoSocket = 4;

// "Socket %d: ID=%02X", the read ID when it differs, ",VER=%02X", the read
// version when it differs; a socket that does not exist has no read values.
std::string SocketLine(const toolshared::SocketBlock& block, const std::uint8_t* readId, const std::uint8_t* readVersion) {
  char text[96];
  int n = std::snprintf(text, sizeof text, "Socket %d: ID=%02X", block.socket, block.id);
  if (readId && *readId != block.id) n += std::snprintf(text + n, sizeof text - n, "(Read=%02X)", *readId);
  n += std::snprintf(text + n, sizeof text - n, ",VER=%02X", block.version);
  if (readVersion && *readVersion != block.version)
    std::snprintf(text + n, sizeof text - n, "(Read=%02X)", *readVersion);
  return text;
}

struct Progress {
  bool coreDone = false;
  bool ioDone = false;
};

// One socket block; kLoaded when it went through.
int LoadSocketBlock(spindle::Machine& machine, const std::array<std::uint8_t, 12>& identification,
                    const toolshared::SocketBlock& block, Progress& progress) {
  const auto count = static_cast<std::uint16_t>(block.options.size());
  if (block.socket == kCoreSocket) {
    const std::uint8_t readId = identification[0], readVersion = identification[1];
    int result = kLoaded;
    if (readId != block.id) {
      result = kNotCompatible;
    } else {
      machine.Write_rsc_option(count, block.options.data());
      // Only what the emulator reads back can be compared.
      const std::size_t compared = std::min<std::size_t>(count, kMaxResourceOptionReadBack);
      std::vector<std::uint8_t> readBack(std::max<std::size_t>(count, kMaxResourceOptionReadBack), 0);
      machine.Read_rsc_option(count, readBack.data());
      if (!std::equal(readBack.begin(), readBack.begin() + compared, block.options.begin()))
        result = kResourceOptionUnwritten;
      else
        progress.coreDone = true;
    }
    toolshared::ReportToolText(SocketLine(block, &readId, &readVersion));
    return result;
  }
  if (block.socket <= kLastIoSocket) {
    const int socket = block.socket - 1;
    const std::uint8_t readId = machine.Read_io_type(socket);
    const std::uint8_t readVersion = identification[5 + 2 * socket];
    int result = kNotCompatible;
    if (readId == block.id) {
      machine.Write_io_option(socket, count, block.options.data());
      progress.ioDone = true;
      result = kLoaded;
    }
    toolshared::ReportToolText(SocketLine(block, &readId, &readVersion));
    return result;
  }
  toolshared::ReportToolText(SocketLine(block, nullptr, nullptr));
  return kInvalidSocket;
}

}  // namespace

int DownloadOptionFile(spindle::Machine& machine, const std::string& path) {
  std::array<std::uint8_t, 12> identification{};
  machine.Read_id_ver(identification.data());

  std::FILE* file = plat::OpenFileToRead(path, toolshared::kMostOptionFileBytes);
  if (file == nullptr) return kOpenError;
  int result = kLoaded;
  Progress progress;
  toolshared::ToolRecord record;
  if (toolshared::ReadToolRecord(file, record) != toolshared::kRecordOk) {
    result = kFirstRecordUnreadable;
  } else if (record.Type() != toolshared::kOptionHeaderRecord) {
    result = kInvalidFileType;
  } else {
    while (result == kLoaded && toolshared::ReadToolRecord(file, record) == toolshared::kRecordOk) {
      if (record.Type() != toolshared::kOptionSocketRecord) continue;
      const auto block = toolshared::ParseSocketBlock(record.Body());
      // A block shorter than its count says: its option bytes are not there.
      result = block ? LoadSocketBlock(machine, identification, *block, progress) : kNoBinaryData;
    }
  }
  if (std::fclose(file) != 0 && result == kLoaded) result = kCloseError;
  if (result != kLoaded) return result;
  if (!progress.coreDone) return kCoreOptionMissing;
  if (!progress.ioDone) return kIoOptionMissing;
  return kLoaded;
}

}  // namespace ferry
