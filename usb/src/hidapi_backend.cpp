// The HID search over hidapi's hidraw backend.
#include <hidapi.h>

#include <mutex>

#include "usb/hid_backend.h"

namespace usb {
namespace {

class HidapiHandle final : public HidHandle {
 public:
  explicit HidapiHandle(hid_device* device) : device_(device) {}
  // Each handle owns its hid_device and closes it when destroyed.
  ~HidapiHandle() override { hid_close(device_); }
  bool SetFeature(const std::uint8_t* report, std::size_t size) override {
    // Success only when hidapi reports every byte of the report, report id included, as sent.
    return hid_send_feature_report(device_, report, size) == static_cast<int>(size);
  }
  int GetFeature(std::uint8_t* report, std::size_t size) override {
    return hid_get_feature_report(device_, report, size);
  }

 private:
  hid_device* device_;
};

class HidapiBackend final : public HidBackend {
 public:
  std::optional<std::vector<HidInterface>> Interfaces() override {
    if (!Initialised()) return std::nullopt;
    std::vector<HidInterface> found;
    // Zero vendor and product ids make hidapi list every HID interface; the search applies the
    // board's ids.
    hid_device_info* all = hid_enumerate(0, 0);
    // An entry without a path gets an empty path rather than a null one.
    for (hid_device_info* d = all; d; d = d->next) found.push_back({d->path ? d->path : "", d->vendor_id, d->product_id});
    hid_free_enumeration(all);
    return found;
  }
  std::unique_ptr<HidHandle> Open(const std::string& path) override {
    if (!Initialised()) return nullptr;
    hid_device* device = hid_open_path(path.c_str());
    return device ? std::make_unique<HidapiHandle>(device) : nullptr;
  }

 private:
  static bool Initialised() {
    static std::once_flag once;
    static bool ok = false;
    // hid_init runs once, from whichever thread asks first; when it fails, every later listing
    // answers nullopt and every open answers null.
    std::call_once(once, [] { ok = hid_init() == 0; });
    return ok;
  }
};

}  // namespace

std::shared_ptr<HidBackend> SystemHidBackend() {
  static const std::shared_ptr<HidBackend> backend = std::make_shared<HidapiBackend>();
  return backend;
}

}  // namespace usb
