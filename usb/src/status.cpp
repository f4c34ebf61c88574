/*
 * Maps device status words to display text, and the letter a target sends with a refusal to a
 * status word. StatusText returns a fixed message for each listed code and nullopt for any other,
 * so callers must handle a code it does not know; the 0x999C text carries a %s placeholder that
 * StatusText leaves unfilled. RefusalStatus turns each of the five known refusal letters into its
 * own status constant and any other letter into the protocol-error status.
 */
#include "usb/status.h"

namespace usb {

std::optional<std::string_view> StatusText(UsbStatusWord word) {
  switch (word) {
    case 0x9000: return "Command Success";
    case 0x9001: return "USB Command Time Out.";
    case 0x9002: return "Communication Failed.";
    case 0x9003: return "USB Communication Failed.";
    case 0x9004: return "Data Verify Failed.";
    case 0x9005: return "Get ACK Timout.";
    case 0x9006: return "Data read timeout.";
    case 0x9007: return "USB ACK is null.";
    case 0x9008: return "Unknown ACK.";
    case 0x9009: return "USB not ready.";
    case 0x900A: return "Verify Failed.";
    case 0x900B: return "Unknown Failed.";
    case 0x900C: return "Open MTP file failed.";
    case 0x9900: return "Get debug ID success.";
    case 0x9901: return "Device busy.";
    case 0x9902: return "User reset.";
    case 0x9997: return "Debug out data sequence error.";
    case 0x9998: return "Target reset.";
    case 0x999A: return "Incorrect data type or input error. Please input again.";
    case 0x999B: return "Incorrect input value of the range. Please input again.";
    case 0x999C: return "Can't open the debug out file '%s'.";
    default: return std::nullopt;
  }
}

UsbStatusWord RefusalStatus(std::uint8_t letter) {
  switch (letter) {
    case 'p': return status::kRefusedP;
    case 'q': return status::kRefusedQ;
    case 'r': return status::kRefusedR;
    case 's': return status::kRefusedS;
    case 'S': return status::kRefusedUpperS;
    // Any letter outside the five, for example 'a' or 'P', ends here; lowercase 's' and uppercase
    // 'S' are different refusals.
    default: return status::kProtocolError;
  }
}

}  // namespace usb
