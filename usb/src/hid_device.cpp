/*
 * Wraps an opened HID handle as a packet device. Each 8-byte packet travels in a 9-byte feature
 * report whose first byte is report id 0.
 */
#include <algorithm>

#include "usb/hid_backend.h"

namespace usb {
namespace {

class HidDevice final : public PacketDevice {
 public:
  explicit HidDevice(std::unique_ptr<HidHandle> handle) : handle_(std::move(handle)) {}
  Transport Kind() const override { return Transport::Hid; }

  bool Write(const Packet& packet) override {
    std::uint8_t report[kHidReportSize] = {0};
    std::copy(packet.begin(), packet.end(), report + 1);
    return handle_->SetFeature(report, sizeof report);
  }
  bool Read(Packet& packet) override {
    std::uint8_t report[kHidReportSize] = {0};
    // A short or failed read (-1) gives no packet; the zero-filled report[0] also tells the handle
    // to fetch report id 0.
    if (handle_->GetFeature(report, sizeof report) != static_cast<int>(sizeof report)) return false;
    std::copy(report + 1, report + kHidReportSize, packet.begin());
    return true;
  }

 private:
  std::unique_ptr<HidHandle> handle_;
};

}  // namespace

std::unique_ptr<PacketDevice> MakeHidDevice(std::unique_ptr<HidHandle> handle) {
  return std::make_unique<HidDevice>(std::move(handle));
}

}  // namespace usb
