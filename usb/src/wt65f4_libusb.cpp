// The four vendor-device calls over libusb (see wt65f4.h).
#include <libusb.h>

#include <utility>

#include "libusb_context.h"
#include "usb/wt65f4.h"

namespace usb {

// A linear match against the table of known vendor and product pairs.
bool IsBoardUsbId(std::uint16_t vendor, std::uint16_t product) {
  for (const BoardUsbId& id : kBoardUsbIds)
    if (id.vendor == vendor && id.product == product) return true;
  return false;
}

namespace {

// An open device keeps libusb's session running until it is closed.
struct OpenDevice {
  LibusbHold session;
  libusb_device_handle* handle;
};

libusb_device_handle* HandleOf(void* device) {
  return device ? static_cast<OpenDevice*>(device)->handle : nullptr;
}

// A board must carry a known id pair and have the vendor-specific class on the first alternate
// setting of its first interface. A descriptor that cannot be read counts as no board.
bool IsVendorBoard(libusb_device* device) {
  libusb_device_descriptor d{};
  if (libusb_get_device_descriptor(device, &d) != 0 || !IsBoardUsbId(d.idVendor, d.idProduct)) return false;
  libusb_config_descriptor* config = nullptr;
  if (libusb_get_config_descriptor(device, 0, &config) != 0) return false;
  const bool vendor = config->bNumInterfaces > 0 && config->interface[0].num_altsetting > 0 &&
                      config->interface[0].altsetting[0].bInterfaceClass == LIBUSB_CLASS_VENDOR_SPEC;
  libusb_free_config_descriptor(config);
  return vendor;
}

}  // namespace
}  // namespace usb

// Opens the index-th matching board, counting only devices that pass IsVendorBoard; index 1 skips
// the first match and opens the second. On success the session hold moves into the returned
// OpenDevice, so it lasts until WT65F4_CloseDevice. On every other path the local hold ends when
// the function returns.
extern "C" void* WT65F4_OpenDevice(int index) {
  if (index < 0) return nullptr;
  usb::LibusbHold session = usb::HoldLibusb();
  libusb_context* context = usb::ContextOf(session);
  if (!context) return nullptr;
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context, &list);
  libusb_device_handle* handle = nullptr;
  int seen = 0;
  for (ssize_t i = 0; i < count; ++i) {
    if (!usb::IsVendorBoard(list[i])) continue;
    // The post-increment compares the count as it stood before this match, so the first match is
    // index 0.
    if (seen++ != index) continue;
    // A match that fails to open ends the search; a later match is not tried.
    if (libusb_open(list[i], &handle) != 0) handle = nullptr;
    break;
  }
  // A negative count is a libusb error and leaves no list to free. The 1 also unreferences each
  // listed device.
  if (count >= 0) libusb_free_device_list(list, 1);
  if (!handle) return nullptr;
  return new usb::OpenDevice{std::move(session), handle};
}

// Sends length bytes in one vendor control transfer. Success needs the whole length to go through.
// *transferred receives the number of bytes moved, or 0 on a libusb error.
extern "C" int WT65F4_WriteBuffer(void* device, int length, unsigned char* buffer, unsigned long* transferred) {
  libusb_device_handle* handle = usb::HandleOf(device);
  // The control transfer's length field is 16 bits, so negative or longer lengths are rejected
  // before the cast.
  if (!handle || length < 0 || length > 0xFFFF) return 0;
  const int n = libusb_control_transfer(handle, usb::kWt65f4WriteRequestType,
                                        usb::kWt65f4WriteBufferRequest, 0, 0, buffer,
                                        static_cast<std::uint16_t>(length), usb::kWt65f4TransferTimeoutMs);
  if (transferred) *transferred = n > 0 ? static_cast<unsigned long>(n) : 0;
  return n == length ? 1 : 0;
}

// Works like WT65F4_WriteBuffer in the read direction; a short read counts as a failure.
extern "C" int WT65F4_ReadBuffer(void* device, int length, unsigned char* buffer, unsigned long* transferred) {
  libusb_device_handle* handle = usb::HandleOf(device);
  if (!handle || length < 0 || length > 0xFFFF) return 0;
  const int n = libusb_control_transfer(handle, usb::kWt65f4ReadRequestType,
                                        usb::kWt65f4ReadBufferRequest, 0, 0, buffer,
                                        static_cast<std::uint16_t>(length), usb::kWt65f4TransferTimeoutMs);
  if (transferred) *transferred = n > 0 ? static_cast<unsigned long>(n) : 0;
  return n == length ? 1 : 0;
}

// A null device is ignored, so closing a device that never opened does nothing.
extern "C" void WT65F4_CloseDevice(void* device) {
  if (!device) return;
  auto* open = static_cast<usb::OpenDevice*>(device);
  libusb_close(open->handle);
  delete open;  // lets go of the session: the last device ends libusb
}
