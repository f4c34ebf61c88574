// A link host that records the boxes and the progress a test's link raised.
#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "usb/link_host.h"

namespace usbtest {

// One box the link raised; the defaulted == lets a test compare the whole recorded list with an
// expected list in one check.
struct Box {
  usb::LinkMessage message;
  usb::UsbStatusWord status;
  bool operator==(const Box&) const = default;
};

class RecordingHost : public usb::LinkHost {
 public:
  // Only this call takes the mutex; totals and positions are appended without it.
  void ShowLinkMessage(usb::LinkMessage message, usb::UsbStatusWord status) override {
    std::lock_guard lock(mutex_);
    boxes.push_back({message, status});
  }
  void ProgressStart(int total) override { totals.push_back(total); }
  // The position is stored before onProgress runs, and the hook runs on whatever thread reported
  // progress.
  void ProgressPosition(int position) override {
    positions.push_back(position);
    if (onProgress) onProgress(position);
  }

  std::vector<Box> boxes;
  std::vector<int> totals;
  std::vector<int> positions;
  std::function<void(int)> onProgress;

 private:
  std::mutex mutex_;
};

}  // namespace usbtest
