/*
 * Drives the board protocol for the library over one packet channel, opening vendor device 0 or
 * else the simulated board. Every operation starts with Guard, so an aborted device gives kAborted
 * and a closed one kNotReady. Transfer outcomes pass through Failed, which closes the channel only
 * on a real failure, and a board refusal also closes it. LoadTargetFile fills image_, which
 * WriteImage then sends. DownloadMtp chains reset, erase, reset, the image, the option block and a
 * final reset, stopping at the first status other than kSuccess. The debug calls each poll one
 * reply packet and act on its kind.
 */
#include "link_device.h"

#include <algorithm>
#include <thread>

#include "usb/packet.h"
#include "usb/packet_device.h"
#include "usb/target_link.h"

namespace usblink {

namespace st = usb::status;
using usb::Packet;
using usb::ReplyKind;
using usb::Transfer;

namespace {

// The library reaches the board through the vendor device only (and the
// simulated board where no hardware is used); never through HID.
usb::BoardSearch LinkSearch() {
  return usb::BoardSearch{true, false, true}.Within(usb::BoardSearch::FromEnvironment());
}

// The vendor device is tried first; the simulated board is opened only when the vendor open
// returns nothing. A null result leaves the channel closed.
std::unique_ptr<usb::PacketDevice> OpenDeviceZero() {
  const usb::BoardSearch search = LinkSearch();
  if (search.wt65f4)
    if (auto device = usb::OpenWt65f4Device(0)) return device;
  if (search.sim) return usb::OpenSimBoard();
  return nullptr;
}

void Sleep(std::chrono::milliseconds d) {
  if (d.count() > 0) std::this_thread::sleep_for(d);
}

}  // namespace

// The libusb session is held for the device's lifetime only when the vendor search is enabled. The
// option block starts as the default block.
LinkDevice::LinkDevice(LinkPauses pauses)
    : pauses_(pauses), libusb_(LinkSearch().wt65f4 ? usb::HoldLibusb() : nullptr) {
  std::copy(usb::kDefaultOptionBlock.begin(), usb::kDefaultOptionBlock.end(), option_.begin());
}

LinkDevice::~LinkDevice() { channel_.Close(); }

void LinkDevice::OpenDevice() { channel_.Attach(OpenDeviceZero()); }

// Abort is checked before openness, so an aborted device reports kAborted even though it is also
// closed.
UsbStatusWord LinkDevice::Guard() const {
  if (channel_.IsAborted()) return st::kAborted;
  if (!channel_.IsOpen()) return st::kNotReady;
  return st::kSuccess;
}

// A transfer that did not happen: aborted, closed, or failed (which closes).
UsbStatusWord LinkDevice::Failed(Transfer t, UsbStatusWord onFailure) {
  // Aborted and Closed leave the channel as it is; any other outcome closes it and yields the
  // given status.
  if (t == Transfer::Aborted) return st::kAborted;
  if (t == Transfer::Closed) return st::kNotReady;
  channel_.Close();
  return onFailure;
}

// Busy replies are counted, and the limit gives kTimeOut. A refusal's letter sits in byte 2. A
// read that neither finishes nor is aborted returns kCommunicationFailed and does not close the
// channel.
UsbStatusWord LinkDevice::WaitAck() {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  for (int busy = 0;;) {
    Packet p{};
    const Transfer t = channel_.Read(p);
    if (t == Transfer::Aborted) return st::kAborted;
    if (t != Transfer::Done) return st::kCommunicationFailed;  // the device stays open
    switch (usb::ClassifyReply(p)) {
      case ReplyKind::Busy:
        if (++busy >= kBusyLimit) return st::kTimeOut;
        continue;
      case ReplyKind::Ack: return st::kSuccess;
      case ReplyKind::Refusal: return Refusal(p[2]);
      default: return st::kUnknownAck;
    }
  }
}

// An abort wins over the refusal, so the caller sees kAborted rather than the refusal's status.
UsbStatusWord LinkDevice::Refusal(std::uint8_t letter) {
  if (channel_.IsAborted()) return st::kAborted;
  channel_.Close();
  return usb::RefusalStatus(letter);
}

// The frame carries only the low byte of count. The data goes in packets with one ack after all of
// them; for example, count 20 gives packets at offsets 0, 8 and 16. A debug input command pauses
// before its data.
UsbStatusWord LinkDevice::SendCommand(std::uint8_t cmd, const std::uint8_t* data, int count) {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  if (Transfer t = channel_.Write(usb::CommandFrame(cmd, static_cast<std::uint8_t>(count & 0xFF))); t != Transfer::Done)
    return Failed(t, st::kCommunicationFailed);
  if (cmd == usb::command::kDebugInput) Sleep(pauses_.debugInput);
  if (data && count > 0) {
    for (int offset = 0; offset < count; offset += static_cast<int>(usb::kPacketSize))
      if (Transfer t = channel_.Write(usb::PacketAt(data, count, offset)); t != Transfer::Done)
        return Failed(t, st::kCommunicationFailed);
  }
  return WaitAck();
}

// Command frame (length 8), ack, one packet holding the 8 option bytes, then ack.
UsbStatusWord LinkDevice::WriteOptionBlock() {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  if (Transfer t = channel_.Write(usb::CommandFrame(usb::command::kOptionBlock, 8)); t != Transfer::Done)
    return Failed(t, st::kCommunicationFailed);
  if (UsbStatusWord ack = WaitAck(); ack != st::kSuccess) return ack;
  if (Transfer t = channel_.Write(usb::PacketAt(option_.data(), 8, 0)); t != Transfer::Done)
    return Failed(t, st::kCommunicationFailed);
  return WaitAck();
}

// The frame carries length as 16 bits. Each block is sent whole, read from image_ within
// kImageBufferSize, and followed by one ack. Packets are numbered from 1 across all blocks, so the
// progress numbers keep rising from block to block.
UsbStatusWord LinkDevice::WriteImage(int length, const Progress& progress) {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  if (Transfer t = channel_.Write(usb::WideCommandFrame(usb::command::kDownload, 0, static_cast<std::uint16_t>(length)));
      t != Transfer::Done)
    return Failed(t, st::kCommunicationFailed);
  if (UsbStatusWord ack = WaitAck(); ack != st::kSuccess) return ack;
  int packet = 0;
  for (int block = 0; block < length; block += usb::kDownloadBlockSize) {
    for (int offset = 0; offset < usb::kDownloadBlockSize; offset += static_cast<int>(usb::kPacketSize)) {
      if (Transfer t = channel_.Write(usb::PacketAt(image_.data(), usb::kImageBufferSize, block + offset));
          t != Transfer::Done)
        return Failed(t, st::kCommunicationFailed);
      if (progress) progress(++packet, 0);
    }
    if (UsbStatusWord ack = WaitAck(); ack != st::kSuccess) return ack;
  }
  return st::kSuccess;
}

bool LinkDevice::LoadTargetFile(const std::string& path, int& usedLength) {
  return usb::LoadImageFile(path, image_, usedLength);
}

// Steps 0 and 1 are reported before the first reset's status is checked, and step 0 carries the
// download length. Pauses follow the erase, the second reset and the image, and come before the
// final reset.
UsbStatusWord LinkDevice::DownloadMtp(const std::string& path, int& usedLength, const Progress& progress) {
  if (!LoadTargetFile(path, usedLength)) return st::kImageNotRead;
  const int length = usb::DownloadLength(usedLength);
  const auto report = [&](int step, int value) {
    if (progress) progress(step, value);
  };
  UsbStatusWord result = SendCommand(usb::command::kReset);
  report(0, length);
  report(1, 0);
  if (result != st::kSuccess) return result;
  result = SendCommand(usb::command::kErase);
  if (result != st::kSuccess) return result;
  Sleep(pauses_.download);
  report(2, 0);
  result = SendCommand(usb::command::kReset);
  if (result != st::kSuccess) return result;
  Sleep(pauses_.download);
  report(3, 0);
  result = WriteImage(length, progress);
  if (result != st::kSuccess) return result;
  Sleep(pauses_.download);
  result = WriteOptionBlock();
  if (result != st::kSuccess) return result;
  report(4, 0);
  Sleep(pauses_.download);
  result = SendCommand(usb::command::kReset);
  if (result != st::kSuccess) return result;
  report(5, 0);
  return result;
}

// Address and count must fit the frame's 16-bit fields. An ack is awaited before each packet and
// once after the last, so count 0 is the frame plus a single ack. A failed packet write closes the
// channel with kBlockPacketFailed.
UsbStatusWord LinkDevice::WriteEeprom(int address, int count, const std::uint8_t* data) {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  if (count < 0 || count > 0xFFFF || address < 0 || address > 0xFFFF || (count > 0 && !data)) return st::kProtocolError;
  if (Transfer t = channel_.Write(usb::WideCommandFrame(usb::command::kWriteBlock, static_cast<std::uint16_t>(address),
                                                        static_cast<std::uint16_t>(count)));
      t != Transfer::Done)
    return Failed(t, st::kCommunicationFailed);
  for (int offset = 0; offset < count; offset += static_cast<int>(usb::kPacketSize)) {
    if (UsbStatusWord ack = WaitAck(); ack != st::kSuccess) return ack;
    if (Transfer t = channel_.Write(usb::PacketAt(data, count, offset)); t != Transfer::Done)
      return Failed(t, st::kBlockPacketFailed);
  }
  return WaitAck();
}

// When the channel starts closed, it is opened here and closed again by finish; a channel that was
// already open stays open. After the busy replies, the reply packet holds the id and a separate
// ack follows. Only p[1] == 0 with p[0] in 0..4 gives an id, so p[0] = 5 gives -1.
UsbStatusWord LinkDevice::ReadBoardId(int& id) {
  if (channel_.IsAborted()) return st::kAborted;
  const bool openedHere = !channel_.IsOpen();
  if (openedHere) OpenDevice();
  // No board to open: the command cannot be written.
  if (!channel_.IsOpen()) return st::kCommunicationFailed;
  const auto finish = [&](UsbStatusWord result) {
    if (openedHere) channel_.Close();
    return result;
  };
  if (Transfer t = channel_.Write(usb::CommandFrame(usb::command::kTargetState)); t != Transfer::Done)
    return Failed(t, st::kCommunicationFailed);
  for (int busy = 0;;) {
    Packet p{};
    if (Transfer t = channel_.Read(p); t != Transfer::Done) return Failed(t, st::kCommunicationFailed);
    if (usb::ClassifyReply(p) == ReplyKind::Busy) {
      // The timeout goes through Failed as a failure, which closes the channel even when the
      // caller had opened it.
      if (++busy >= kBusyLimit) return Failed(Transfer::Failed, st::kTimeOut);
      continue;
    }
    if (UsbStatusWord ack = WaitAck(); ack != st::kSuccess) return finish(ack);
    id = (p[1] == 0 && p[0] <= 4) ? p[0] : -1;
    return finish(st::kSuccess);
  }
}

// Exactly one packet is read and it must be an ack; no busy reply is tolerated, and anything else
// closes the channel with kProtocolError.
UsbStatusWord LinkDevice::RequireAck() {
  Packet p{};
  if (Transfer t = channel_.Read(p); t != Transfer::Done) return Failed(t, st::kCommunicationFailed);
  if (usb::ClassifyReply(p) == ReplyKind::Ack) return st::kSuccess;
  channel_.Close();
  return st::kProtocolError;
}

// id is set to -1 first so it stays -1 on every path that does not read an id. A plain failed read
// returns kCommunicationFailed without closing the channel. A debug record that is not the id
// mark, or any other reply kind, closes it.
UsbStatusWord LinkDevice::ReadDebugId(short& id) {
  id = -1;
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  Packet p{};
  if (Transfer t = channel_.Read(p); t != Transfer::Done)
    return t == Transfer::Failed ? st::kCommunicationFailed : Failed(t, st::kCommunicationFailed);
  switch (usb::ClassifyReply(p)) {
    case ReplyKind::Busy: return st::kNothingToRead;
    case ReplyKind::TargetReset: return st::kTargetReset;
    case ReplyKind::DebugOut: {
      if (p[2] != usb::kDebugIdMark) {
        channel_.Close();
        return st::kDebugSequenceError;
      }
      Packet idPacket{};
      if (Transfer t = channel_.Read(idPacket); t != Transfer::Done) return Failed(t, st::kCommunicationFailed);
      // The id comes from one byte of the packet that follows the header.
      id = idPacket[0];
      const UsbStatusWord ack = RequireAck();
      return ack == st::kSuccess ? st::kDebugIdRead : ack;
    }
    default:
      channel_.Close();
      return st::kProtocolError;
  }
}

// Byte 2 of the header is the record's byte count, and count is set before the data is read. Whole
// packets are copied, so 9 bytes write 16 into the buffer. A reply that is neither busy, reset nor
// debug output gives kDeviceBusy and leaves the channel open.
UsbStatusWord LinkDevice::ReadDebugOutData(std::uint8_t* buffer, int& count) {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  Packet p{};
  if (Transfer t = channel_.Read(p); t != Transfer::Done) return Failed(t, st::kCommunicationFailed);
  const ReplyKind kind = usb::ClassifyReply(p);
  if (kind == ReplyKind::Busy) return st::kNothingToRead;
  if (kind == ReplyKind::TargetReset) return st::kTargetReset;
  if (kind != ReplyKind::DebugOut) return st::kDeviceBusy;
  if (p[2] == usb::kDebugIdMark) {
    channel_.Close();
    return st::kProtocolError;
  }
  count = p[2];
  for (int i = 0; i < usb::PacketsFor(count); ++i) {
    Packet data{};
    if (Transfer t = channel_.Read(data); t != Transfer::Done) return Failed(t, st::kCommunicationFailed);
    std::copy(data.begin(), data.end(), buffer + i * usb::kPacketSize);
  }
  return RequireAck();
}

// The length is checked before anything is read, so a bad length consumes no packet. A busy reply
// means the board waits for input and the data is sent. Any other reply except a target reset is
// consumed and reported as kUserReset.
UsbStatusWord LinkDevice::WriteDebugIn(const std::uint8_t* data, int length) {
  if (UsbStatusWord g = Guard(); g != st::kSuccess) return g;
  if (length < 0 || length > kMaxDebugInput || (length > 0 && !data)) return st::kProtocolError;
  Packet p{};
  if (Transfer t = channel_.Read(p); t != Transfer::Done) return Failed(t, st::kCommunicationFailed);
  switch (usb::ClassifyReply(p)) {
    case ReplyKind::TargetReset: return st::kTargetReset;
    case ReplyKind::Busy: return SendCommand(usb::command::kDebugInput, data, length);
    default: return st::kUserReset;
  }
}

}  // namespace usblink
