// Status words of the board link. Every operation answers with one; 0x9000
// is success. Many are also string numbers of the IDE, whose text says what
// went wrong.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace usb {

using UsbStatusWord = std::uint16_t;

namespace status {
constexpr UsbStatusWord kSuccess = 0x9000;
constexpr UsbStatusWord kTimeOut = 0x9001;           // 8,192 busy replies in a row
constexpr UsbStatusWord kCommunicationFailed = 0x9002;
constexpr UsbStatusWord kRefusedP = 0x9003;
constexpr UsbStatusWord kRefusedQ = 0x9004;
constexpr UsbStatusWord kRefusedR = 0x9005;
constexpr UsbStatusWord kRefusedS = 0x9006;
constexpr UsbStatusWord kRefusedUpperS = 0x9007;
constexpr UsbStatusWord kUnknownAck = 0x9008;
constexpr UsbStatusWord kNotReady = 0x9009;          // the channel is closed
constexpr UsbStatusWord kVerifyFailed = 0x900A;
constexpr UsbStatusWord kUnknownFailed = 0x900B;
constexpr UsbStatusWord kOpenMtpFailed = 0x900C;
constexpr UsbStatusWord kProtocolError = 0x9100;     // odd refusal letter, bad debug header, missing ack
constexpr UsbStatusWord kImageNotRead = 0x9101;
constexpr UsbStatusWord kBlockPacketFailed = 0x9102;
// Our own: the operation met the abort mark and did nothing (more) on the
// board. Kept apart from success so that an aborted download never reads as done.
constexpr UsbStatusWord kAborted = 0x9103;
constexpr UsbStatusWord kNoDevice = 0x9198;
constexpr UsbStatusWord kHidListFailed = 0x9201;
constexpr UsbStatusWord kHidNotFound = 0x9202;
constexpr UsbStatusWord kDebugIdRead = 0x9900;
constexpr UsbStatusWord kDeviceBusy = 0x9901;
constexpr UsbStatusWord kUserReset = 0x9902;
constexpr UsbStatusWord kDebugSequenceError = 0x9997;
constexpr UsbStatusWord kTargetReset = 0x9998;
constexpr UsbStatusWord kNothingToRead = 0x9999;
constexpr UsbStatusWord kInputTypeError = 0x999A;
constexpr UsbStatusWord kInputRangeError = 0x999B;
constexpr UsbStatusWord kDebugOutFileError = 0x999C;
}  // namespace status

// The text of a status word (the IDE's string of that number); nullopt for
// the words that have none.
std::optional<std::string_view> StatusText(UsbStatusWord word);

// The status word of a refusal's reason letter.
UsbStatusWord RefusalStatus(std::uint8_t letter);

}  // namespace usb
