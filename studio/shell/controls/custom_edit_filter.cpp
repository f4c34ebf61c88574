/*
 * The filter rules behind CCustomEdit, written against a CustomEditState value so they run without
 * a widget. AcceptsCharacter judges one character for the current mode. AcceptedText applies it to
 * a whole arriving text, updating its own copy of the state after each character it keeps. The
 * range functions parse the text with strtod or strtol.
 */
#include "controls/custom_edit_filter.h"

#include <cstdlib>
#include <string>

namespace studio {
namespace {

bool IsControl(QChar c) { return c.unicode() < 32; }

bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// "0" may not become a second leading zero.
bool AcceptsZero(const CustomEditState& s) {
  // At the start, a zero goes only into an empty field, over a selection that reaches the end, or
  // before a '.'. Example: "" or ".5" takes it, but "5" does not.
  if (s.selStart == 0)
    return s.text.isEmpty() || s.selEnd == s.text.size() ||
           (s.selEnd < s.text.size() && s.text[s.selEnd] == u'.');
  // Anywhere else, a zero needs a non-zero character before the caret: after "1" or "-" it is
  // accepted, after "00" it is refused.
  for (int i = 0; i < s.selStart && i < s.text.size(); ++i)
    if (s.text[i] != u'0') return true;
  return false;
}

bool AcceptsInteger(const CustomEditState& s, QChar c, bool sign) {
  // A minus goes only at position 0, and only in the signed modes.
  if (c == u'-') return sign && s.selStart == 0;
  if (c == u'0') return AcceptsZero(s);
  // Every other character, letters included, is refused unless it is a control character.
  if (c >= u'1' && c <= u'9') return true;
  return IsControl(c);
}

// The text's length once a typed character has replaced the selection, less that character.
qsizetype LengthBesideSelection(const CustomEditState& s) { return s.text.size() - std::abs(s.selEnd - s.selStart); }

bool AcceptsHex(const CustomEditState& s, QChar c) {
  if (IsControl(c)) return true;
  // An x only turns a field holding exactly "0" into the "0x" prefix.
  if (c == u'x' || c == u'X') return s.text == QStringLiteral("0");
  if (!IsHexDigit(c)) return false;
  const qsizetype x = s.text.toLower().indexOf(u'x');
  // After the prefix, at most 8 digits follow unless a selection is being replaced: "0x1234567"
  // takes one more digit, "0x12345678" takes none.
  if (x >= 1) return s.text.size() - (x + 1) < 8 || s.selStart != s.selEnd;
  // Without a prefix, the length beside the selection caps the field at 8 digits.
  return LengthBesideSelection(s) < 8;
}

std::string Latin(const QString& text) { return text.toStdString(); }

}  // namespace

bool AcceptsCharacter(const CustomEditState& s, QChar c) {
  switch (s.mode) {
    case CustomEditMode::Text:
      // A full field takes no more text, but what replaces a selection; Backspace
      // and the clipboard keys still work.
      return IsControl(c) || s.maxLength < 1 || LengthBesideSelection(s) < s.maxLength;
    case CustomEditMode::Binary:
      return c == u'0' || c == u'1' || IsControl(c);
    case CustomEditMode::Hexadecimal:
      return AcceptsHex(s, c);
    case CustomEditMode::SignedInteger:
      return AcceptsInteger(s, c, true);
    case CustomEditMode::UnsignedInteger:
      return AcceptsInteger(s, c, false);
    case CustomEditMode::SignedReal:
      // Only one '.' is allowed in the whole text.
      return c == u'.' ? !s.text.contains(u'.') : AcceptsInteger(s, c, true);
    case CustomEditMode::UnsignedReal:
      return c == u'.' ? !s.text.contains(u'.') : AcceptsInteger(s, c, false);
  }
  return false;
}

static bool IsIntegerMode(CustomEditMode mode) {
  return mode == CustomEditMode::SignedInteger || mode == CustomEditMode::UnsignedInteger;
}

QString AcceptedText(CustomEditState state, const QString& arriving) {
  QString accepted;
  for (QChar c : arriving) {
    // Control characters are dropped here even though AcceptsCharacter would take them.
    if (IsControl(c) || !AcceptsCharacter(state, c)) continue;
    accepted += c;
    // The copy moves past each kept character, so the next one is judged in place. Example: "0x1"
    // arriving in an empty Hexadecimal field keeps all three characters, because the 'x' is judged
    // after the '0'.
    state.text = state.text.left(state.selStart) + c + state.text.mid(state.selEnd);
    state.selEnd = ++state.selStart;
  }
  return accepted;
}

QString TextForRange(CustomEditMode mode, const QString& text, double minimum, double maximum) {
  // strtod reads only the leading number. Text with no number parses as 0, so an empty field is
  // left alone when 0 is in range.
  const double value = std::strtod(Latin(text).c_str(), nullptr);
  if (value >= minimum && value <= maximum) return text;
  if (IsIntegerMode(mode)) return QString::number(static_cast<long>(minimum));
  return QString::asprintf("%f", minimum);
}

QString ClampedText(CustomEditMode mode, const QString& text, double minimum, double maximum) {
  if (!IsIntegerMode(mode)) return text;
  const long value = std::strtol(Latin(text).c_str(), nullptr, 10);
  // Example with a range of 1 to 100: "0" becomes "1", "250" becomes "100", and "42" stays as it
  // is.
  if (value < minimum) return QString::number(static_cast<long>(minimum));
  if (value > maximum) return QString::number(static_cast<long>(maximum));
  return text;
}

long ValueOfText(CustomEditMode mode, const QString& text) {
  if (mode == CustomEditMode::Text) return 0;
  return std::strtol(Latin(text).c_str(), nullptr, mode == CustomEditMode::Hexadecimal ? 16 : 10);
}

}  // namespace studio
