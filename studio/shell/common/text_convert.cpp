/*
 * Converts the IDE's UTF-16 text to narrow bytes and takes over strings allocated by the C
 * runtime. The OEM conversion here is plain UTF-8.
 */
#include "common/text_convert.h"

#include <cstdlib>

namespace studio {

QByteArray WideToOem(const QString& text) { return text.toUtf8(); }

QByteArray WideToBytes(const QString& text, std::size_t n) {
  const qsizetype count = std::min<qsizetype>(text.size(), static_cast<qsizetype>(std::min<std::size_t>(n, INT32_MAX)));
  QByteArray out(count, '\0');
  // Only the low byte of each UTF-16 unit is kept, so U+00E9 gives 0xE9 and U+20AC gives 0xAC.
  for (qsizetype i = 0; i < count; ++i) out[i] = static_cast<char>(text[i].unicode() & 0xFF);
  return out;
}

bool TakeAllocatedString(char* allocated, QString& out) {
  out = QString::fromUtf8(allocated ? allocated : "");
  std::free(allocated);
  return true;
}

bool AppendAndFree(QString& out, char* allocated, const QString& text) {
  // A null `allocated` leaves `out` empty before `text` is appended, so `out` then equals `text`.
  TakeAllocatedString(allocated, out);
  out += text;
  return true;
}

}  // namespace studio
