/*
 * Packs tool reports into copy-data messages and reads them back, reads and writes a "/HIDE="
 * switch that carries a handle, and splits error lines into a word, a path, a line number and
 * text. SendText and SendValue pack the type and sender into the data word; Decode unpacks them
 * with TypeOf and SenderOf and reads the data as text or as a value. FormatHideSwitch writes eight
 * hex digits and a blank, which ParseHideSwitch accepts. SplitErrorLine first tries the known
 * paths, then scans for a blank-separated number and colon.
 */
#include "platform/toolreport.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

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
  // Decode reads text only up to the first NUL, so any NUL inside the text cuts it short on
  // arrival.
  bytes.push_back('\0');
  // The receiver's own handle travels as the word parameter.
  return msg::SendCopyData(to, to, DataWord(type, sender), bytes.data(), bytes.size());
}

std::optional<std::uint32_t> SendValue(msg::Handle to, std::uint16_t sender, std::uint16_t type,
                                       std::uint16_t value) {
  // The low byte comes first: 0x1234 is sent as {0x34, 0x12} and put back together by Decode.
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
    // A value message shorter than two bytes leaves d.value as Decoded sets it.
    if (m.data.size() >= 2) d.value = static_cast<std::uint16_t>(m.data[0] | (m.data[1] << 8));
    return d;
  }
  d.isText = true;
  const auto* bytes = reinterpret_cast<const char*>(m.data.data());
  // strnlen stops at the first NUL or at the end of the data, so data without a NUL is read to its
  // end and never beyond it.
  d.text.assign(bytes, strnlen(bytes, m.data.size()));
  return d;
}

std::optional<msg::Handle> ParseHideSwitch(std::string_view text, std::string_view* rest, bool anyCase) {
  constexpr std::string_view kSwitch = "/HIDE=";
  constexpr std::size_t kDigits = 8;
  // The switch needs at least fourteen characters: six for "/HIDE=" and eight digits.
  if (text.size() < kSwitch.size() + kDigits) return std::nullopt;
  for (std::size_t i = 0; i < kSwitch.size(); ++i) {
    // anyCase only affects the switch name; hex digits are accepted in either case regardless.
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
  // A ninth digit rejects the whole switch: "/HIDE=0000000012" fails rather than being cut to
  // eight digits.
  if (end < text.size() && HexDigit(text[end]) >= 0) return std::nullopt;  // more than eight digits
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  if (rest) *rest = text.substr(end);
  // Only the low 16 bits are kept: "/HIDE=00012345" gives 0x2345.
  return static_cast<msg::Handle>(value & 0xFFFF);
}

std::string FormatHideSwitch(msg::Handle h) {
  char text[32];
  // The trailing blank is skipped by ParseHideSwitch, so `rest` starts at the text that follows.
  std::snprintf(text, sizeof text, "/HIDE=%08x ", static_cast<unsigned>(h));
  return text;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// At `at`: blanks, the line number's digits, blanks and the colon (at least
// one blank before the digits). The colon's position and the number; nullopt
// when the text there is not that.
std::optional<std::pair<std::size_t, int>> NumberAndColon(std::string_view s, std::size_t at) {
  std::size_t i = at;
  while (i < s.size() && IsBlank(s[i])) ++i;
  // Without a blank before the digits, "a.c12:" would split a name that ends in digits.
  if (i == at) return std::nullopt;
  const std::size_t digits = i;
  long value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // Digits beyond the cap are still read but no longer added, so a long run of digits cannot
    // overflow int.
    if (value < 100000000) value = value * 10 + (s[i] - '0');
    ++i;
  }
  // The number must also be followed by a blank: "x 12 :" matches, but "x 12:" does not.
  if (i == digits || i == s.size() || !IsBlank(s[i])) return std::nullopt;
  while (i < s.size() && IsBlank(s[i])) ++i;
  if (i == s.size() || s[i] != ':') return std::nullopt;
  return std::make_pair(i, static_cast<int>(value));
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<ErrorLine> SplitErrorLine(std::string_view line, const std::vector<std::string>& known) {
  const std::size_t w = line.find(' ');
  if (w == std::string_view::npos) return std::nullopt;
  std::size_t from = w;
  while (from < line.size() && IsBlank(line[from])) ++from;
  std::optional<std::pair<std::size_t, int>> found;
  std::size_t pathEnd = 0;
  for (const std::string& path : known) {
    // A known path may contain blanks, which the fallback scan below would split at; it is matched
    // whole, directly after the word's blanks.
    if (path.empty() || line.substr(from, path.size()) != path) continue;
    if (auto at = NumberAndColon(line, from + path.size())) {
      found = at;
      pathEnd = from + path.size();
      break;
    }
  }
  for (std::size_t at = from; !found && at < line.size(); ++at) {
    // The scan tests only the first blank of each run and stops at the first match, so the
    // earliest number and colon wins.
    if (!IsBlank(line[at]) || (at > 0 && IsBlank(line[at - 1]))) continue;
    if (auto number = NumberAndColon(line, at)) {
      found = number;
      pathEnd = at;
    }
  }
  if (!found) return std::nullopt;
  const std::string_view path = Trimmed(line.substr(w, pathEnd - w));
  if (path.empty()) return std::nullopt;
  ErrorLine parts;
  parts.word = std::string(line.substr(0, w));
  parts.path = std::string(path);
  parts.line = found->second;
  parts.text = std::string(line.substr(found->first + 1));
  return parts;
}

}  // namespace plat::report
