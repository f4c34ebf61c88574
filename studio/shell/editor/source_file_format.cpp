#include "source_file_format.h"

#include <QByteArrayView>
#include <QList>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "platform/text.h"

namespace editor {
namespace {

// The code page's characters for the bytes 0x80 to 0x9F; the five bytes it
// leaves undefined keep their own value, so every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.append(QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t{b}));
  }
  return text;
}

// The code page's byte of a character, nothing when it has none.
std::optional<char> ToWindows1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

QString NormaliseLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

using Form = SourceReading::Form;

struct WideForm {
  Form form;
  QByteArrayView mark;
  int unitBytes;
  bool bigEndian;
};
// Longest mark first: the UTF-32 little-endian mark begins with UTF-16's.
const WideForm kWideForms[] = {
    {Form::kUtf32Le, QByteArrayView("\xFF\xFE\0\0", 4), 4, false},
    {Form::kUtf32Be, QByteArrayView("\0\0\xFE\xFF", 4), 4, true},
    {Form::kUtf16Le, QByteArrayView("\xFF\xFE", 2), 2, false},
    {Form::kUtf16Be, QByteArrayView("\xFE\xFF", 2), 2, true},
};
const WideForm& WideFormOf(Form form) {
  for (const WideForm& w : kWideForms)
    if (w.form == form) return w;
  return kWideForms[2];
}

char32_t UnitAt(const char* p, const WideForm& w) {
  char32_t unit = 0;
  for (int i = 0; i < w.unitBytes; ++i) {
    const auto b = static_cast<unsigned char>(p[w.bigEndian ? i : w.unitBytes - 1 - i]);
    unit = (unit << 8) | b;
  }
  return unit;
}

// A character of a program's text that has a unit of its own in wide text:
// a blank, a line end or a printable ASCII character.
bool IsAsciiText(char32_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c < 0x7F); }

// A character no text file holds: a control other than the blanks and line
// ends, a noncharacter, or a code point Unicode does not assign.
bool IsNoText(char32_t c) {
  if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r';
  if (c >= 0x7F && c < 0xA0) return true;
  if (c > 0x10FFFF || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
  return QChar::category(c) == QChar::Other_NotAssigned;
}

// What the units of a wide reading show.
struct WideScan {
  qsizetype units = 0, asciiText = 0;
  bool noText = false;         // a unit that no text holds
  bool halfUnit = false;       // bytes left over after the last whole unit
  bool lonePair = false;       // a surrogate without its other half
  bool narrowLineEnd = false;  // the bytes CR LF side by side, which wide line ends never are
};

WideScan ScanWide(QByteArrayView text, const WideForm& w) {
  WideScan scan;
  scan.units = text.size() / w.unitBytes;
  scan.halfUnit = text.size() % w.unitBytes != 0;
  scan.narrowLineEnd = text.indexOf(QByteArrayView("\r\n")) >= 0;
  bool high = false;  // the unit before was a high surrogate
  for (qsizetype i = 0; i < scan.units; ++i) {
    const char32_t unit = UnitAt(text.data() + i * w.unitBytes, w);
    const bool isHigh = unit >= 0xD800 && unit < 0xDC00, isLow = unit >= 0xDC00 && unit < 0xE000;
    if (w.unitBytes == 4 && (isHigh || isLow)) {
      scan.noText = true;  // never a unit of 32-bit text
      continue;
    }
    if (isLow != high) scan.lonePair = true;
    if (high && isLow) {
      const char32_t first = UnitAt(text.data() + (i - 1) * w.unitBytes, w);
      scan.noText |= IsNoText(0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00));
    } else if (!isHigh && !isLow) {
      scan.noText |= IsNoText(unit);
      if (IsAsciiText(unit)) ++scan.asciiText;
    }
    high = isHigh;
  }
  scan.lonePair |= high;
  return scan;
}

// Wide text, read-only with the reason when it cannot be taken whole.
SourceReading Wide(const WideForm& w, qsizetype markSize, const WideScan& scan) {
  SourceReading reading{w.form, markSize, SourceEncoding::kWindows1252, {}};
  if (scan.halfUnit)
    reading.loss = QStringLiteral("its wide text ends in the middle of a character");
  else if (scan.lonePair)
    reading.loss = QStringLiteral("its wide text holds a half of a character pair without the other half");
  else if (scan.noText)
    reading.loss = QStringLiteral("its wide text holds a code that is no character of a text");
  return reading;
}

}  // namespace

SourceReading ReadingOf(const QByteArray& bytes) {
  for (const WideForm& w : kWideForms) {
    if (!QByteArrayView(bytes).startsWith(w.mark)) continue;
    const WideScan scan = ScanWide(QByteArrayView(bytes).sliced(w.mark.size()), w);
    // Narrow line ends, or not one blank, line end, digit or ASCII letter in
    // wide form: the bytes are narrow text that happens to begin like a mark.
    if (scan.narrowLineEnd || (scan.units > 0 && scan.asciiText == 0)) continue;
    return Wide(w, w.mark.size(), scan);
  }
  // Most files hold no zero byte, and wide text without its mark always does.
  if (std::memchr(bytes.constData(), 0, static_cast<size_t>(bytes.size()))) {
    for (const Form form : {Form::kUtf16Le, Form::kUtf16Be}) {
      // At least half its units ASCII text in this byte order: wide text,
      // which narrow text with a stray zero never is. Wide text that is not
      // clean is only shown: edited as narrow text it would break.
      const WideForm& w = WideFormOf(form);
      const WideScan scan = ScanWide(bytes, w);
      if (!scan.narrowLineEnd && scan.asciiText > 0 && scan.asciiText * 2 >= scan.units) return Wide(w, 0, scan);
    }
  }
  const qsizetype mark = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  if (QByteArrayView(bytes).sliced(mark).isValidUtf8()) return {Form::kUtf8, mark, SourceEncoding::kUtf8, {}};
  // Not UTF-8: a mark here is the code page's text like every other byte.
  return {Form::kCodePage, 0, SourceEncoding::kWindows1252, {}};
}

QByteArray EditorBytes(const QByteArray& bytes, const SourceReading& reading) {
  const QByteArrayView text = QByteArrayView(bytes).sliced(std::min(reading.markSize, bytes.size()));
  switch (reading.form) {
    case Form::kUtf8: {
      // Carriage returns and line feeds never occur inside a UTF-8 sequence.
      QByteArray utf8 = text.toByteArray();
      utf8.replace("\r\n", "\n");
      utf8.replace('\r', '\n');
      return utf8;
    }
    case Form::kCodePage:
      return NormaliseLineEnds(FromWindows1252(std::string_view(text.data(), static_cast<size_t>(text.size()))))
          .toUtf8();
    default: {
      const WideForm& w = WideFormOf(reading.form);
      QString wide;
      wide.reserve(text.size() / 2);
      for (qsizetype i = 0; i + w.unitBytes <= text.size(); i += w.unitBytes) {
        const char32_t unit = UnitAt(text.data() + i, w);
        if (w.unitBytes == 2) wide.append(QChar(static_cast<char16_t>(unit)));
        else wide.append(QChar::fromUcs4(unit));
      }
      return NormaliseLineEnds(wide).toUtf8();
    }
  }
}

DecodedSource DecodeSource(const QByteArray& bytes) {
  const SourceReading reading = ReadingOf(bytes);
  return {QString::fromUtf8(EditorBytes(bytes, reading)), reading.encoding, reading.loss};
}

QString DecodeInEncoding(QByteArrayView bytes, SourceEncoding encoding) {
  if (encoding == SourceEncoding::kUtf8) return QString::fromUtf8(bytes);
  return FromWindows1252(std::string_view(bytes.data(), static_cast<size_t>(bytes.size())));
}

bool InCodePage(char32_t c) { return ToWindows1252(c).has_value(); }

QByteArray EncodeSourceText(const QString& text, SourceEncoding encoding, bool* representable) {
  QString crlf = NormaliseLineEnds(text);
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (representable) *representable = true;
  if (encoding == SourceEncoding::kWindows1252) {
    bool all = true;
    QByteArray bytes;
    bytes.reserve(crlf.size());
    // By character: a pair of surrogates is one character, with one default character.
    for (const char32_t c : QStringView(crlf).toUcs4()) {
      const std::optional<char> byte = ToWindows1252(c);
      all = all && byte;
      bytes.append(byte.value_or(kCodePageDefaultCharacter));
    }
    if (representable) *representable = all;
    return bytes;
  }
  const std::string narrow = plat::Utf16ToUtf8(crlf.toStdU16String());
  return QByteArray(narrow.data(), static_cast<qsizetype>(narrow.size()));
}

}  // namespace editor
