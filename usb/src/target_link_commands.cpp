// Commands with data: reset, erase, EEPROM blocks, the image and the option block.
#include <thread>

#include "usb/target_link.h"

namespace usb {

// Sends a command frame carrying the low byte of count, then the data in packet-sized pieces, then
// waits for one reply. A write that fails closes the link; an abort or a closed channel returns
// without closing it. longWait adds the debug-input pause between the frame and the data. Example:
// a count of 300 puts 300 & 0xFF = 44 in the frame, yet all 300 bytes go out as data.
UsbStatusWord CTargetLink::SendCommand(std::uint8_t cmd, const std::uint8_t* data, std::uint16_t count,
                                       bool longWait) {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  const auto failed = [this](Transfer t) {
    if (t != Transfer::Failed) return NotDone(t);
    Close();
    return status::kCommunicationFailed;
  };
  if (Transfer t = channel_.Write(CommandFrame(cmd, static_cast<std::uint8_t>(count & 0xFF))); t != Transfer::Done)
    return failed(t);
  if (longWait) Pause(timings_.debugInputPause);
  if (data && count > 0) {
    // The loop runs while offset is below count, so a count that is not a multiple of the packet
    // size still sends its tail in one last write.
    for (int offset = 0; offset < count; offset += static_cast<int>(kPacketSize)) {
      if (Transfer t = channel_.Write(PacketAt(data, count, offset)); t != Transfer::Done) return failed(t);
      Pause(timings_.readPause);
    }
  }
  return WaitReply();
}

// The reset pause follows whether or not the reset was acknowledged, before the result is
// returned.
UsbStatusWord CTargetLink::ResetTarget() {
  const UsbStatusWord result = SendCommand(command::kReset, nullptr, 0, false);
  Pause(timings_.resetPause);
  return result;
}

// Writes length bytes at address: a wide frame carrying both values and its ack, then each packet
// followed by its own ack. A failed data packet gives kBlockPacketFailed instead of
// kCommunicationFailed, so a failure inside the block can be told apart from one on the frame.
UsbStatusWord CTargetLink::WriteBlock(std::uint16_t address, const std::uint8_t* data, int length) {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  // length must fit the frame's 16-bit field. A null data pointer is accepted only for an empty
  // block, which sends the frame and no packets.
  if (length < 0 || length > 0xFFFF || (length > 0 && !data)) return status::kProtocolError;
  const Transfer w = channel_.Write(WideCommandFrame(command::kWriteBlock, address, static_cast<std::uint16_t>(length)));
  if (w != Transfer::Done) {
    if (w != Transfer::Failed) return NotDone(w);
    Close();
    return status::kCommunicationFailed;
  }
  Pause(timings_.readPause);
  if (UsbStatusWord ack = WaitReply(); ack != status::kSuccess) return ack;
  for (int offset = 0; offset < length; offset += static_cast<int>(kPacketSize)) {
    const Transfer t = channel_.Write(PacketAt(data, length, offset));
    if (t != Transfer::Done) {
      if (t != Transfer::Failed) return NotDone(t);
      Close();
      return status::kBlockPacketFailed;
    }
    Pause(timings_.readPause);
    if (UsbStatusWord ack = WaitReply(); ack != status::kSuccess) return ack;
  }
  return status::kSuccess;
}

// Sends the packet at block + offset in the image buffer. A packet that would run past the end of
// the buffer is refused before anything is written.
UsbStatusWord CTargetLink::SendPacket(int block, int offset) {
  const int at = block + offset;
  if (at < 0 || at + static_cast<int>(kPacketSize) > kImageBufferSize) return status::kProtocolError;
  const Transfer t = channel_.Write(PacketAt(dataBuffer_.data(), kImageBufferSize, at));
  if (t == Transfer::Done) return status::kSuccess;
  if (t != Transfer::Failed) return NotDone(t);
  Close();
  return status::kCommunicationFailed;
}

// Announces count bytes, then sends them block by block. Each packet adds one progress step, and
// each block waits for one ack.
UsbStatusWord CTargetLink::DownloadBlocks(int count) {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  // The image buffer holds no more; a larger count would send memory that is not the image.
  if (count < 0 || count > kImageSize) return status::kProtocolError;
  const Transfer w = channel_.Write(WideCommandFrame(command::kDownload, 0, static_cast<std::uint16_t>(count)));
  if (w != Transfer::Done) {
    if (w != Transfer::Failed) return NotDone(w);
    Close();
    return status::kCommunicationFailed;
  }
  Pause(timings_.readPause);
  if (UsbStatusWord ack = WaitReply(); ack != status::kSuccess) return ack;
  // Because the loop runs while block is below count, a count that ends inside a block still sends
  // that block whole; SendPacket's bound check keeps it inside the buffer.
  for (int block = 0; block < count; block += kDownloadBlockSize) {
    for (int offset = 0; offset < kDownloadBlockSize; offset += static_cast<int>(kPacketSize)) {
      if (UsbStatusWord sent = SendPacket(block, offset); sent != status::kSuccess) return sent;
      AdvanceProgress();
    }
    if (UsbStatusWord ack = WaitReply(); ack != status::kSuccess) return ack;
  }
  return status::kSuccess;
}

// The option block travels as a frame announcing 8 bytes and its ack, then the 8 bytes in a single
// packet and a final ack.
UsbStatusWord CTargetLink::WriteOptionBlock() {
  if (UsbStatusWord g = Guard(); g != status::kSuccess) return g;
  const auto failed = [this](Transfer t) {
    if (t != Transfer::Failed) return NotDone(t);
    Close();
    return status::kCommunicationFailed;
  };
  if (Transfer t = channel_.Write(CommandFrame(command::kOptionBlock, 8)); t != Transfer::Done) return failed(t);
  Pause(timings_.readPause);
  if (UsbStatusWord ack = WaitReply(); ack != status::kSuccess) return ack;
  if (Transfer t = channel_.Write(PacketAt(optionBlock_.data(), 8, 0)); t != Transfer::Done) return failed(t);
  Pause(timings_.readPause);
  return WaitReply();
}

bool CTargetLink::LoadDownloadFile(const std::string& path, int& usedSize) {
  return LoadImageFile(path, dataBuffer_, usedSize);
}

// The full download: reset, erase, reset, the image blocks, the option block and a final reset,
// stopping at the first failure. Progress advances once per packet and after each of the other
// steps.
UsbStatusWord CTargetLink::DownloadFile(const std::string& path, int& usedSize) {
  usedSize = 0;
  // usedSize is cleared first, so a file that cannot be read reports 0 bytes used.
  if (!LoadDownloadFile(path, usedSize)) return status::kImageNotRead;
  const int length = DownloadLength(usedSize);
  progressCount_ = 0;
  if (host_) host_->ProgressStart(length / kDownloadBlockSize * kPacketsPerBlock + 6);

  // The reset pause and the yield run even when the reset failed, before the result is checked.
  UsbStatusWord result = SendCommand(command::kReset, nullptr, 0, false);
  Pause(timings_.resetPause);
  std::this_thread::yield();
  AdvanceProgress();
  if (result != status::kSuccess) return result;

  result = SendCommand(command::kErase, nullptr, 0, false);
  AdvanceProgress();
  if (result != status::kSuccess) return result;

  result = SendCommand(command::kReset, nullptr, 0, false);
  Pause(timings_.resetPause);
  AdvanceProgress();
  if (result != status::kSuccess) return result;

  result = DownloadBlocks(length);
  if (result != status::kSuccess) return result;

  result = WriteOptionBlock();
  AdvanceProgress();
  if (result != status::kSuccess) return result;

  result = ResetTarget();
  AdvanceProgress();
  return result;
}

}  // namespace usb
