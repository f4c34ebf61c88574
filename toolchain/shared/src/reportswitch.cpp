/*
 * Recognizes /HIDE= at the start of a command text followed by hex digits, which give a window
 * handle. The rule chooses whether case matters, how many digits count, where the remaining text
 * starts and what a switch with no digits means. The result carries the outcome, the handle and
 * that remaining text.
 */
#include "toolshared/reportswitch.h"

#include <cctype>
#include <cstdint>

namespace toolshared {
namespace {

constexpr std::string_view kSwitch = "/HIDE=";

bool SwitchAtStart(std::string_view text, bool anyCase) {
  if (text.size() < kSwitch.size()) return false;
  for (std::size_t i = 0; i < kSwitch.size(); ++i) {
    char c = text[i];
    // Only the text is folded to upper case, since the switch is already upper case.
    if (anyCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kSwitch[i]) return false;
  }
  return true;
}

int HexDigit(char c) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::size_t at = kDigits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

HideSwitch RecognizeHideSwitch(std::string_view text, const HideSwitchRule& rule) {
  HideSwitch result;
  // Text without the switch returns at once, with the whole text as rest.
  result.rest = text;
  if (!SwitchAtStart(text, rule.anyCase)) return result;

  std::size_t pos = kSwitch.size();
  std::uint32_t value = 0;
  unsigned digits = 0;
  // maxDigits 0 means no limit; beyond eight digits the earliest ones shift out of the 32 bits.
  while (pos < text.size() && (rule.maxDigits == 0 || digits < rule.maxDigits)) {
    int d = HexDigit(text[pos]);
    if (d < 0) break;
    value = (value << 4) | static_cast<std::uint32_t>(d);
    ++digits;
    ++pos;
  }

  switch (rule.rest) {
    case RestStart::kAfterDigits:
      result.rest = text.substr(pos);
      break;
    case RestStart::kAfterFirstBlank: {
      // The search starts after /HIDE=, so the first blank after the digits is found.
      std::size_t blank = text.find(' ', kSwitch.size());
      result.rest = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
      break;
    }
    case RestStart::kFixedOffset:
      result.rest = rule.restOffset < text.size() ? text.substr(rule.restOffset) : std::string_view{};
      break;
  }

  if (digits > 0) {
    result.outcome = HideOutcome::kWindow;
    // Only the low 16 bits are kept: /HIDE=12345 gives 0x2345.
    result.handle = static_cast<plat::msg::Handle>(value & 0xFFFF);
    return result;
  }
  switch (rule.unreadable) {
    case UnreadableHandle::kReject:
      result.outcome = HideOutcome::kRejected;
      break;
    case UnreadableHandle::kWindowZero:
      result.outcome = HideOutcome::kWindow;
      break;
    case UnreadableHandle::kNoWindow:
      result.outcome = HideOutcome::kAbsent;
      break;
  }
  return result;
}

}  // namespace toolshared
