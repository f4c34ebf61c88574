// The USB layer's reading of the board's replies: a board behind the HID
// transport answers every read with the next 8 bytes of the input, while the
// link runs the commands the IDE sends.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "usb/hid_backend.h"
#include "usb/link_host.h"
#include "usb/target_link.h"

namespace {

// A read position in the fuzz input, shared by every handle the backend opens.
struct Replies {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
};

// Writes always succeed and are dropped. Each read fills bytes 1 to kPacketSize of the report with
// the next input bytes, zero-padded when fewer remain, and fails with -1 once the input is used up
// or the report size is wrong.
class ReplayHandle final : public usb::HidHandle {
 public:
  explicit ReplayHandle(Replies& replies) : replies_(replies) {}
  bool SetFeature(const std::uint8_t*, std::size_t) override { return true; }
  int GetFeature(std::uint8_t* report, std::size_t size) override {
    if (size != usb::kHidReportSize || replies_.at >= replies_.size) return -1;
    const std::size_t n = std::min(usb::kPacketSize, replies_.size - replies_.at);
    std::memset(report + 1, 0, usb::kPacketSize);
    std::memcpy(report + 1, replies_.data + replies_.at, n);
    replies_.at += n;
    return static_cast<int>(usb::kHidReportSize);
  }

 private:
  Replies& replies_;
};

// Lists one interface, so every search finds it, and each open gives a handle on the same shared
// cursor.
class ReplayBackend final : public usb::HidBackend {
 public:
  explicit ReplayBackend(Replies& replies) : replies_(replies) {}
  std::optional<std::vector<usb::HidInterface>> Interfaces() override {
    return std::vector<usb::HidInterface>{{"/dev/hidraw-fuzz", 0x10FD, 0x5453}};
  }
  std::unique_ptr<usb::HidHandle> Open(const std::string&) override { return std::make_unique<ReplayHandle>(replies_); }

 private:
  Replies& replies_;
};

// Drops every link message.
class QuietHost final : public usb::LinkHost {
 public:
  void ShowLinkMessage(usb::LinkMessage, usb::UsbStatusWord) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Replies replies{data, size, 0};
  QuietHost host;
  usb::CTargetLink link(&host);
  // Zero pauses keep each run fast.
  link.SetTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  link.SetHidBackend(std::make_shared<ReplayBackend>(replies));
  link.SetSearch({false, true, false});
  // An input that fails the open ends the run early.
  if (link.OpenHidDevice() != usb::status::kSuccess) return 0;
  int state = 0;
  (void)link.QueryTargetState(state);
  const std::uint8_t block[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  (void)link.WriteBlock(0x10, block, sizeof block);
  (void)link.WriteOptionBlock();
  std::uint16_t id = 0;
  (void)link.ReadDebugId(id);
  int count = 0;
  usb::DebugOutBuffer out{};
  (void)link.ReadDebugOutData(count, out);
  (void)link.WriteDebugIn(block, sizeof block);
  (void)link.ResetTarget();
  return 0;
}
