// The board's vendor USB device: the chip maker's four client calls, built
// here over libusb-1.0.
//
// Device number n is the n-th attached device (in libusb's bus order) whose
// vendor and product ids are one of the board's pairs below and whose first
// interface is vendor-specific (class 0xFF); a board that shows itself as a
// HID device is left to the HID search.
//
// Every packet travels in one control transfer on endpoint 0, with requests
// of our own:
//   write: bmRequestType 0x40 (vendor, to the device), bRequest 0x01, wValue 0, wIndex 0, 8 bytes
//   read:  bmRequestType 0xC0 (vendor, to the host),   bRequest 0x02, wValue 0, wIndex 0, 8 bytes
// each bounded by kWt65f4TransferTimeoutMs.
#pragma once
#include <cstdint>

namespace usb {

struct BoardUsbId {
  std::uint16_t vendor;
  std::uint16_t product;
};
// The board's vendor and product ids (the same pairs the HID search takes).
inline constexpr BoardUsbId kBoardUsbIds[] = {{0x10FD, 0x5453}, {0x0483, 0x5750}};
bool IsBoardUsbId(std::uint16_t vendor, std::uint16_t product);

inline constexpr std::uint8_t kWt65f4WriteRequestType = 0x40;
inline constexpr std::uint8_t kWt65f4ReadRequestType = 0xC0;
inline constexpr std::uint8_t kWt65f4WriteBufferRequest = 0x01;
inline constexpr std::uint8_t kWt65f4ReadBufferRequest = 0x02;
inline constexpr unsigned kWt65f4TransferTimeoutMs = 1000;

}  // namespace usb

extern "C" {
// Device `index`, or null when there is none (or it cannot be opened).
void* WT65F4_OpenDevice(int index);
// Non-zero when `length` bytes of `buffer` went to the device.
int WT65F4_WriteBuffer(void* handle, int length, unsigned char* buffer, unsigned long* transferred);
// Non-zero when `length` bytes came from the device into `buffer`.
int WT65F4_ReadBuffer(void* handle, int length, unsigned char* buffer, unsigned long* transferred);
void WT65F4_CloseDevice(void* handle);
}
