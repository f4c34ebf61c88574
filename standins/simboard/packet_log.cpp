/*
 * Formats packets as hex log lines and appends them to a file, with free-form notes. PacketLog
 * owns one FILE*, which it closes on destruction or on a new Open. Write and Note do nothing until
 * Open succeeds, and each flushes at once.
 */
#include "packet_log.h"

#include "platform/binio.h"

namespace simboard {

std::string LogLine(bool in, const usb::Packet& packet, const std::string& meaning) {
  // "in " and "out" are both three characters long, so the hex columns line up.
  std::string line = in ? "in " : "out";
  char hex[4];
  for (std::uint8_t b : packet) {
    // Each byte takes four chars: a space, two digits and the terminating NUL.
    std::snprintf(hex, sizeof hex, " %02X", b);
    line += hex;
  }
  line += "  ";
  line += meaning;
  return line;
}

PacketLog::~PacketLog() {
  if (file_) std::fclose(file_);
}

bool PacketLog::Open(const std::string& path) {
  // A second Open closes the earlier file first.
  if (file_) std::fclose(file_);
  // Written as it goes, for whoever follows it; never through another user's link.
  file_ = plat::OpenOutputFile(path);
  return file_ != nullptr;
}

void PacketLog::Write(bool in, const usb::Packet& packet, const std::string& meaning) {
  if (!file_) return;
  const std::string line = LogLine(in, packet, meaning);
  std::fputs(line.c_str(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void PacketLog::Note(const std::string& text) {
  if (!file_) return;
  std::fputs(("--  " + text + "\n").c_str(), file_);
  std::fflush(file_);
}

}  // namespace simboard
