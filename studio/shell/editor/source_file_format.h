// Bytes of a BrisBASIC source file <-> the editor's text.
#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace editor {

// How a file's narrow bytes map to text, kept so that a save writes the
// text back in the encoding it was read in.
enum class SourceEncoding {
  kUtf8,        // the narrow code page here
  kWindows1252  // an 8-bit code page, for files whose bytes are not UTF-8, and wide files
};

// How a file's bytes are read: the one decision every open, reload and
// revert of a source makes.
struct SourceReading {
  enum class Form {
    kUtf8,      // narrow text that is valid UTF-8 (after its mark, when it has one)
    kCodePage,  // narrow text in the 8-bit code page, byte for byte
    kUtf16Le,
    kUtf16Be,
    kUtf32Le,
    kUtf32Be,
  };
  Form form = Form::kUtf8;
  qsizetype markSize = 0;  // bytes of a byte-order mark before the text
  // What a save writes: wide text goes back in the 8-bit code page, as every source.
  SourceEncoding encoding = SourceEncoding::kUtf8;
  // Why the text does not hold the file whole; empty when it does. Such a
  // file is shown, never written over.
  QString loss;
};

// A byte-order mark is a guess, not a proof. The bytes behind it are read as
// the wide text it names unless they show narrow text: the bytes CR LF side
// by side (a wide line end keeps a zero beside each of its bytes), or not one
// unit of ASCII text (a blank, a line end or a printable ASCII character,
// which every program holds). Wide text that ends in the middle of a unit,
// holds half a surrogate pair or a code that no text holds (a zero, a control
// but tab, line feed, form feed and carriage return, a noncharacter, an
// unassigned code point) is only shown, with the reason. Without a mark a
// file with zero bytes is UTF-16 of the byte order in which at least half its
// units are ASCII text (narrow text would show a zero in every other byte
// there), only shown when it is not clean. Everything else is narrow: UTF-8
// when it is valid UTF-8 (after its mark), else the code page byte for byte,
// mark and all, which holds every file whole.
SourceReading ReadingOf(const QByteArray& bytes);

// The editor's text of `bytes` read as `reading` says, in UTF-8, every line
// end made a line feed.
QByteArray EditorBytes(const QByteArray& bytes, const SourceReading& reading);

struct DecodedSource {
  QString text;
  SourceEncoding encoding = SourceEncoding::kUtf8;
  QString loss;  // as SourceReading::loss
};

// Far beyond any program for these chips: a larger file is no source and is
// not read.
inline constexpr std::size_t kMostSourceBytes = std::size_t{64} << 20;

// File bytes to editor text, as ReadingOf decides.
DecodedSource DecodeSource(const QByteArray& bytes);
inline QString DecodeSourceText(const QByteArray& bytes) { return DecodeSource(bytes).text; }

// Narrow bytes of a source in `encoding` as text, line ends as they are.
QString DecodeInEncoding(QByteArrayView bytes, SourceEncoding encoding);

// What the 8-bit code page writes for a character it cannot represent.
inline constexpr char kCodePageDefaultCharacter = '?';
// Whether the 8-bit code page has a byte for the character.
bool InCodePage(char32_t c);

// Editor text to file bytes in `encoding`, no byte-order mark, every line feed
// written as carriage return and line feed. `representable` (when given) is
// cleared when a character has no byte in the code page; it is then written
// as kCodePageDefaultCharacter.
QByteArray EncodeSourceText(const QString& text, SourceEncoding encoding = SourceEncoding::kUtf8,
                            bool* representable = nullptr);

}  // namespace editor
