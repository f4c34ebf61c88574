// libusb's context for the process. The first holder starts it, the last one
// to let go ends it (libusb_exit joins libusb's event thread), so no libusb
// thread outlives the devices of a program, nor the library that loaded it.
// Every open vendor device holds it; a program that searches again and again
// may hold it across its searches.
#pragma once
#include <memory>

namespace usb {

class LibusbSession;
using LibusbHold = std::shared_ptr<LibusbSession>;

// The running session, or a new one; null when libusb cannot start.
LibusbHold HoldLibusb();

}  // namespace usb
