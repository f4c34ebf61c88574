// The sixteen exports over one process-wide device object. The object is
// shared: every call holds its own reference, so USB_AbortUSB or USB_Close on
// another thread marks and closes it but never frees it under a running call.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "link_device.h"
#include "platform/text.h"
#include "usblink/usblink.h"

namespace {

// The mutex covers only reading and swapping gDevice; each call then works on its own shared copy
// outside the lock.
std::mutex gDeviceMutex;
std::shared_ptr<usblink::LinkDevice> gDevice;
// Atomic, so USB_SetProgressCallBack can run while a download is reporting; each step loads the
// current callback again.
std::atomic<UsbProgressCallBack> gProgress{nullptr};

std::shared_ptr<usblink::LinkDevice> Current() {
  std::lock_guard lock(gDeviceMutex);
  return gDevice;
}

// Leaves gDevice empty, so later calls find no device and get kNotReady, while calls already
// holding a copy keep the object alive.
std::shared_ptr<usblink::LinkDevice> Take() {
  std::lock_guard lock(gDeviceMutex);
  return std::move(gDevice);
}

std::string NativePath(const char16_t* path) {
  if (!path) return {};
  return plat::Utf16ToUtf8(std::u16string_view(path));
}

// The lambda captures nothing; it reads gProgress at each report, so a callback set mid-download
// takes effect at the next step.
usblink::Progress ProgressCall() {
  return [](int step, int value) {
    if (UsbProgressCallBack callback = gProgress.load()) callback(step, value);
  };
}

template <class F>
UsbStatus WithDevice(F&& f) {
  auto device = Current();
  return device ? f(*device) : usb::status::kNotReady;
}

}  // namespace

extern "C" {

// The fresh device is opened outside the lock. If another USB_Initial installed a device in the
// meantime, that one is aborted as well. The result is 1 whether or not a board opened.
int USB_Initial(void) {
  // The object it replaces lets go of the board first: one board serves one host.
  if (auto old = Take()) old->Abort();
  auto fresh = std::make_shared<usblink::LinkDevice>();
  fresh->OpenDevice();
  std::shared_ptr<usblink::LinkDevice> raced;
  {
    std::lock_guard lock(gDeviceMutex);
    raced = std::exchange(gDevice, fresh);
  }
  if (raced) raced->Abort();
  return 1;
}

void USB_AbortUSB(void) {
  if (auto device = Take()) device->Abort();
}

void USB_Close(void) {
  if (auto device = Take()) device->Close();
}

// *usedLength is written on every path once a device exists, with 0 when path is null.
UsbStatus USB_DownloadMTP(const char16_t* path, int* usedLength) {
  return WithDevice([&](usblink::LinkDevice& d) {
    int used = 0;
    const UsbStatus result = path ? d.DownloadMtp(NativePath(path), used, ProgressCall()) : usb::status::kImageNotRead;
    if (usedLength) *usedLength = used;
    return result;
  });
}

// *usedLength is written only when the file loads; a missing device or a null path returns 0.
int USB_LoadTargetFile(const char16_t* path, int* usedLength) {
  auto device = Current();
  int used = 0;
  if (!device || !path || !device->LoadTargetFile(NativePath(path), used)) return 0;
  if (usedLength) *usedLength = used;
  return 1;
}

UsbStatus USB_Reset(void) { return WithDevice([](auto& d) { return d.SendCommand(usb::command::kReset); }); }
UsbStatus USB_EraseAll(void) { return WithDevice([](auto& d) { return d.SendCommand(usb::command::kErase); }); }
UsbStatus USB_PowerOn(void) { return WithDevice([](auto& d) { return d.SendCommand(usb::command::kPowerOn); }); }
UsbStatus USB_PowerOff(void) { return WithDevice([](auto& d) { return d.SendCommand(usb::command::kPowerOff); }); }

int USB_IsReady(void) {
  auto device = Current();
  return device && device->IsReady() ? 1 : 0;
}

UsbStatus USB_WriteeeData(int address, int count, const unsigned char* data) {
  return WithDevice([&](auto& d) { return d.WriteEeprom(address, count, data); });
}

// *id is set to -1 first, so it reads -1 when there is no device.
UsbStatus USB_ReadDebugID(short* id) {
  if (id) *id = -1;
  return WithDevice([&](auto& d) {
    short value = -1;
    const UsbStatus result = d.ReadDebugId(value);
    if (id) *id = value;
    return result;
  });
}

UsbStatus USB_ReadDebugOutData(unsigned char* buffer, int* count) {
  return WithDevice([&](auto& d) {
    if (!buffer) return usb::status::kProtocolError;
    int n = 0;
    const UsbStatus result = d.ReadDebugOutData(buffer, n);
    if (count) *count = n;
    return result;
  });
}

UsbStatus USB_WriteDebugInData(const unsigned char* data, int length) {
  return WithDevice([&](auto& d) { return d.WriteDebugIn(data, length); });
}

// *boardId changes only on kSuccess.
UsbStatus USB_ReadTPXID(int* boardId) {
  return WithDevice([&](auto& d) {
    int id = -1;
    const UsbStatus result = d.ReadBoardId(id);
    if (result == usb::status::kSuccess && boardId) *boardId = id;
    return result;
  });
}

// Gives back the callback just stored, not the one it replaces.
UsbProgressCallBack USB_SetProgressCallBack(UsbProgressCallBack callback) {
  gProgress.store(callback);
  return callback;
}

}  // extern "C"
