// Bytes of a BrisBASIC source file <-> the editor's text.
#pragma once
#include <QByteArray>
#include <QString>

namespace editor {

// True when the bytes read as UTF-16 little-endian text: a byte-order mark,
// or an even length whose zero bytes sit in the high bytes of the units.
// Text without zero bytes is never taken for UTF-16, so narrow text of any
// kind is never misread as wide.
bool LooksLikeUtf16Le(const QByteArray& bytes);

// File bytes to editor text: UTF-16 (byte-order mark skipped) or the narrow
// code page (UTF-8 here, its mark skipped). Line ends become line feeds.
QString DecodeSourceText(const QByteArray& bytes);

// Editor text to file bytes: narrow code page, no byte-order mark, every line
// feed written as carriage return and line feed.
QByteArray EncodeSourceText(const QString& text);

}  // namespace editor
