/*
 * Builds and recognises the board's 8-byte packets. Replies are told apart by a letter and a check
 * byte; command frames are a command byte followed by its bitwise complement.
 */
#include "usb/packet.h"

#include <algorithm>

namespace usb {

ReplyKind ClassifyReply(const Packet& p) {
  if (p[0] == 'P' && p[1] == 0xAF) return ReplyKind::Ack;
  if (p[0] == 'Q' && p[1] == 0xAE) return ReplyKind::Busy;
  if (p[0] == 'R' && p[1] == 0xAD) return ReplyKind::Refusal;
  if (p[0] == 'V' && p[1] == 0xA9) return ReplyKind::TargetReset;
  // Byte 1 is not checked here, so any packet starting with 'U' counts as debug output.
  if (p[0] == 'U') return ReplyKind::DebugOut;
  return ReplyKind::Other;
}

Packet ReplyPacket(ReplyKind kind, std::uint8_t byte2) {
  Packet p{};
  switch (kind) {
    case ReplyKind::Ack: p[0] = 'P'; p[1] = 0xAF; break;
    case ReplyKind::Busy: p[0] = 'Q'; p[1] = 0xAE; break;
    case ReplyKind::Refusal: p[0] = 'R'; p[1] = 0xAD; break;
    case ReplyKind::TargetReset: p[0] = 'V'; p[1] = 0xA9; break;
    case ReplyKind::DebugOut: p[0] = 'U'; break;
    case ReplyKind::Other: break;
  }
  // byte2 is set for every kind; for example, Refusal with 'S' gives 'R' 0xAD 'S' 0 0 0 0 0.
  p[2] = byte2;
  return p;
}

Packet CommandFrame(std::uint8_t cmd, std::uint8_t count) {
  Packet p{};
  p[0] = cmd;
  // For example, command 0xC0 gets the complement 0x3F.
  p[1] = static_cast<std::uint8_t>(~cmd);
  p[4] = count;
  return p;
}

Packet WideCommandFrame(std::uint8_t cmd, std::uint16_t word2, std::uint16_t word4) {
  Packet p = CommandFrame(cmd);
  p[2] = static_cast<std::uint8_t>(word2 & 0xFF);
  p[3] = static_cast<std::uint8_t>(word2 >> 8);
  p[4] = static_cast<std::uint8_t>(word4 & 0xFF);
  p[5] = static_cast<std::uint8_t>(word4 >> 8);
  return p;
}

bool IsCommandFrame(const Packet& p) { return static_cast<std::uint8_t>(~p[0]) == p[1]; }

Packet PacketAt(const std::uint8_t* data, int size, int offset) {
  Packet p{};
  // An offset at or past the end yields an all-zero packet; with size 10 and offset 8, two bytes
  // are copied and six stay zero.
  if (offset < size) std::copy_n(data + offset, std::min<int>(kPacketSize, size - offset), p.begin());
  return p;
}

}  // namespace usb
