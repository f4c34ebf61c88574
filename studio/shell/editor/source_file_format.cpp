#include "source_file_format.h"

#include <QByteArrayView>

#include <QStringDecoder>
#include <array>
#include <cstring>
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

// '?' for a character the code page cannot hold.
char ToWindows1252(char16_t c, bool& representable) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  representable = false;
  return '?';
}

// The text of valid UTF-8 bytes, read in one pass; nothing for other bytes.
std::optional<QString> DecodeUtf8(std::string_view bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

namespace {

bool HasWideMark(const QByteArray& bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xFE;
}

// A character of a program's text that has a unit of its own in wide text:
// a blank, a line end or a printable ASCII character.
bool IsTextUnit(char16_t unit) { return unit == u'\t' || unit == u'\n' || unit == u'\r' || (unit >= 0x20 && unit < 0x7F); }

}  // namespace

bool LooksLikeUtf16Le(const QByteArray& bytes) {
  if (HasWideMark(bytes)) return true;
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  if (!std::memchr(bytes.constData(), 0, static_cast<size_t>(bytes.size()))) return false;  // most files
  // Without the mark only text that cannot be anything else is wide: at least
  // half its units are ASCII text (which narrow text would show as a zero in
  // every other byte), no unit is zero and every surrogate has its pair.
  qsizetype text = 0;
  const qsizetype units = bytes.size() / 2;
  bool highSurrogate = false;
  for (qsizetype i = 0; i < units; ++i) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                            (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    if (unit == 0) return false;
    const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
    if (low != highSurrogate) return false;
    highSurrogate = high;
    if (IsTextUnit(unit)) ++text;
  }
  return !highSurrogate && text * 2 >= units;
}

static QString NormaliseLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

DecodedSource DecodeSource(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  if (LooksLikeUtf16Le(bytes)) {
    const qsizetype skip = HasWideMark(bytes) ? 2 : 0;
    std::u16string wide;
    wide.reserve(static_cast<size_t>((bytes.size() - skip) / 2));
    for (qsizetype i = skip; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    // The editor keeps its text in UTF-8: a surrogate without its pair has no
    // character there, and an odd last byte is no unit at all.
    QString loss;
    if ((bytes.size() - skip) % 2 != 0)
      loss = QStringLiteral("its wide text ends in the middle of a character");
    else if (!QString::fromStdU16String(wide).isValidUtf16())
      loss = QStringLiteral("its wide text holds a half of a character pair without the other half");
    // Written back in the 8-bit code page without the mark, as every source.
    return {NormaliseLineEnds(QString::fromStdU16String(wide)), SourceEncoding::kWindows1252, loss};
  }
  std::string_view narrow(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (narrow.starts_with("\xEF\xBB\xBF")) narrow.remove_prefix(3);
  std::optional<QString> text = DecodeUtf8(narrow);
  if (!text) return {NormaliseLineEnds(FromWindows1252(narrow)), SourceEncoding::kWindows1252, {}};
  return {NormaliseLineEnds(std::move(*text)), SourceEncoding::kUtf8, {}};
}

std::optional<QByteArray> Utf8SourceBytes(const QByteArray& bytes) {
  if (bytes.isEmpty() || LooksLikeUtf16Le(bytes)) return std::nullopt;
  QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  if (!QByteArrayView(text).isValidUtf8()) return std::nullopt;
  // Carriage returns and line feeds never occur inside a UTF-8 sequence.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  return text;
}

QByteArray EncodeSourceText(const QString& text, SourceEncoding encoding, bool* representable) {
  QString crlf = NormaliseLineEnds(text);
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (representable) *representable = true;
  if (encoding == SourceEncoding::kWindows1252) {
    bool all = true;
    QByteArray bytes;
    bytes.reserve(crlf.size());
    for (QChar c : crlf) bytes.append(ToWindows1252(c.unicode(), all));
    if (representable) *representable = all;
    return bytes;
  }
  const std::string narrow = plat::Utf16ToUtf8(crlf.toStdU16String());
  return QByteArray(narrow.data(), static_cast<qsizetype>(narrow.size()));
}

}  // namespace editor
