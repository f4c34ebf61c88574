// The rules of the filtered edit control, apart from the widget.
#pragma once
#include <QString>
#include <cstdint>

namespace studio {

enum class CustomEditMode : std::uint16_t {
  Text = 0,
  SignedReal = 1,
  SignedInteger = 2,
  UnsignedReal = 3,
  UnsignedInteger = 4,
  Hexadecimal = 5,
  Binary = 6,
};

struct CustomEditState {
  CustomEditMode mode = CustomEditMode::Text;
  int maxLength = -1;  // below 1: no limit (Text mode only)
  QString text;
  int selStart = 0;
  int selEnd = 0;
};

// Whether a typed character goes on to the edit control.
bool AcceptsCharacter(const CustomEditState& state, QChar c);
// The part of a text arriving whole (an input method's commit, a paste, a drop)
// that goes in at the selection: each character is judged as if typed after
// the ones let through before it. Control characters are no text and stay out.
QString AcceptedText(CustomEditState state, const QString& arriving);

// The text after a new range is set: the minimum when the text's leading
// number lies outside it, else the text unchanged.
QString TextForRange(CustomEditMode mode, const QString& text, double minimum, double maximum);
// The text clamped into the range in the integer modes; other modes unchanged.
QString ClampedText(CustomEditMode mode, const QString& text, double minimum, double maximum);
// The text as a number: 0 in Text mode, base 16 in Hexadecimal, else base 10.
long ValueOfText(CustomEditMode mode, const QString& text);

}  // namespace studio
