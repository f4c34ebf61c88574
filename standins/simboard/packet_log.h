// The board's packet log: one line per packet, "in" for what the host
// wrote, "out" for what it read, the eight bytes in hex and a short meaning:
//   in  C2 3D 00 00 00 00 00 00  reset
//   out 50 AF 00 00 00 00 00 00  ack
#pragma once
#include <cstdio>
#include <string>

#include "usb/packet.h"

namespace simboard {

std::string LogLine(bool in, const usb::Packet& packet, const std::string& meaning);

class PacketLog {
 public:
  PacketLog() = default;
  ~PacketLog();
  PacketLog(const PacketLog&) = delete;
  PacketLog& operator=(const PacketLog&) = delete;
  // Starts the log at `path` (emptied); false when it cannot be written.
  bool Open(const std::string& path);
  // Lines reach the file at once, so a reader sees every packet handled so far.
  void Write(bool in, const usb::Packet& packet, const std::string& meaning);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace simboard
