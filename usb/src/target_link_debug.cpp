// The debug channel: debug ids, debug output and debug input.
#include "usb/target_link.h"

namespace usb {

// Polls once for a debug id. A busy reply means nothing is waiting; a debug-out reply carrying the
// id mark is followed by the id packet and an ack. The id is byte 0 of that packet, and id stays
// 0xFFFF whenever none was read. Success is reported as kDebugIdRead, not kSuccess.
UsbStatusWord CTargetLink::ReadDebugId(std::uint16_t& id) {
  id = 0xFFFF;
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  Packet p{};
  Transfer t;
  // A failed first read returns without closing the link, unlike a failed read of the id packet.
  if (!ReadPaused(p, t)) return t == Transfer::Failed ? status::kCommunicationFailed : NotDone(t);
  const ReplyKind kind = ClassifyReply(p);
  if (kind == ReplyKind::Busy) return status::kNothingToRead;
  if (kind == ReplyKind::TargetReset) return status::kTargetReset;
  if (kind == ReplyKind::DebugOut && p[2] == kDebugIdMark) {
    Packet idPacket{};
    if (!ReadPaused(idPacket, t)) {
      if (t != Transfer::Failed) return NotDone(t);
      Close();
      return status::kCommunicationFailed;
    }
    id = idPacket[0];
    const UsbStatusWord ack = ReadAck();
    if (ack == status::kSuccess) return status::kDebugIdRead;
    if (ack == status::kAborted || ack == status::kNotReady) return ack;
    Close();
    return status::kProtocolError;
  }
  Close();
  return status::kProtocolError;
}

// Reads one debug-out message or one debug id. An id is stored in pendingDebugId_ instead of being
// returned. Otherwise byte 2 of the header is the byte count, and that many bytes, rounded up to
// whole packets, are copied into buffer before the closing ack is read.
UsbStatusWord CTargetLink::ReadDebugOutData(int& count, DebugOutBuffer& buffer) {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  // Cleared on every call that passes the guard, so pendingDebugId_ holds an id only after the
  // call that read it.
  pendingDebugId_.store(0);
  const auto failed = [this](Transfer t) {
    if (t != Transfer::Failed) return NotDone(t);
    Close();
    return status::kCommunicationFailed;
  };
  Packet p{};
  Transfer t;
  if (!ReadPaused(p, t)) return failed(t);
  const ReplyKind kind = ClassifyReply(p);
  if (kind == ReplyKind::Busy) return status::kNothingToRead;
  if (kind == ReplyKind::TargetReset) return status::kTargetReset;
  // Any reply other than busy, reset or debug output is reported as kDeviceBusy, and the link
  // stays open.
  if (kind != ReplyKind::DebugOut) return status::kDeviceBusy;

  if (p[2] == kDebugIdMark) {
    Packet idPacket{};
    if (!ReadPaused(idPacket, t)) return failed(t);
    pendingDebugId_.store(idPacket[0]);
    const UsbStatusWord ack = ReadAck();
    if (ack == status::kSuccess) return status::kDebugIdRead;
    if (ack == status::kAborted || ack == status::kNotReady) return ack;
    Close();
    return status::kProtocolError;
  }

  count = p[2];
  // At most 32 packets: the buffer holds 255 bytes rounded up to whole packets.
  for (int i = 0; i < PacketsFor(count); ++i) {
    Packet data{};
    // The data packets are read without the read pause; only the read of the closing ack is
    // followed by one.
    if ((t = channel_.Read(data)) != Transfer::Done) return failed(t);
    std::copy(data.begin(), data.end(), buffer.begin() + i * kPacketSize);
  }
  Packet ack{};
  if (!ReadPaused(ack, t)) return failed(t);
  if (ClassifyReply(ack) == ReplyKind::Ack) return status::kSuccess;
  Close();
  return status::kProtocolError;
}

// Reads one packet before sending anything. Only a busy reply lets the input go out, as a
// debug-input command with the long wait. A target reset returns kTargetReset and any other reply
// kUserReset, with nothing sent.
UsbStatusWord CTargetLink::WriteDebugIn(const std::uint8_t* data, int count) {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  if (count < 0 || count > kMaxDebugInputBytes || (count > 0 && !data)) return status::kProtocolError;
  Packet p{};
  Transfer t;
  if (!ReadPaused(p, t)) {
    if (t != Transfer::Failed) return NotDone(t);
    Close();
    return status::kCommunicationFailed;
  }
  const ReplyKind kind = ClassifyReply(p);
  if (kind == ReplyKind::TargetReset) return status::kTargetReset;
  if (kind == ReplyKind::Busy) return SendCommand(command::kDebugInput, data, static_cast<std::uint16_t>(count), true);
  return status::kUserReset;
}

}  // namespace usb
