#include "platform/toolreport.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace plat::report {
namespace {

bool IsValueType(std::uint16_t type) {
  return type == kStarted || type == kLinkerNotice || type == kUsbRelease || type == kFinished;
}
bool IsTextType(std::uint16_t type) { return type == kText || type == kErrorLine || type == kBuildFile; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::uint32_t> SendText(msg::Handle to, std::uint16_t sender, std::string_view text,
                                      std::uint16_t type) {
  std::string bytes(text);
  bytes.push_back('\0');
  // The receiver's own handle travels as the word parameter.
  return msg::SendCopyData(to, to, DataWord(type, sender), bytes.data(), bytes.size());
}

std::optional<std::uint32_t> SendValue(msg::Handle to, std::uint16_t sender, std::uint16_t type,
                                       std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
  return msg::SendCopyData(to, to, DataWord(type, sender), bytes, sizeof bytes);
}

Decoded Decode(const msg::Message& m) {
  Decoded d;
  d.type = TypeOf(m.dataWord);
  d.sender = SenderOf(m.dataWord);
  // A type of no known form is read by its size: two bytes are a value.
  const bool asValue = IsValueType(d.type) || (!IsTextType(d.type) && m.data.size() == 2);
  if (asValue) {
    if (m.data.size() >= 2) d.value = static_cast<std::uint16_t>(m.data[0] | (m.data[1] << 8));
    return d;
  }
  d.isText = true;
  const auto* bytes = reinterpret_cast<const char*>(m.data.data());
  d.text.assign(bytes, strnlen(bytes, m.data.size()));
  return d;
}

std::optional<msg::Handle> ParseHideSwitch(std::string_view text, std::string_view* rest, bool anyCase) {
  constexpr std::string_view kSwitch = "/HIDE=";
  constexpr std::size_t kDigits = 8;
  if (text.size() < kSwitch.size() + kDigits) return std::nullopt;
  for (std::size_t i = 0; i < kSwitch.size(); ++i) {
    const char c = anyCase ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i]))) : text[i];
    if (c != kSwitch[i]) return std::nullopt;
  }
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kDigits; ++i) {
    const int digit = HexDigit(text[kSwitch.size() + i]);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  std::size_t end = kSwitch.size() + kDigits;
  if (end < text.size() && HexDigit(text[end]) >= 0) return std::nullopt;  // more than eight digits
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  if (rest) *rest = text.substr(end);
  return static_cast<msg::Handle>(value & 0xFFFF);
}

std::string FormatHideSwitch(msg::Handle h) {
  char text[32];
  std::snprintf(text, sizeof text, "/HIDE=%08x ", static_cast<unsigned>(h));
  return text;
}

}  // namespace plat::report
