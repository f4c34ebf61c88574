// One open board, whatever carries its packets: the vendor device over
// libusb (wt65f4), a HID device (feature reports) or the simulated board.
#pragma once
#include <memory>
#include <string>

#include "usb/packet.h"

namespace usb {

enum class Transport { Wt65f4, Hid, Sim };

class PacketDevice {
 public:
  virtual ~PacketDevice() = default;
  virtual Transport Kind() const = 0;
  // One packet to the board; false when it could not be written.
  virtual bool Write(const Packet& packet) = 0;
  // One packet from the board, waiting at most the transport's own bound;
  // false when none could be read.
  virtual bool Read(Packet& packet) = 0;
};

// Which transports a search may try. BRIS_BOARD=sim keeps only the simulated
// board, BRIS_BOARD=usb only real devices; unset, all of them.
struct BoardSearch {
  bool wt65f4 = true;
  bool hid = true;
  bool sim = true;
  static BoardSearch FromEnvironment();
  // The same limited to the transports of `allowed`.
  BoardSearch Within(const BoardSearch& allowed) const;
};

// The simulated board, when its endpoint is alive; null otherwise.
std::unique_ptr<PacketDevice> OpenSimBoard(std::string* error = nullptr);
// The vendor device number `index` over libusb; null when there is none.
std::unique_ptr<PacketDevice> OpenWt65f4Device(int index);

}  // namespace usb
