/*
 * Turns the raw bytes of one debug operand into terminal text. FormatDebugValue reads the bytes by
 * type code, little-endian, and hands numbers to FormatNumber, which lays them out by the item's
 * format word. %DEC, %HEX, %BIN and %CHR go through padding, %REAL through RealText and %FLOAT
 * through FormatScientific; strings, arrays, %REP and %ASC take their own paths. An item of two
 * space-separated parts carries a field in its first part: a width, sometimes a digit count, and a
 * final R that right-aligns. Numbers become text through std::to_chars, so the output does not
 * depend on the locale.
 */
#include "debug/debug_format.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "catalog/string_parser.h"

namespace studio::build {
namespace {

// Format items split at spaces: runs count as one, quotes removed.
QStringList SplitAtSpaces(const QString& item) {
  // The parser's item count bounds the copy, and each item is turned into a QString before the
  // parser goes out of scope.
  catalog::CStringParser parser;
  const std::u16string text = item.toStdU16String();
  const catalog::ParserOptions options = catalog::CatalogListOptions(u' ');
  const int n = parser.Parse(text, options);
  QStringList parts;
  for (int k = 0; k < n; ++k) parts.append(QString::fromUtf16(parser.Item(k)));
  return parts;
}

// printf-style conversions through to_chars, so that no locale ever changes a
// decimal point.
QString Chars(double v, std::chars_format fmt, int precision) {
  // r.ptr marks the end of what to_chars wrote; no terminator is written, so the length is taken
  // from it.
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, fmt, precision);
  return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}
// A negative decimal count prints no fraction, e.g. a %FLOAT field with digits 0 asks for digits -
// 1 = -1.
QString Fixed(double v, int decimals) { return Chars(v, std::chars_format::fixed, decimals < 0 ? 0 : decimals); }

// A text that is already as wide as the field or wider is returned whole, never cut; "42" at width
// 5 becomes "   42" right-aligned or "42   " otherwise.
QString Pad(const QString& text, int width, bool right) {
  if (width <= text.size()) return text;
  const QString blanks(width - text.size(), QLatin1Char(' '));
  return right ? blanks + text : text + blanks;
}

// memcpy reinterprets the 32 bits as a float without any numeric conversion.
float BitsToFloat(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool IsRightLetter(QChar c) { return c == QLatin1Char('R') || c == QLatin1Char('r'); }

// The terminal shows '&' as a mnemonic marker, so each literal ampersand is doubled to appear
// once.
QString DoubleAmpersands(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The bytes up to the first zero, in the narrow code page.
QString BytesText(const std::uint8_t* data, int limit) {
  // Without a zero byte before the limit, all `limit` bytes are taken; the bytes are decoded as
  // UTF-8.
  int n = 0;
  while (n < limit && data[n] != 0) ++n;
  return QString::fromUtf8(reinterpret_cast<const char*>(data), n);
}

// The width and digit count after a %REAL or %FLOAT word ("8.2R": 8 and 2;
// without a point the whole field is the digit count).
void ReadWidthAndDigits(QString field, int& width, int& digits) {
  width = digits = 0;
  // A trailing L or R justification letter is dropped first, so "8.2R" is read as "8.2"; an empty
  // field leaves both at 0.
  if (!field.isEmpty() && (field.back().toUpper() == QLatin1Char('L') || field.back().toUpper() == QLatin1Char('R')))
    field.chop(1);
  const int dot = field.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    width = static_cast<int>(LeadingInteger(QStringView(field).left(dot)));
    digits = static_cast<int>(LeadingInteger(QStringView(field).mid(dot + 1)));
  } else {
    digits = static_cast<int>(LeadingInteger(field));
  }
}

// The %REAL layout of a value (see FormatNumber).
QString RealText(float value, const QString& firstPart, bool twoParts, bool floatWithoutSplit) {
  int width = 0, digits = 0;
  bool hasTemplate = false, right = false;
  // With a field, a layout template applies unless the first part ends in R and nothing follows
  // the five-letter word, and an R letter right-aligns. A FLOAT-typed value without a field also
  // gets the template, at width and digits 0.
  if (twoParts) {
    const QChar last = firstPart.isEmpty() ? QChar() : firstPart.back();
    ReadWidthAndDigits(firstPart.mid(5), width, digits);
    if (!IsRightLetter(last)) {
      hasTemplate = true;
    } else if (!firstPart.mid(5).isEmpty()) {
      hasTemplate = true;
      right = true;
    }
  } else if (floatWithoutSplit) {
    hasTemplate = true;
  }

  QString s = FloatToText(value);
  // Infinity and NaN return their fixed spellings with no layout.
  if (!FixInfNanText(s)) return s;
  // The sign is kept apart, and leading blanks, tabs and minus signs are stripped, so the digit
  // work below sees unsigned text.
  const QString sign = s.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString();
  int b = 0;
  while (b < s.size() && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t') || s[b] == QLatin1Char('-'))) ++b;
  s = s.mid(b);
  // With no width and no digit count, more than five whole digits drop the fraction: "123456.5000"
  // becomes "123456".
  if (width == 0 && digits == 0) {
    const int dot = s.indexOf(QLatin1Char('.'));
    if (dot > 5) s = s.left(dot);
  }
  // Trailing fraction zeros go, so "1.5000" becomes "1.5" and "2.0000" becomes "2.", which the
  // zero-fraction test below treats as whole.
  if (s.contains(QLatin1Char('.'))) {
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  }
  int d = 0;
  QString text;
  const int dot = s.indexOf(QLatin1Char('.'));
  // A whole number keeps five significant digits with no decimals: "123456" becomes "123460"
  // through RoundToFiveDigits.
  if (dot < 0 || IsZeroFraction(s, dot)) {
    if (dot >= 0) s = s.left(dot);
    text = sign + RoundToFiveDigits(s);
    d = 0;
  } else {
    const int whole = dot;  // J
    // Below one, z counts the zeros after the point and i the significant digits, capped at
    // `digits` when one is given. Once i + z reaches the digit count, d is z plus at most five of
    // those digits; otherwise d is digits - 1. For "0.0123" with no digit count, z is 1, i is 3
    // and d is 4.
    if (s.startsWith(QLatin1String("0."))) {
      int z = 0, i = 0;
      int k = dot + 1;
      while (k < s.size() && s[k] == QLatin1Char('0')) ++z, ++k;
      while (k < s.size() && s[k].isDigit()) {
        if (digits > 0 && i >= digits) break;
        ++i, ++k;
      }
      d = (i + z >= digits) ? z + std::min(i, 5) : digits - 1;
      text = sign + s;
    } else if (digits >= whole) {
      d = digits - whole;
      text = sign + s;
    } else if (digits != 0 || width != 0) {
      std::int64_t v = LeadingInteger(QStringView(s).left(dot));
      if (!sign.isEmpty()) v = -v;
      std::int64_t m = 1;
      for (int k = 0; k < whole - digits; ++k) m *= 10;
      const std::int64_t r = v % m;
      std::int64_t result;
      if ((r < 0 ? -r : r) * 2 < m) result = v - r;
      else result = v < 0 ? v - r - m : v - r + m;
      text = QString::number(result);
      d = 0;
    } else {
      text = sign + s;
      d = 4;
    }
  }
  // Without a template the text stands as built; otherwise it is printed again with d decimals and
  // padded to the width.
  if (!hasTemplate) return text;
  const QString laid = Fixed(text.toDouble(), d);
  return Pad(laid, width, right);
}

}  // namespace

// Once v nears the int64 limit, further digits are still consumed but no longer added, so a very
// long run stays below the maximum instead of overflowing.
std::int64_t LeadingInteger(QStringView text) {
  int k = 0;
  while (k < text.size() && (text[k] == QLatin1Char(' ') || text[k] == QLatin1Char('\t'))) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == QLatin1Char('-') || text[k] == QLatin1Char('+'))) negative = text[k++] == QLatin1Char('-');
  std::int64_t v = 0;
  for (; k < text.size() && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); ++k) {
    if (v < std::numeric_limits<std::int64_t>::max() / 10 - 10) v = v * 10 + (text[k].unicode() - '0');
  }
  return negative ? -v : v;
}

// Case and outer blanks are ignored, and exact names are tried first. Any text starting with
// STRING is a string, and BYTE counts as a string when a positive count follows its fifth
// character, as in "BYTE 20"; "BYTES" stays a byte.
int DebugTypeCode(const QString& typeText) {
  const QString t = typeText.trimmed().toUpper();
  static const struct { const char* text; int code; } exact[] = {
      {"BIT", kTypeBit}, {"BYTE", kTypeByte}, {"INTEGER", kTypeInteger}, {"WORD", kTypeWord},
      {"BOOLEAN", kTypeBoolean}, {"LONG", kTypeLong}, {"FLOAT", kTypeFloat}, {"REAL", kTypeReal},
      {"DWORD", kTypeDword}};
  for (const auto& e : exact)
    if (t == QLatin1String(e.text)) return e.code;
  if (t.startsWith(QLatin1String("STRING"))) return kTypeString;
  if (t.startsWith(QLatin1String("BYTE"))) {
    if (t.size() > 4 && LeadingInteger(QStringView(t).mid(5)) > 0) return kTypeString;
    return kTypeByte;
  }
  if (t == QLatin1String("SHORT")) return kTypeShort;
  if (t.startsWith(QLatin1String("ARRAY"))) return kTypeArray;
  return kTypeOther;
}

// Only the item's start counts, in any case, and %FLOAT and %REAL are tested before the
// four-letter words.
int DebugFormatCode(const QString& item, int typeCode) {
  const QString u = item.toUpper();
  if (u.startsWith(QLatin1String("%FLOAT"))) return kFormatFloat;
  if (u.startsWith(QLatin1String("%REAL"))) return kFormatReal;
  static const struct { const char* word; int code; } four[] = {
      {"%DEC", kFormatDec}, {"%BIN", kFormatBin}, {"%HEX", kFormatHex}, {"%STR", kFormatStr},
      {"%REP", kFormatRep}, {"%CHR", kFormatChr}, {"%ASC", kFormatAsc}};
  for (const auto& f : four)
    if (u.startsWith(QLatin1String(f.word))) return f.code;
  switch (typeCode) {
    case kTypeFloat: return kFormatFloat;
    case kTypeReal: return kFormatReal;
    case kTypeString: return kFormatStr;
    default: return kFormatDec;
  }
}

// A byte count that does not match the type's size gives an empty text, which prints nothing.
QString FormatDebugValue(const QString& item, const QString& typeText, int byteCount, bool noStrField,
                         int typeCode, const std::uint8_t* data) {
  const auto u16 = [data] { return static_cast<std::uint32_t>(data[0] | data[1] << 8); };
  const auto u32 = [data] {
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  };
  switch (typeCode) {
    case kTypeBit:
      return byteCount == 1 ? FormatNumber(item, data[0] & 1u, typeCode) : QString();
    case kTypeByte:
    case kTypeShort:
      return byteCount == 1 ? FormatNumber(item, data[0], typeCode) : QString();
    // INTEGER is sign-extended from 16 bits before widening, so bytes FF FF reach FormatNumber as
    // 0xFFFFFFFF and print as -1 through the signed 32-bit default.
    case kTypeInteger:
      return byteCount == 2 ? FormatNumber(item, static_cast<std::uint32_t>(static_cast<std::int16_t>(u16())), typeCode)
                            : QString();
    case kTypeWord:
      return byteCount == 2 ? FormatNumber(item, u16(), typeCode) : QString();
    // BOOLEAN ignores the count and the format: any nonzero first byte prints 1.
    case kTypeBoolean:
      return data[0] != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case kTypeLong:
    case kTypeDword:
      return byteCount == 4 ? FormatNumber(item, u32(), typeCode) : QString();
    case kTypeFloat:
    case kTypeReal:
      return FormatNumber(item, u32(), typeCode);  // bytes beyond the count are zero
    case kTypeString: {
      QString text = BytesText(data, std::max(byteCount, 0));
      if (!noStrField) ApplyStringField(item, text);
      return DoubleAmpersands(text);
    }
    // The declared length after the type's first blank limits the bytes shown when it is positive
    // and smaller. Each byte prints as two lowercase hex digits and a blank, so 10 and 255 give
    // "0a ff ".
    case kTypeArray: {
      int n = std::max(byteCount, 0);
      const int space = typeText.trimmed().indexOf(QLatin1Char(' '));
      const std::int64_t declared = space < 0 ? 0 : LeadingInteger(QStringView(typeText.trimmed()).mid(space + 1));
      if (declared > 0 && declared < n) n = static_cast<int>(declared);
      QString text;
      for (int k = 0; k < n; ++k) text += QStringLiteral("%1 ").arg(data[k], 2, 16, QLatin1Char('0'));
      return text;
    }
    // Other types print the item text itself, and only when there are no data bytes.
    default:
      return byteCount < 1 ? item : QString();
  }
}

// A two-part item's width starts at the fifth character of its first part, after a four-letter
// word: "%DEC8R x" with 42 gives "      42".
QString FormatNumber(const QString& item, std::uint32_t value, int typeCode) {
  const QStringList parts = SplitAtSpaces(item);
  const bool two = parts.size() == 2;
  const QString first = two ? parts[0] : QString();
  const bool right = two && !first.isEmpty() && IsRightLetter(first.back());
  const int w = two ? static_cast<int>(LeadingInteger(QStringView(first).mid(4))) : 0;
  const int format = DebugFormatCode(item, typeCode);

  // A FLOAT value without a field goes to RealText with a zero-width template, whatever its format
  // word.
  if (!two && typeCode == kTypeFloat) return RealText(BitsToFloat(value), QString(), false, true);

  switch (format) {
    case kFormatDec: {
      QString text;
      switch (typeCode) {
        // SHORT is read as a signed byte, unsigned types print as they are, and every other type
        // prints as signed 32-bit.
        case kTypeShort: text = QString::number(static_cast<std::int8_t>(value)); break;
        case kTypeByte: case kTypeWord: case kTypeDword: case kTypeBit: text = QString::number(value); break;
        default: text = QString::number(static_cast<std::int32_t>(value)); break;
      }
      return Pad(text, w, right);
    }
    case kFormatHex:
      return Pad(QString::number(value, 16).toUpper(), w, right);
    // Binary always prints the type's full bit width with leading zeros, and pads only when the
    // field is at least that wide; other types print nothing.
    case kFormatBin: {
      int n = 0;
      switch (typeCode) {
        case kTypeByte: case kTypeShort: n = 8; break;
        case kTypeInteger: case kTypeWord: n = 16; break;
        case kTypeLong: case kTypeDword: n = 32; break;
        default: return QString();
      }
      const QString digits = FormatBinaryDigits(value, n);
      return w >= n ? Pad(digits, w, right) : digits;
    }
    case kFormatChr:
      return Pad(QString(QChar(static_cast<char16_t>(value & 0xFFFF))), w, right);
    case kFormatAsc:
      return QString::number(static_cast<std::int32_t>(value));
    case kFormatReal:
      return RealText(BitsToFloat(value), first, two, false);
    // The %FLOAT field starts after the six letters of the word, and the last character of the
    // first part is the justification letter.
    case kFormatFloat: {
      int width = 0, digits = 0;
      QChar letter;
      if (two) {
        letter = first.back();
        ReadWidthAndDigits(first.mid(6), width, digits);
      }
      return FormatScientific(BitsToFloat(value), width, digits, letter);
    }
    default:
      return QString();
  }
}

// %ASC turns the first one or two bytes into a single character. %REP builds a unit either from
// the data by type or, when data is null, from a quoted literal, and then repeats it count times.
QString FormatRepeatOrAscii(const std::uint8_t* data, const QString& item, int byteCount, int typeCode) {
  const QString upper = item.toUpper();
  const auto chr = [](std::uint32_t v) { return QString(QChar(static_cast<char16_t>(v & 0xFFFF))); };
  if (upper.startsWith(QLatin1String("%ASC"))) {
    if (!data) return QString();
    switch (typeCode) {
      case kTypeByte: case kTypeBoolean: case kTypeShort: return chr(data[0]);
      case kTypeInteger: case kTypeWord: case kTypeLong: case kTypeDword: return chr(data[0] | data[1] << 8);
      default: return QString();
    }
  }
  if (!upper.startsWith(QLatin1String("%REP"))) return QString();
  QString unit;
  std::int64_t count = 0;
  if (data) {
    const std::int16_t s16 = static_cast<std::int16_t>(data[0] | data[1] << 8);
    const std::uint32_t u32 = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                              static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    switch (typeCode) {
      case kTypeByte: unit = chr(data[0]); break;
      case kTypeInteger: unit = QString::number(s16); break;
      case kTypeWord: unit = QString::number(static_cast<std::uint16_t>(s16)); break;
      case kTypeBoolean: case kTypeShort: unit = QString::number(data[0]); break;
      case kTypeLong: unit = QString::number(static_cast<std::int32_t>(u32)); break;
      case kTypeDword: unit = QString::number(u32); break;
      case kTypeString: unit = BytesText(data, std::max(byteCount, 0)); break;
      default: break;
    }
    const int space = item.indexOf(QLatin1Char(' '));
    // The count is the integer between the four-letter word and the first space, so "%REP3 x"
    // repeats three times.
    count = LeadingInteger(QStringView(item).mid(4, space < 0 ? -1 : space - 4));
  } else {
    // The literal starts at the first double quote not preceded by a backslash, else at the first
    // single quote; with neither, nothing prints. One quote is stripped from each end, but a
    // closing single quote right after a backslash is kept.
    int quote = -1;
    for (int k = 0; k < item.size(); ++k) {
      if (item[k] == QLatin1Char('"') && (k == 0 || item[k - 1] != QLatin1Char('\\'))) {
        quote = k;
        break;
      }
    }
    if (quote < 0) quote = item.indexOf(QLatin1Char('\''));
    if (quote < 0) return QString();
    count = LeadingInteger(QStringView(item).mid(4, quote - 4));
    unit = item.mid(quote).trimmed();
    if (unit.startsWith(QLatin1Char('"'))) unit.remove(0, 1);
    if (unit.endsWith(QLatin1Char('"'))) unit.chop(1);
    if (unit.startsWith(QLatin1Char('\''))) unit.remove(0, 1);
    if (unit.endsWith(QLatin1Char('\'')) && !(unit.size() >= 2 && unit[unit.size() - 2] == QLatin1Char('\\')))
      unit.chop(1);
  }
  // A negative count prints nothing, and a count of zero returns the unit once, before escapes are
  // resolved.
  if (count < 0) return QString();
  if (count == 0) return unit;
  QString once;
  // A double backslash becomes one backslash, and any other backslash is dropped while the
  // character after it is kept.
  for (int k = 0; k < unit.size(); ++k) {
    if (unit[k] == QLatin1Char('\\')) {
      if (k + 1 < unit.size() && unit[k + 1] == QLatin1Char('\\')) {
        once += QLatin1Char('\\');
        ++k;
      }
      continue;
    }
    once += unit[k];
  }
  // A count past what a terminal line could ever show is cut there.
  const int times = static_cast<int>(std::min<std::int64_t>(count, 1 << 16));
  return DoubleAmpersands(once.repeated(times));
}

// Magnitudes of 1 and above get four decimals and zero prints "0". Smaller values get enough
// decimals for their six-digit %g form: 1.5e-05 has exponent 5 and 2 mantissa digits, so it prints
// with 6 decimals as "0.000015".
QString FloatToText(float value) {
  const double v = value;
  const QString six = Fixed(v, 6);
  // Infinity and NaN return their to_chars spelling, which FixInfNanText rewrites later.
  if (std::isinf(v) || std::isnan(v)) return six;
  if (v >= 1.0 || v < -1.0) return Fixed(v, 4);
  if (v == 0.0) return QStringLiteral("0");
  QString g = Chars(v, std::chars_format::general, 6);
  const int e = g.indexOf(QLatin1Char('e'));
  if (e < 0) return g;
  const int exponent = static_cast<int>(LeadingInteger(QStringView(g).mid(e + 1)));
  int mantissaDigits = 0;
  for (int k = 0; k < e; ++k) mantissaDigits += g[k].isDigit() ? 1 : 0;
  return Fixed(v, std::abs(exponent) + mantissaDigits - 1);
}

// Starts from six-digit scientific notation in upper case, and g is the position of the last
// nonzero mantissa decimal. A zero fraction prints the mantissa bare, a field prints digits - 1
// decimals, and otherwise up to four decimals are printed. The exponent loses its sign and leading
// zeros, so 1.25 gives "1.25E0".
QString FormatScientific(float value, int width, int digits, QChar justification) {
  const double v = value;
  QString t = Chars(v, std::chars_format::scientific, 6).toUpper();
  if (std::isinf(v) || std::isnan(v)) return t;
  const int e = t.indexOf(QLatin1Char('E'));
  const QString mantissa = t.left(e);
  const QString exponent = QString::number(LeadingInteger(QStringView(t).mid(e + 1)));
  const int dot = mantissa.indexOf(QLatin1Char('.'));
  int g = 0;
  for (int k = dot + 1; dot >= 0 && k < mantissa.size(); ++k)
    if (mantissa[k] != QLatin1Char('0')) g = k - dot;
  const double m = mantissa.toDouble();
  QString printed;
  if (g == 0) {
    printed = Fixed(m, 0);
  } else if (width != 0 || digits != 0) {
    printed = Pad(Fixed(m, digits - 1), width, true);
  } else {
    printed = Fixed(m, g <= 4 ? g : 4);
  }
  // The trim removes the inner right-padding again, so only the final Pad, right-aligned for an R
  // letter, sets the layout.
  const QString text = (printed + QLatin1Char('E') + exponent).trimmed();
  return Pad(text, width, IsRightLetter(justification));
}

// Only a two-part item applies, with its width after the four-letter word. Right alignment keeps
// the last w characters and pads on the left, otherwise the first w are kept: "%STR3R x" on
// "hello" gives "llo".
void ApplyStringField(const QString& item, QString& text) {
  const QStringList parts = SplitAtSpaces(item);
  if (parts.size() != 2) return;
  const QString& first = parts[0];
  const int w = static_cast<int>(LeadingInteger(QStringView(first).mid(4)));
  if (!first.isEmpty() && IsRightLetter(first.back())) {
    if (w > 0) text = text.right(w);
    text = Pad(text, w, true);
  } else {
    if (w > 0) text = text.left(w);
    text = Pad(text, w, false);
  }
}

// Bits are written from position digits - 1 down to 0, and positions of 32 and above print 0.
QString FormatBinaryDigits(std::uint32_t value, int digits) {
  QString text;
  for (int bit = digits - 1; bit >= 0; --bit) text += (bit < 32 && (value >> bit) & 1u) ? QLatin1Char('1') : QLatin1Char('0');
  return text;
}

// Texts with a point, or of four characters or fewer, return unchanged. Longer ones keep five
// digits and zero the rest, rounding up only when the rest exceeds half: "123456" becomes
// "123460", but "123455" becomes "123450".
QString RoundToFiveDigits(const QString& digits) {
  if (digits.contains(QLatin1Char('.')) || digits.size() <= 4) return digits;
  QString kept = digits.left(5);
  const QString rest = digits.mid(5);
  const int k = rest.size();
  if (k > 0) {
    // x > 5 * 10^(k-1): compare digit strings, so that long rests never overflow.
    const QString half = QStringLiteral("5") + QString(k - 1, QLatin1Char('0'));
    if (rest > half) {
      std::int64_t v = LeadingInteger(kept);
      v += digits.startsWith(QLatin1Char('-')) ? -1 : 1;
      kept = QString::number(v);
    }
  }
  return kept + QString(k, QLatin1Char('0'));
}

// True also when nothing at all follows the index.
bool IsZeroFraction(const QString& text, int index) {
  for (int k = index + 1; k < text.size(); ++k)
    if (text[k] != QLatin1Char('0')) return false;
  return true;
}

// Any text containing INF becomes "-inf" or "+inf" by its first character.
bool FixInfNanText(QString& text) {
  const QString upper = text.toUpper();
  if (upper.contains(QLatin1String("INF"))) {
    text = text.startsWith(QLatin1Char('-')) ? QStringLiteral("-inf") : QStringLiteral("+inf");
    return false;
  }
  // The C library here spells a quiet NaN "nan".
  if (upper.contains(QLatin1String("NAN"))) {
    text = QStringLiteral("NaN");
    return false;
  }
  return true;
}

}  // namespace studio::build
