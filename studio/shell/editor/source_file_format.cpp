#include "source_file_format.h"

#include <string>

#include "platform/text.h"

namespace editor {

bool LooksLikeUtf16Le(const QByteArray& bytes) {
  const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) return true;
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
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

QString DecodeSourceText(const QByteArray& bytes) {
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
    return NormaliseLineEnds(QString::fromStdU16String(wide));
  }
  std::string_view narrow(bytes.constData(), static_cast<size_t>(bytes.size()));
  if (narrow.starts_with("\xEF\xBB\xBF")) narrow.remove_prefix(3);
  return NormaliseLineEnds(QString::fromStdU16String(plat::Utf8ToUtf16(narrow)));
}

QByteArray EncodeSourceText(const QString& text) {
  QString crlf = NormaliseLineEnds(text);
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const std::string narrow = plat::Utf16ToUtf8(crlf.toStdU16String());
  return QByteArray(narrow.data(), static_cast<qsizetype>(narrow.size()));
}

}  // namespace editor
