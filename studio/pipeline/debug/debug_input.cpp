/*
 * Checks and encodes what the user types in answer to a debug input item. MakeInputItem derives
 * the type code, the declared length of strings and arrays, and character mode, which key records
 * and %chr items use. CheckInput vets the candidate text, rewriting %hex and %bin entries as
 * decimal in place, and returns 0 or an error code. EncodeInput then turns the accepted text into
 * little-endian bytes for the type. NextInputFileToken reads entries from file data one
 * blank-separated token at a time.
 */
#include "debug/debug_input.h"

#include "event_os_source.h"

#include <QStringList>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

#include "catalog/string_parser.h"
#include "debug/debug_format.h"

namespace studio::build {
namespace {

constexpr std::uint16_t kTypeError = 0x999A;
constexpr std::uint16_t kRangeError = 0x999B;

// A whole decimal text with an optional sign; nullopt for anything else.
std::optional<std::int64_t> SignedValue(const QString& text) {
  // A leading plus is skipped before from_chars reads the text. A value beyond int64 reads as the
  // int64 maximum, so range checks still refuse it, and empty or partly numeric text gives
  // nullopt.
  const QByteArray b = text.toLatin1();
  const char* first = b.constData();
  const char* last = first + b.size();
  if (first != last && *first == '+') ++first;
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(first, last, v);
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<std::int64_t>::max();
  if (ec != std::errc() || p != last) return std::nullopt;
  return v;
}

// Only digits of the base count, with no sign; overflow reads as the uint64 maximum, which the
// callers' 32-bit limit refuses.
std::optional<std::uint64_t> UnsignedValue(const QString& text, int base) {
  const QByteArray b = text.toLatin1();
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(b.constData(), b.constData() + b.size(), v, base);
  if (ec == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
  if (ec != std::errc() || p != b.constData() + b.size() || b.isEmpty()) return std::nullopt;
  return v;
}

bool IsFloatCode(int code) { return code == kTypeFloat || code == kTypeReal; }

}  // namespace

bool IsNumericText(const QString& text, bool integerOnly) {
  // One rule for the IDE's numeric texts; any character beyond ASCII fails it either way.
  return studio::IsNumericText(text.toStdString(), integerOnly);
}

// An empty text passes for every radix.
bool IsDigitText(const QString& text, Radix radix) {
  for (QChar c : text) {
    const char16_t u = c.unicode();
    bool ok;
    switch (radix) {
      case Radix::Hexadecimal: ok = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f'); break;
      case Radix::Binary: ok = u == '0' || u == '1'; break;
      default: ok = u >= '0' && u <= '9'; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Only integer types have bounds, e.g. 256 for BYTE gives the range error. Unknown types, and
// texts SignedValue cannot read, pass with 0.
std::uint16_t CheckInputRange(int typeCode, const QString& decimal) {
  const auto v = SignedValue(decimal);
  if (!v) return 0;  // the text checks of the caller come first
  std::int64_t low = std::numeric_limits<std::int64_t>::min(), high = std::numeric_limits<std::int64_t>::max();
  switch (typeCode) {
    case kTypeByte: low = 0; high = 255; break;
    case kTypeInteger: low = -32768; high = 32767; break;
    case kTypeWord: low = 0; high = 65535; break;
    case kTypeLong: low = std::numeric_limits<std::int32_t>::min(); high = std::numeric_limits<std::int32_t>::max(); break;
    case kTypeShort: low = -128; high = 127; break;
    case kTypeDword: low = 0; high = 4294967295LL; break;
    default: return 0;
  }
  return (*v < low || *v > high) ? kRangeError : 0;
}

bool IsNumericFormatItem(const QString& item) {
  const QString u = item.toUpper();
  for (const char* word : {"%HEX", "%DEC", "%BIN", "%FLOAT", "%REAL"})
    if (u.contains(QLatin1String(word))) return true;
  return false;
}

// A key record is handled as a BYTE in character mode. For strings and arrays, the number after
// the type's first blank is the declared length; without a blank it keeps the value InputItem
// starts with.
InputItem MakeInputItem(const QString& item, const QString& typeText, bool keyRecord) {
  InputItem in;
  in.item = item;
  const QString type = keyRecord ? QStringLiteral("BYTE") : typeText;
  in.typeCode = DebugTypeCode(type);
  if (in.typeCode == kTypeString || in.typeCode == kTypeArray) {
    QString t = type;
    while (!t.isEmpty() && (t.front() == QLatin1Char(' ') || t.front() == QLatin1Char('\t'))) t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == QLatin1Char(' ') || t.back() == QLatin1Char('\t'))) t.chop(1);
    const int space = t.indexOf(QLatin1Char(' '));
    if (space >= 0) in.declaredLength = static_cast<int>(LeadingInteger(QStringView(t).mid(space + 1)));
  }
  in.characterMode = keyRecord || item.contains(QLatin1String("%chr"), Qt::CaseInsensitive);
  return in;
}

std::uint16_t CheckInput(const InputItem& in, QString& candidate) {
  const int code = in.typeCode;
  // A string or array of no declared size has nothing defined to send.
  if ((code == kTypeString || code == kTypeArray) && in.declaredLength < 0) return kTypeError;
  const int n = static_cast<int>(candidate.size());
  // Two or more characters go the numeric way only for integer types, a single character does
  // unless the item is in character mode, and a boolean never does.
  const bool numeric = code != kTypeBoolean &&
                       ((n >= 2 && code != kTypeString && code != kTypeArray && !IsFloatCode(code)) ||
                        (n == 1 && !in.characterMode));
  if (numeric) {
    // %hex and %bin entries are replaced by their decimal text, so the range check and EncodeInput
    // read decimal: "FF" becomes "255".
    if (in.item.contains(QLatin1String("%hex"), Qt::CaseInsensitive)) {
      if (!IsDigitText(candidate, Radix::Hexadecimal)) return kTypeError;
      const auto v = UnsignedValue(candidate, 16);
      if (!v || *v > 0xFFFFFFFFull) return kRangeError;
      candidate = QString::number(*v);
    } else if (in.item.contains(QLatin1String("%bin"), Qt::CaseInsensitive)) {
      if (!IsDigitText(candidate, Radix::Binary)) return kTypeError;
      const auto v = UnsignedValue(candidate, 2);
      if (!v || *v > 0xFFFFFFFFull) return kRangeError;
      candidate = QString::number(*v);
    } else if (code != kTypeString) {
      // A signed start lets the text past the numeric-text check; for integer types the strict
      // SignedValue parse below then decides.
      const bool signedStart = candidate.startsWith(QLatin1Char('-')) || candidate.startsWith(QLatin1Char('+'));
      if (!IsNumericText(candidate, !IsFloatCode(code)) && !signedStart) return kTypeError;
      if (n >= 2 && in.characterMode) return kTypeError;
      if ((code == kTypeByte || code == kTypeWord || code == kTypeDword) && candidate.startsWith(QLatin1Char('-')))
        return kTypeError;
      // "1-2", "+x" or a lone sign is no number: refused rather than read as a part of it.
      if (!IsFloatCode(code) && !SignedValue(candidate)) return kTypeError;
    }
    return CheckInputRange(code, candidate);
  }
  // Floats off the numeric path need numeric text, with a minus only at the very start.
  if (IsFloatCode(code)) {
    if (!IsNumericText(candidate, false) || candidate.lastIndexOf(QLatin1Char('-')) > 0) return kTypeError;
    return 0;
  }
  if (code == kTypeBoolean) return (candidate == QLatin1String("1") || candidate == QLatin1String("0")) ? 0 : kTypeError;
  // Anything else passes, except text longer than one character in character mode.
  return (n >= 2 && in.characterMode) ? kTypeError : 0;
}

// Character mode, or a lone non-numeric character, sends the low byte of the first character;
// otherwise the leading integer is sent. Bytes are little-endian and cut to the type's size, so
// "-1" for INTEGER gives FF FF.
std::vector<std::uint8_t> EncodeInput(const InputItem& in, const QString& candidate) {
  const bool character = in.characterMode || (candidate.size() == 1 && !IsNumericText(candidate, false));
  const auto little = [](std::uint64_t v, int n) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    return bytes;
  };
  const std::uint64_t charValue = candidate.isEmpty() ? 0 : (candidate[0].unicode() & 0xFF);
  const std::uint64_t value = character ? charValue : static_cast<std::uint64_t>(LeadingInteger(candidate));
  switch (in.typeCode) {
    case kTypeInteger:
    case kTypeWord: return little(value, 2);
    case kTypeLong:
    case kTypeDword: {
      if (character) return little(value, 4);
      // A plain unsigned decimal read comes first, and signed text such as "-5" falls back to the
      // leading integer.
      const auto v = UnsignedValue(candidate, 10);
      return little(v ? *v : value, 4);
    }
    case kTypeFloat:
    case kTypeReal: {
      if (character) return little(value, 4);
      // The text is parsed as a double, narrowed to float, and its bit pattern is sent.
      const float f = static_cast<float>(candidate.toDouble());
      std::uint32_t bits;
      std::memcpy(&bits, &f, 4);
      return little(bits, 4);
    }
    // A string sends declared length minus one bytes: the low byte of each input character, with
    // zeros after a shorter input, so declared length 5 always gives four bytes.
    case kTypeString: {
      const int n = std::max(in.declaredLength - 1, 0);
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n), 0);
      for (int k = 0; k < n && k < candidate.size(); ++k) bytes[static_cast<std::size_t>(k)] = candidate[k].unicode() & 0xFF;
      return bytes;
    }
    // Blank-separated hex items are sent up to the declared length, and an item that does not
    // parse sends 0.
    case kTypeArray: {
      catalog::CStringParser parser;
      const int items = parser.Parse(candidate.toStdU16String(), catalog::CatalogListOptions(u' '));
      std::vector<std::uint8_t> bytes;
      for (int k = 0; k < items && k < in.declaredLength; ++k) {
        const auto v = UnsignedValue(QString::fromUtf16(parser.Item(k)), 16);
        bytes.push_back(static_cast<std::uint8_t>(v ? *v : 0));
      }
      return bytes;
    }
    default: return little(value, 1);
  }
}

// The token ends at a NUL, tab, line break, carriage return or blank, and the cursor then skips
// the separators that follow, stopping at a NUL. At a NUL the cursor therefore stays put and the
// token is empty.
QString NextInputFileToken(const QByteArray& data, int& cursor) {
  const auto separator = [](char c) { return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' '; };
  const int start = cursor;
  while (cursor < data.size() && !separator(data[cursor])) ++cursor;
  const QString token = QString::fromLatin1(data.constData() + start, cursor - start);
  while (cursor < data.size() && data[cursor] != 0 && separator(data[cursor])) ++cursor;
  return token;
}

}  // namespace studio::build
