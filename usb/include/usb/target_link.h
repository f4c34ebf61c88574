// CTargetLink: a program's channel to the controller board. It opens the
// board over the vendor device, a HID device or the simulated board, and
// speaks the board's packet protocol: commands with their data, the
// acknowledge wait with its busy limit, refusals, the board id, EEPROM and
// image downloads and the debug channel. Every operation answers with a
// status word.
//
// One thread uses the channel at a time; Abort() may come from another
// thread while an operation runs: that operation and every later one answer
// status::kAborted without touching the board, until the next Open().
#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "usb/board_channel.h"
#include "usb/hid_backend.h"
#include "usb/link_host.h"
#include "usb/mtp_image.h"
#include "usb/packet_device.h"
#include "usb/status.h"

namespace usb {

// The pauses by which the protocol paces itself; tests shorten them.
struct LinkTimings {
  std::chrono::milliseconds readPause{5};         // after every read and most writes
  std::chrono::milliseconds debugInputPause{10};  // after the debug-input command packet
  std::chrono::milliseconds resetPause{100};      // after a reset
};

// Busy replies read in a row before a wait gives up.
inline constexpr int kBusyLimit = 8192;
// A debug-output record carries at most 255 bytes, read in whole packets.
inline constexpr std::size_t kDebugOutBufferSize = 256;
using DebugOutBuffer = std::array<std::uint8_t, kDebugOutBufferSize>;
// The debug-input command carries its count in one byte.
inline constexpr int kMaxDebugInputBytes = 255;
inline constexpr std::array<std::uint8_t, 8> kDefaultOptionBlock = {0x01, 0, 0, 0, 0, 0, 0x06, 0};

class CTargetLink {
 public:
  explicit CTargetLink(LinkHost* host = nullptr);
  ~CTargetLink();  // closes the device
  CTargetLink(const CTargetLink&) = delete;
  CTargetLink& operator=(const CTargetLink&) = delete;

  // The IDE's channel for the whole run.
  static CTargetLink& Instance();

  void SetHost(LinkHost* host) { host_ = host; }
  void SetTimings(const LinkTimings& timings) { timings_ = timings; }
  const LinkTimings& Timings() const { return timings_; }
  // Which transports Open() tries; from BRIS_BOARD unless set.
  void SetSearch(const BoardSearch& search) { search_ = search; }
  void SetHidBackend(std::shared_ptr<HidBackend> backend) { hid_ = std::move(backend); }

  // Sets the state of a program start (closes an open device first).
  void InitState();

  UsbStatusWord Open();           // kSuccess or kNoDevice
  // Why the last Open() found no board ("no simulated board listens at ...:
  // Connection refused", a socket path too long, ...); empty after one that did.
  const std::string& NotFoundReason() const { return notFound_; }
  UsbStatusWord OpenHidDevice();  // kSuccess, kHidListFailed or kHidNotFound
  void Close();
  void Abort();
  bool IsOpen() const { return channel_.IsOpen(); }
  bool IsAborted() const { return channel_.IsAborted(); }
  bool IsHid() const { return isHid_; }
  bool IsChipLibrary() const { return isChipLibrary_; }
  bool IsSim() const { return isSim_; }

  UsbStatusWord SendCommand(std::uint8_t cmd, const std::uint8_t* data, std::uint16_t count, bool longWait);
  UsbStatusWord ResetTarget();
  UsbStatusWord WaitReply();
  // `state` becomes the board id 0..4, or -1 for an answer that is not one.
  UsbStatusWord QueryTargetState(int& state);
  UsbStatusWord WriteBlock(std::uint16_t address, const std::uint8_t* data, int length);
  UsbStatusWord SendPacket(int block, int offset);
  UsbStatusWord DownloadBlocks(int count);
  UsbStatusWord WriteOptionBlock();
  UsbStatusWord ReadAck();
  UsbStatusWord ReadDebugId(std::uint16_t& id);
  UsbStatusWord ReadDebugOutData(int& count, DebugOutBuffer& buffer);
  // At most kMaxDebugInputBytes; a longer input is refused (kProtocolError) unsent.
  UsbStatusWord WriteDebugIn(const std::uint8_t* data, int count);
  UsbStatusWord ShowTargetError(std::uint8_t letter);

  bool LoadDownloadFile(const std::string& path, int& usedSize);
  UsbStatusWord DownloadFile(const std::string& path, int& usedSize);

  // The debug id the board announced inside the debug-out stream (0: none).
  std::uint16_t PendingDebugId() const { return pendingDebugId_.load(); }
  void ClearPendingDebugId() { pendingDebugId_.store(0); }
  int ProgressCount() const { return progressCount_; }
  const ImageBuffer& DataBuffer() const { return dataBuffer_; }
  const std::array<std::uint8_t, 64>& OptionBlock() const { return optionBlock_; }

 private:
  UsbStatusWord Guard() const;
  // A write or read that failed for a reason other than the board: aborted or closed.
  static UsbStatusWord NotDone(Transfer t);
  void Pause(std::chrono::milliseconds d) const;
  void Show(LinkMessage message, UsbStatusWord status);
  void AdvanceProgress();
  bool ReadPaused(Packet& p, Transfer& t);

  LinkHost* host_;
  LinkTimings timings_;
  BoardSearch search_;
  std::shared_ptr<HidBackend> hid_;
  BoardChannel channel_;
  bool isHid_ = false;
  bool isChipLibrary_ = false;
  bool isSim_ = false;
  ImageBuffer dataBuffer_{};
  std::array<std::uint8_t, 64> optionBlock_{};
  std::atomic<std::uint16_t> pendingDebugId_{0};
  int progressCount_ = 0;
  std::string notFound_;
};

}  // namespace usb
