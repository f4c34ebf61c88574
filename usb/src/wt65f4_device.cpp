// The vendor device as a packet device, through the four client calls.
#include "usb/packet_device.h"
#include "usb/wt65f4.h"

namespace usb {
namespace {

// Each Write and Read moves exactly one packet through a client call, and success is that call's
// nonzero return. The device owns its handle and closes it once, when it is destroyed.
class Wt65f4Device final : public PacketDevice {
 public:
  explicit Wt65f4Device(void* handle) : handle_(handle) {}
  ~Wt65f4Device() override { WT65F4_CloseDevice(handle_); }
  Transport Kind() const override { return Transport::Wt65f4; }

  bool Write(const Packet& packet) override {
    // The client call takes a non-const buffer, so a copy of the packet is passed.
    Packet copy = packet;
    unsigned long done = 0;
    return WT65F4_WriteBuffer(handle_, kPacketSize, copy.data(), &done) != 0;
  }
  bool Read(Packet& packet) override {
    unsigned long done = 0;
    return WT65F4_ReadBuffer(handle_, kPacketSize, packet.data(), &done) != 0;
  }

 private:
  void* handle_;
};

}  // namespace

// Returns null when no vendor device opens at that index.
std::unique_ptr<PacketDevice> OpenWt65f4Device(int index) {
  void* handle = WT65F4_OpenDevice(index);
  if (!handle) return nullptr;
  return std::make_unique<Wt65f4Device>(handle);
}

}  // namespace usb
