// One open board shared between threads: the device, guarded so that an
// abort from one thread never closes it under another thread's transfer, and
// the abort mark that every later step of a running operation sees.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "usb/hid_backend.h"
#include "usb/packet_device.h"
#include "usb/status.h"

namespace usb {

enum class Transfer { Done, Failed, Aborted, Closed };

class BoardChannel {
 public:
  BoardChannel() = default;
  BoardChannel(const BoardChannel&) = delete;
  BoardChannel& operator=(const BoardChannel&) = delete;

  // Closes any open device, then takes `device` (which may be null) and
  // clears the abort mark: a newly opened channel is never aborted.
  void Attach(std::unique_ptr<PacketDevice> device);
  void Close();
  // Sets the mark, waits for a transfer under way to end, closes.
  void Abort();
  bool IsOpen() const;
  bool IsAborted() const { return aborted_.load(); }
  std::optional<Transport> OpenTransport() const;

  Transfer Write(const Packet& packet);
  Transfer Read(Packet& packet);

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<PacketDevice> device_;
  std::atomic<bool> aborted_{false};
};

// The HID search: at most kHidInterfaceLimit interfaces in order, the first
// that opens and carries one of the board's id pairs. kSuccess with `device`
// set, kHidListFailed when the interfaces cannot be listed, kHidNotFound otherwise.
UsbStatusWord SearchHidBoard(HidBackend& backend, std::unique_ptr<PacketDevice>& device);

}  // namespace usb
