// usblink's device object: one board reached over the vendor device (or the
// simulated board), with its image buffer, option block and abort mark, and
// the library's download, EEPROM, board-id and debug-channel sequences.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "usb/board_channel.h"
#include "usb/libusb_session.h"
#include "usb/mtp_image.h"
#include "usb/status.h"

namespace usblink {

using usb::UsbStatusWord;

// The library's pauses; tests shorten them.
struct LinkPauses {
  std::chrono::milliseconds debugInput{10};  // before debug-input data
  std::chrono::milliseconds download{100};   // between the download's steps
};

inline constexpr int kBusyLimit = 8192;
inline constexpr int kDebugOutBufferSize = 256;
inline constexpr int kMaxDebugInput = 255;

using Progress = std::function<void(int step, int value)>;

class LinkDevice {
 public:
  explicit LinkDevice(LinkPauses pauses = {});
  // Opens device 0 (a missing board leaves the object without one).
  void OpenDevice();
  // Closes the device and lets go of libusb: nothing of the object runs on.
  ~LinkDevice();
  void Close() { channel_.Close(); }
  // Sets the mark, waits for a transfer under way, closes.
  void Abort() { channel_.Abort(); }
  bool IsReady() const { return channel_.IsOpen(); }

  bool LoadTargetFile(const std::string& path, int& usedLength);
  UsbStatusWord DownloadMtp(const std::string& path, int& usedLength, const Progress& progress);
  UsbStatusWord SendCommand(std::uint8_t cmd, const std::uint8_t* data = nullptr, int count = 0);
  UsbStatusWord WriteEeprom(int address, int count, const std::uint8_t* data);
  UsbStatusWord ReadBoardId(int& id);
  UsbStatusWord ReadDebugId(short& id);
  UsbStatusWord ReadDebugOutData(std::uint8_t* buffer, int& count);
  UsbStatusWord WriteDebugIn(const std::uint8_t* data, int length);

 private:
  UsbStatusWord Guard() const;
  UsbStatusWord Failed(usb::Transfer t, UsbStatusWord onFailure);
  UsbStatusWord WaitAck();
  UsbStatusWord Refusal(std::uint8_t letter);
  UsbStatusWord WriteOptionBlock();
  UsbStatusWord WriteImage(int length, const Progress& progress);
  UsbStatusWord RequireAck();

  LinkPauses pauses_;
  // libusb runs from the object's creation to its end, so a board-id call
  // that opens the device for itself does not start and end it each time.
  usb::LibusbHold libusb_;
  usb::BoardChannel channel_;
  usb::ImageBuffer image_{};
  std::array<std::uint8_t, 64> option_{};
};

}  // namespace usblink
