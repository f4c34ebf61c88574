// What the HID search needs of the system's HID layer: the present HID
// interfaces with their ids, opening one by path, and 9-byte feature reports.
// hidapi (hidraw) answers normally; a test puts a double in its place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "usb/packet_device.h"

namespace usb {

// A feature report: report id 0, then the packet.
constexpr std::size_t kHidReportSize = 1 + kPacketSize;
// The HID search looks at no more interfaces than this.
constexpr int kHidInterfaceLimit = 20;

struct HidInterface {
  std::string path;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
};

class HidHandle {
 public:
  virtual ~HidHandle() = default;
  virtual bool SetFeature(const std::uint8_t* report, std::size_t size) = 0;
  // Reads a report whose id is report[0]; the count read, or -1.
  virtual int GetFeature(std::uint8_t* report, std::size_t size) = 0;
};

class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // The present interfaces in the system's order; nullopt when they cannot be listed.
  virtual std::optional<std::vector<HidInterface>> Interfaces() = 0;
  virtual std::unique_ptr<HidHandle> Open(const std::string& path) = 0;
};

// The hidapi backend.
std::shared_ptr<HidBackend> SystemHidBackend();

// A packet device over one opened HID interface.
std::unique_ptr<PacketDevice> MakeHidDevice(std::unique_ptr<HidHandle> handle);

}  // namespace usb
