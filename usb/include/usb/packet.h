// The board's packet protocol: 8-byte packets, command frames (a command byte
// and its complement) and the board's replies, told apart by their first two
// bytes. One definition for the IDE, the motion editor, usblink and the
// simulated board.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace usb {

constexpr std::size_t kPacketSize = 8;
using Packet = std::array<std::uint8_t, kPacketSize>;

namespace command {
constexpr std::uint8_t kPowerOn = 0xC0;
constexpr std::uint8_t kPowerOff = 0xC1;
constexpr std::uint8_t kReset = 0xC2;
constexpr std::uint8_t kErase = 0xD8;
constexpr std::uint8_t kTargetState = 0xDE;
constexpr std::uint8_t kWriteBlock = 0xDB;     // EEPROM data: address, 16-bit length
constexpr std::uint8_t kDownload = 0xB0;       // the image: 16-bit length, 64-byte blocks
constexpr std::uint8_t kOptionBlock = 0xD6;
constexpr std::uint8_t kDebugInput = 0xDD;
}  // namespace command

// Bytes per acknowledged block of an image download.
constexpr int kDownloadBlockSize = 64;
constexpr int kPacketsPerBlock = kDownloadBlockSize / static_cast<int>(kPacketSize);
// A debug-output header with this count announces a debug id instead of data.
constexpr std::uint8_t kDebugIdMark = 0xF5;

enum class ReplyKind { Ack, Busy, Refusal, TargetReset, DebugOut, Other };

// 'P' 0xAF acknowledge, 'Q' 0xAE busy, 'R' 0xAD refusal (reason letter in
// byte 2), 'V' 0xA9 target reset, 'U' any n debug output.
ReplyKind ClassifyReply(const Packet& p);
Packet ReplyPacket(ReplyKind kind, std::uint8_t byte2 = 0);

// command, complement, 0, 0, count low, 0, 0, 0
Packet CommandFrame(std::uint8_t cmd, std::uint8_t count = 0);
// command, complement, word2 low, word2 high, word4 low, word4 high, 0, 0:
// the frames of the EEPROM write (address, length) and the download (0, length).
Packet WideCommandFrame(std::uint8_t cmd, std::uint16_t word2, std::uint16_t word4);
// True when byte 1 is the complement of byte 0.
bool IsCommandFrame(const Packet& p);

// Packets needed for `count` bytes sent 8 to a packet.
constexpr int PacketsFor(int count) { return count <= 0 ? 0 : (count + 7) / 8; }
// The packet at `offset` of `data` (at most `size` bytes); bytes past the end are zero.
Packet PacketAt(const std::uint8_t* data, int size, int offset);

}  // namespace usb
