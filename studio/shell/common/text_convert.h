// Text conversions between the IDE's UTF-16 strings and narrow bytes.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>

namespace studio {

// The whole text in the OEM code page (UTF-8 here).
QByteArray WideToOem(const QString& text);
// The low byte of each character, at most `n` characters.
QByteArray WideToBytes(const QString& text, std::size_t n);
// Copies a text that the C runtime allocated (malloc) into `out` and frees it.
bool TakeAllocatedString(char* allocated, QString& out);
// out = the allocated text followed by `text`; frees the allocated text.
bool AppendAndFree(QString& out, char* allocated, const QString& text);

}  // namespace studio
