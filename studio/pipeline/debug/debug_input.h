// What the user types for a running program's input statement: the checks by
// data type and format word, and the bytes sent to the board. Also the number
// tests the debug worker shares and the input file's tokens.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace studio::build {

// Digits, at most one '-' anywhere and, unless integerOnly, at most one '.';
// the empty text passes.
bool IsNumericText(const QString& text, bool integerOnly);
enum class Radix { Decimal, Hexadecimal = 5, Binary = 6 };
bool IsDigitText(const QString& text, Radix radix);
// 0, or 0x999B when the decimal text lies outside the type's range.
std::uint16_t CheckInputRange(int typeCode, const QString& decimal);
// True when the item holds a numeric format word (%HEX, %DEC, %BIN, %FLOAT, %REAL).
bool IsNumericFormatItem(const QString& item);

// One input item's data: its type code, the declared length of a STRING or
// ARRAY (-1 when the type text carries none) and whether a character is sent.
struct InputItem {
  QString item;
  int typeCode = 0;
  int declaredLength = -1;
  bool characterMode = false;  // %chr in the item, or a keyin or keyscan record
};
InputItem MakeInputItem(const QString& item, const QString& typeText, bool keyRecord);

// Checks a candidate: 0 when accepted (`candidate` may become the decimal of a
// %hex or %bin entry), else 0x999A or 0x999B.
std::uint16_t CheckInput(const InputItem& input, QString& candidate);
// The bytes an accepted candidate sends.
std::vector<std::uint8_t> EncodeInput(const InputItem& input, const QString& candidate);

// The next token of an input file from `cursor` (separators: zero, tab, line
// feed, carriage return, space); the cursor then skips the separators.
QString NextInputFileToken(const QByteArray& data, int& cursor);

}  // namespace studio::build
