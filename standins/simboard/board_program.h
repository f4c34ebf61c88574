// What runs on the simulated board after a download and a reset. The board
// hands the host's reads to the program whenever it has nothing of its own
// to answer, and passes debug input on. The debug-channel script is one such
// program; the servo manager will be another, chosen by its image.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "usb/packet.h"

namespace simboard {

struct OutPacket {
  usb::Packet packet;
  std::string meaning;  // for the packet log
};

class BoardProgram {
 public:
  virtual ~BoardProgram() = default;
  // The program starts from its beginning (a reset of the board).
  virtual void Start() = 0;
  // Packets the program sends now; empty when it has nothing to say (the
  // board answers busy, which the host reads as "no data" or "waiting for input").
  virtual std::vector<OutPacket> Poll() = 0;
  // Debug input that the host sent.
  virtual void Input(const std::vector<std::uint8_t>& bytes) = 0;
};

// The packets of a debug-id announcement and of one debug-output record.
std::vector<OutPacket> DebugIdPackets(std::uint8_t id);
std::vector<OutPacket> DebugOutPackets(const std::vector<std::uint8_t>& bytes);

}  // namespace simboard
