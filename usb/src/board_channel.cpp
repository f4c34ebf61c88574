/*
 * Holds the one open packet device behind a mutex, so transfers, closes, aborts and new attaches
 * never overlap. It keeps an abort mark that fails every transfer until Attach installs a new
 * device. SearchHidBoard picks the first HID interface that has a board id and opens, and hands it
 * back as a packet device.
 */
#include "usb/board_channel.h"

#include "usb/wt65f4.h"

namespace usb {

void BoardChannel::Attach(std::unique_ptr<PacketDevice> device) {
  // The replaced device is moved here and destroyed only after the lock is released, so its
  // shutdown does not run under the mutex.
  std::unique_ptr<PacketDevice> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(device_);
    device_ = std::move(device);
    aborted_.store(false);
  }
}

void BoardChannel::Close() {
  // Declared before the lock, so the device is destroyed after the lock is released.
  std::unique_ptr<PacketDevice> old;
  std::lock_guard lock(mutex_);
  old = std::move(device_);
}

void BoardChannel::Abort() {
  aborted_.store(true);
  // Taking the lock waits for the transfer in flight; every later one sees the mark.
  std::lock_guard lock(mutex_);
  device_.reset();
}

bool BoardChannel::IsOpen() const {
  std::lock_guard lock(mutex_);
  return device_ != nullptr;
}

std::optional<Transport> BoardChannel::OpenTransport() const {
  std::lock_guard lock(mutex_);
  if (!device_) return std::nullopt;
  return device_->Kind();
}

Transfer BoardChannel::Write(const Packet& packet) {
  std::lock_guard lock(mutex_);
  // The abort mark is checked first: Abort also drops the device, and the caller must see Aborted,
  // not Closed.
  if (aborted_.load()) return Transfer::Aborted;
  if (!device_) return Transfer::Closed;
  return device_->Write(packet) ? Transfer::Done : Transfer::Failed;
}

Transfer BoardChannel::Read(Packet& packet) {
  std::lock_guard lock(mutex_);
  if (aborted_.load()) return Transfer::Aborted;
  if (!device_) return Transfer::Closed;
  return device_->Read(packet) ? Transfer::Done : Transfer::Failed;
}

UsbStatusWord SearchHidBoard(HidBackend& backend, std::unique_ptr<PacketDevice>& device) {
  // Cleared first, so every failing return leaves `device` null.
  device.reset();
  const auto interfaces = backend.Interfaces();
  if (!interfaces) return status::kHidListFailed;
  const int count = std::min<int>(static_cast<int>(interfaces->size()), kHidInterfaceLimit);
  for (int i = 0; i < count; ++i) {
    const HidInterface& candidate = (*interfaces)[i];
    if (!IsBoardUsbId(candidate.vendor, candidate.product)) continue;
    // A path that does not open is skipped, as the search would skip it.
    if (auto handle = backend.Open(candidate.path)) {
      device = MakeHidDevice(std::move(handle));
      return status::kSuccess;
    }
  }
  return status::kHidNotFound;
}

}  // namespace usb
