// ToolReport: the tool message, a WM_COPYDATA whose data word is
// (type << 16) | sender kind and whose data is a text with its zero or a
// 2-byte little-endian value.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "platform/message.h"

namespace plat::report {

enum Type : std::uint16_t {
  kStarted = 1,
  kText = 2,
  kErrorLine = 3,
  kLinkerNotice = 4,
  kUsbRelease = 8,
  kBuildFile = 16,
  kFinished = 0x8000,
};

enum SenderKind : std::uint16_t {
  kTaskPatcher = 0,
  kLinker = 4,
  kLoader = 8,
  kBuilder = 16,
  kCodeGenerator = 64,
  kBotGenerator = 128,
  kCCompiler = 256,
  kBrisCompiler = 0x400,
  kMotionEditor = 0x800,
};

constexpr std::uint32_t DataWord(std::uint16_t type, std::uint16_t sender) {
  return (static_cast<std::uint32_t>(type) << 16) | sender;
}
constexpr std::uint16_t TypeOf(std::uint32_t dataWord) { return static_cast<std::uint16_t>(dataWord >> 16); }
constexpr std::uint16_t SenderOf(std::uint32_t dataWord) { return static_cast<std::uint16_t>(dataWord & 0xFFFF); }

// Sends one text line (its bytes and a terminating zero: cbData = length + 1).
std::optional<std::uint32_t> SendText(msg::Handle to, std::uint16_t sender, std::string_view text,
                                      std::uint16_t type = kText);
// Sends a 2-byte value with the given type (started 0, finished result, ...).
std::optional<std::uint32_t> SendValue(msg::Handle to, std::uint16_t sender, std::uint16_t type,
                                       std::uint16_t value);

// A decoded report, for receivers.
struct Decoded {
  std::uint16_t type = 0;
  std::uint16_t sender = 0;
  bool isText = false;
  std::string text;        // without the zero
  std::uint16_t value = 0; // for 2-byte payloads
};
Decoded Decode(const msg::Message& m);

// Recognises "/HIDE=" followed by exactly eight hexadecimal digits at the start
// of `text` (case of the switch as given by `anyCase`). Returns the handle
// (low 16 bits) and sets `rest` to what follows the digits (blanks skipped).
std::optional<msg::Handle> ParseHideSwitch(std::string_view text, std::string_view* rest = nullptr,
                                           bool anyCase = false);
// "/HIDE=%08x " for a child's command text.
std::string FormatHideSwitch(msg::Handle h);

// An error line as brisbc writes it: "<word> <path> <line> : <text>".
struct ErrorLine {
  std::string word;  // before the first blank ("Error")
  std::string path;
  int line = 0;
  std::string text;  // after the colon, as it stands
};
// A path may hold blanks, digits and colons: one of `known` (the build's
// sources) that follows the word is taken whole; otherwise the path ends at
// the first " <digits> :" after the word. Nullopt when neither is there or
// the path is empty.
std::optional<ErrorLine> SplitErrorLine(std::string_view line, const std::vector<std::string>& known = {});

}  // namespace plat::report
