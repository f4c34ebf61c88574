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

bool LooksLikeUtf16Le(const QByteArray& bytes) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return true;
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  if (!std::memchr(bytes.constData(), 0, static_cast<size_t>(bytes.size()))) return false;  // most files
  qsizetype zeroLow = 0, zeroHigh = 0;
  for (qsizetype i = 0; i < bytes.size(); i += 2) {
    if (byte(i) == 0) ++zeroLow;
    if (byte(i + 1) == 0) ++zeroHigh;
  }
  // Latin text in UTF-16 LE has its zeros in the high bytes; anything else
  // (narrow text, big-endian text) does not.
  return zeroHigh > 0 && zeroLow * 4 <= zeroHigh;
}

static QString NormaliseLineEnds(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

DecodedSource DecodeSource(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  if (LooksLikeUtf16Le(bytes)) {
    qsizetype skip = (static_cast<unsigned char>(bytes[0]) == 0xFF &&
                      static_cast<unsigned char>(bytes[1]) == 0xFE) ? 2 : 0;
    std::u16string wide;
    wide.reserve(static_cast<size_t>((bytes.size() - skip) / 2));
    for (qsizetype i = skip; i + 1 < bytes.size(); i += 2) {
      wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    // Written back in the 8-bit code page without the mark, as every source.
    return {NormaliseLineEnds(QString::fromStdU16String(wide)), SourceEncoding::kWindows1252};
  }
  std::string_view narrow(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (narrow.starts_with("\xEF\xBB\xBF")) narrow.remove_prefix(3);
  std::optional<QString> text = DecodeUtf8(narrow);
  if (!text) return {NormaliseLineEnds(FromWindows1252(narrow)), SourceEncoding::kWindows1252};
  return {NormaliseLineEnds(std::move(*text)), SourceEncoding::kUtf8};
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
