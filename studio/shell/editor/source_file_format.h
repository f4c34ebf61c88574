// Bytes of a BrisBASIC source file <-> the editor's text.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace editor {

// How a file's narrow bytes map to text, kept so that a save writes the
// text back in the encoding it was read in.
enum class SourceEncoding {
  kUtf8,        // the narrow code page here; also what wide files are saved as
  kWindows1252  // an 8-bit code page, for files whose bytes are not UTF-8
};

struct DecodedSource {
  QString text;
  SourceEncoding encoding = SourceEncoding::kUtf8;
  // Why the text does not hold the file whole; empty when it does. Such a
  // file is shown, never written over.
  QString loss;
};

// True when the bytes are UTF-16 little-endian text: they begin with its
// byte-order mark, or they can be nothing else (at least half the units are
// ASCII text, none is zero, every surrogate is paired). A zero byte here and
// there leaves a narrow file narrow.
bool LooksLikeUtf16Le(const QByteArray& bytes);

// Far beyond any program for these chips: a larger file is no source and is
// not read.
inline constexpr std::size_t kMostSourceBytes = std::size_t{64} << 20;

// File bytes to editor text: UTF-16 (byte-order mark skipped), UTF-8 (its
// mark skipped), or, when the bytes are not valid UTF-8, the 8-bit code page
// byte for byte. Line ends become line feeds.
DecodedSource DecodeSource(const QByteArray& bytes);
inline QString DecodeSourceText(const QByteArray& bytes) { return DecodeSource(bytes).text; }

// The editor's bytes of a UTF-8 file (mark skipped, line ends made line
// feeds) without a detour through wide text; empty when DecodeSource would
// read the bytes otherwise. The text is DecodeSource's, in UTF-8.
std::optional<QByteArray> Utf8SourceBytes(const QByteArray& bytes);

// Editor text to file bytes in `encoding`, no byte-order mark, every line feed
// written as carriage return and line feed. `representable` (when given) is
// cleared when a character has no byte in the code page; it is then written
// as "?".
QByteArray EncodeSourceText(const QString& text, SourceEncoding encoding = SourceEncoding::kUtf8,
                            bool* representable = nullptr);

}  // namespace editor
