// The libusb context behind a session, for the vendor-device calls.
#pragma once
#include <libusb.h>

#include "usb/libusb_session.h"

namespace usb {

libusb_context* ContextOf(const LibusbHold& hold);

}  // namespace usb
