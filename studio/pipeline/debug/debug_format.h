// How the data bytes of one debug operand become the text the terminal
// prints: the value by the operand's data type, laid out by the item's
// format word. Pure functions: no state, no window, locale independent.
#pragma once
#include <QString>
#include <cstdint>

namespace studio::build {

// Data type codes of the debug information's type texts.
enum DebugType : int {
  kTypeBit = 0, kTypeByte = 1, kTypeInteger = 2, kTypeWord = 3, kTypeBoolean = 4, kTypeLong = 6,
  kTypeFloat = 7, kTypeReal = 8, kTypeString = 9, kTypeShort = 10, kTypeDword = 11, kTypeArray = 12,
  kTypeOther = 99,
};

// Format codes of an item's format word.
enum DebugFormat : int {
  kFormatDec = 0, kFormatBin = 1, kFormatHex = 2, kFormatReal = 3, kFormatFloat = 4, kFormatStr = 5,
  kFormatRep = 6, kFormatChr = 7, kFormatAsc = 8,
};

int DebugTypeCode(const QString& typeText);
// The format word at the item's start; without one, the default of `typeCode`.
int DebugFormatCode(const QString& item, int typeCode);

// The text of one operand. `data` holds at least `byteCount` bytes (the
// worker's buffer is zero beyond them); an empty result prints nothing.
QString FormatDebugValue(const QString& item, const QString& typeText, int byteCount, bool noStrField,
                         int typeCode, const std::uint8_t* data);
QString FormatNumber(const QString& item, std::uint32_t value, int typeCode);
// %REP and %ASC items; `data` null for a %REP of a literal.
QString FormatRepeatOrAscii(const std::uint8_t* data, const QString& item, int byteCount, int typeCode);

QString FloatToText(float value);
QString FormatScientific(float value, int width, int digits, QChar justification);
void ApplyStringField(const QString& item, QString& text);
QString FormatBinaryDigits(std::uint32_t value, int digits);
QString RoundToFiveDigits(const QString& digits);
bool IsZeroFraction(const QString& text, int index);
// False when it replaced an infinity or NaN text.
bool FixInfNanText(QString& text);

// The integer at the start of `text` as the C library reads one: blanks,
// a sign and the digits that follow; 0 when there are none.
std::int64_t LeadingInteger(QStringView text);

}  // namespace studio::build
