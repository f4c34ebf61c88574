#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <filesystem>
#include <set>

#include "source_file_format.h"

namespace editor {
namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

TEST(SourceFileFormat, WritesNarrowTextWithCrLfAndNoMark) {
  struct Case {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {"", ""},
      {"a\nb", "a\r\nb"},
      {"a\r\nb\n", "a\r\nb\r\n"},
      {"\tx = 1\n", "\tx = 1\r\n"},
      {QString::fromUtf8("caf\xC3\xA9"), "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeSourceText(c.text), c.bytes) << c.text.toStdString();
}

TEST(SourceFileFormat, ReadsWideAndNarrowFiles) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"utf-16 with mark", Bytes({0xFF, 0xFE, 'A', 0, '\r', 0, '\n', 0, 'B', 0}), "A\nB"},
      {"utf-16 without mark", Bytes({'D', 0, 'i', 0, 'm', 0, ' ', 0, 'x', 0}), "Dim x"},
      {"narrow with CR LF", "Dim x\r\nx = 1\r\n", "Dim x\nx = 1\n"},
      {"narrow with a lone CR", "a\rb", "a\nb"},
      {"utf-8 mark dropped", "\xEF\xBB\xBFx", "x"},
      // Even-length narrow text without zero bytes is never taken for UTF-16.
      {"narrow text of even length", "Bush hid the facts", "Bush hid the facts"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSourceText(c.bytes), c.text) << c.what;
}

// A wide file goes back in the 8-bit code page without the mark; only a
// character the code page cannot hold takes the file to UTF-8.
TEST(SourceFileFormat, WideFilesAreWrittenBackNarrow) {
  const struct {
    const char* what;
    QByteArray bytes;
    QByteArray saved;
  } cases[] = {
      {"with mark", Bytes({0xFF, 0xFE, 'A', 0, 0xE9, 0, '\n', 0, 'B', 0}), "A\xE9\r\nB"},
      {"without mark", Bytes({'D', 0, 'i', 0, 'm', 0, ' ', 0, 0xAC, 0x20}), "Dim \x80"},
  };
  for (const auto& c : cases) {
    const DecodedSource decoded = DecodeSource(c.bytes);
    EXPECT_EQ(decoded.encoding, SourceEncoding::kWindows1252) << c.what;
    bool representable = false;
    EXPECT_EQ(EncodeSourceText(decoded.text, decoded.encoding, &representable), c.saved) << c.what;
    EXPECT_TRUE(representable) << c.what;
  }
  bool representable = true;
  EncodeSourceText(DecodeSource(Bytes({'x', 0, 0x42, 0x30})).text, SourceEncoding::kWindows1252, &representable);
  EXPECT_FALSE(representable);  // the saving control then writes UTF-8
}

TEST(SourceFileFormat, BytesThatAreNotUtf8ComeBackByteForByte) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"latin e acute", "caf\xE9\r\n", QString::fromUtf8("caf\xC3\xA9\n")},
      {"euro and quotes", "\x80 \x93x\x94", QString::fromUtf8("\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D")},
      {"bytes the code page leaves undefined", "\x81\x8D\x8F\x90\x9D", QString::fromUtf8("\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D")},
      {"a cut UTF-8 sequence", "ab\xC3", QString::fromUtf8("ab\xC3\x83")},
  };
  for (const Case& c : cases) {
    const DecodedSource decoded = DecodeSource(c.bytes);
    EXPECT_EQ(decoded.encoding, SourceEncoding::kWindows1252) << c.what;
    EXPECT_EQ(decoded.text, c.text) << c.what;
    EXPECT_EQ(EncodeSourceText(decoded.text, decoded.encoding), c.bytes) << c.what;
  }
  QByteArray every;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') every.append(static_cast<char>(b));
  const DecodedSource all = DecodeSource(every);
  EXPECT_EQ(EncodeSourceText(all.text, all.encoding), every);

  EXPECT_EQ(DecodeSource("caf\xC3\xA9").encoding, SourceEncoding::kUtf8);
  bool representable = true;
  EXPECT_EQ(EncodeSourceText(QString::fromUtf8("\xE2\x88\x9E"), SourceEncoding::kWindows1252, &representable), "?");
  EXPECT_FALSE(representable);
  // A character beyond the 16-bit units is one character: one default character.
  EXPECT_EQ(EncodeSourceText(QString::fromUtf8("a\xF0\x9F\x98\x80" "b"), SourceEncoding::kWindows1252), "a?b");
}

// Which reading a file gets, and whether its text holds every byte: a zero
// byte in a narrow program never makes it wide, and a file whose text cannot
// hold it whole says why.
TEST(SourceFileFormat, ReadingOfBytePatterns) {
  const QByteArray program = "Dim a As Byte\r\nSub Main()\r\n a = 1\r\nEnd Sub\r\n";
  const auto withZeroAt = [&](qsizetype at) { return program.left(at) + '\0' + program.mid(at + 1); };
  const QByteArray wideWithMark = Bytes({0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 0x2D, 0x4E});
  const QByteArray wideWithoutMark = Bytes({'a', 0, ' ', 0, '=', 0, ' ', 0, '1', 0, '\r', 0, '\n', 0});
  enum Reading { kNarrow, kEightBit, kWide };
  const struct Case {
    const char* what;
    QByteArray bytes;
    Reading reading;
    bool whole;  // the text holds every byte
  } cases[] = {
      {"zero byte at an odd offset", withZeroAt(7), kNarrow, true},
      {"zero byte at an even offset", withZeroAt(8), kNarrow, true},
      {"zero bytes at several odd offsets", withZeroAt(7).left(21) + '\0' + withZeroAt(7).mid(22), kNarrow, true},
      {"zero byte and bytes that are not UTF-8", withZeroAt(7) + "\xE9\xFF", kEightBit, true},
      {"bytes that are not UTF-8", "caf\xE9\r\n\x81", kEightBit, true},
      {"line feeds only", "a = 1\nb = 2\n", kNarrow, true},
      {"carriage returns and line feeds", program, kNarrow, true},
      {"wide with its mark", wideWithMark, kWide, true},
      {"wide without a mark", wideWithoutMark, kWide, true},
      {"wide with its mark and half a character", wideWithMark + 'x', kWide, false},
      {"wide with its mark and a lone surrogate", wideWithMark + Bytes({0x00, 0xD8, 'b', 0}), kWide, false},
      // Wide text that is not clean is shown as what it is: edited as narrow text it would break.
      {"zero bytes of half the units but for a zero unit",
       Bytes({'a', 0, 'b', 0, 0, 0, 'c', 0}), kWide, false},
  };
  for (const Case& c : cases) {
    const DecodedSource decoded = DecodeSource(c.bytes);
    EXPECT_EQ(ReadingOf(c.bytes).form == SourceReading::Form::kUtf16Le, c.reading == kWide) << c.what;
    if (c.reading != kWide) {
      EXPECT_EQ(decoded.encoding, c.reading == kNarrow ? SourceEncoding::kUtf8 : SourceEncoding::kWindows1252)
          << c.what;
      // Bytes in, the same bytes out, but for line feeds written with a carriage return.
      QByteArray crlf = c.bytes;
      crlf.replace("\r\n", "\n").replace("\n", "\r\n");
      EXPECT_EQ(EncodeSourceText(decoded.text, decoded.encoding), crlf) << c.what;
    }
    EXPECT_EQ(decoded.loss.isEmpty(), c.whole) << c.what << ": " << decoded.loss.toStdString();
    EXPECT_EQ(EditorBytes(c.bytes, ReadingOf(c.bytes)), decoded.text.toUtf8()) << c.what;
  }
  EXPECT_EQ(DecodeSourceText(wideWithMark), QString::fromUtf8("a\n\xE4\xB8\xAD"));
  EXPECT_EQ(DecodeSourceText(wideWithoutMark), QStringLiteral("a = 1\n"));
  EXPECT_EQ(DecodeSourceText(withZeroAt(7)).size(), DecodeSourceText(program).size());
}

// Without a mark, UTF-16 of either byte order is read as what it is: as its
// text when it is clean, else shown read-only with the reason; narrow text
// with a stray zero stays narrow.
TEST(SourceFileFormat, WithoutAMarkWideTextOfEitherByteOrderIsWhatItIs) {
  using Form = SourceReading::Form;
  const QString program = QString::fromUtf8("' caf\xC3\xA9 \xE4\xB8\xAD\r\nSub Main()\r\nEnd Sub\r\n");
  const QString programText = QString(program).replace("\r\n", "\n");
  const QByteArray le = QStringEncoder(QStringConverter::Utf16LE).encode(program);
  const QByteArray be = QStringEncoder(QStringConverter::Utf16BE).encode(program);
  const struct Case {
    const char* what;
    QByteArray bytes;
    Form form;
    bool whole;
    QString text;  // when whole
  } cases[] = {
      {"only the little-endian mark", Bytes({0xFF, 0xFE}), Form::kUtf16Le, true, ""},
      {"little-endian", le, Form::kUtf16Le, true, programText},
      {"big-endian", be, Form::kUtf16Be, true, programText},
      {"two little-endian units", Bytes({'a', 0, 'b', 0}), Form::kUtf16Le, true, "ab"},
      {"two big-endian units", Bytes({0, 'a', 0, 'b'}), Form::kUtf16Be, true, "ab"},
      {"big-endian with a zero unit", be + Bytes({0, 0}) + be, Form::kUtf16Be, false, {}},
      {"big-endian and half a unit", be + "x", Form::kUtf16Be, false, {}},
      {"little-endian and half a unit", Bytes({'a', 0, 'b'}), Form::kUtf16Le, false, {}},
      {"narrow with a stray zero", QByteArray("a = 1\r\n\0b = 2\r\n", 15), Form::kUtf8, true,
       QString::fromLatin1("a = 1\n\0b = 2\n", 13)},
      {"narrow of even length", "abcd", Form::kUtf8, true, "abcd"},
  };
  for (const Case& c : cases) {
    const SourceReading reading = ReadingOf(c.bytes);
    EXPECT_EQ(reading.form, c.form) << c.what;
    EXPECT_EQ(reading.loss.isEmpty(), c.whole) << c.what;
    if (c.whole) {
      EXPECT_EQ(DecodeSourceText(c.bytes), c.text) << c.what;
    }
  }
}

// The bytes of `text` in a wide encoding behind its byte-order mark.
QByteArray Marked(QStringConverter::Encoding encoding, const QString& text) {
  QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
  return encoder.encode(text);
}

// Every kind of mark and what may follow it. A mark is taken for what it says
// only over the wide text it names: narrow text that begins like a mark is
// read as the narrow text it is, mark and all, and comes back byte for byte;
// wide text that cannot be taken whole is only shown.
TEST(SourceFileFormat, AMarkIsTakenOnlyOverTheTextItNames) {
  using Form = SourceReading::Form;
  using QSC = QStringConverter;
  const QByteArray latin1 = "' caf\xE9 cr\xE8me br\xFBl\xE9" "e\r\nSub Main()\r\nEnd Sub\r\n";
  const QString latin1Text = QString::fromUtf8("' caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e\nSub Main()\nEnd Sub\n");
  const QString program = QString::fromUtf8("' \xE4\xB8\xAD caf\xC3\xA9 \xF0\x9F\x98\x80\r\nSub Main()\r\nEnd Sub\r\n");
  const QString programText = QString(program).replace("\r\n", "\n");
  const QString marks = QString::fromUtf8("\xC3\xBF\xC3\xBE");  // FF FE in the code page
  QByteArray lineFeedsOnly = latin1;
  lineFeedsOnly.replace("\r\n", "\n");
  const struct Case {
    const char* what;
    QByteArray bytes;
    Form form;
    bool whole;  // the text holds every byte: the control takes edits
    QString text;
  } cases[] = {
      {"latin-1 behind FF FE, 44 bytes", "\xFF\xFE" + latin1, Form::kCodePage, true, marks + latin1Text},
      {"the same, one byte longer", "\xFF\xFE" + latin1 + "'", Form::kCodePage, true, marks + latin1Text + "'"},
      {"latin-1 with line feeds only behind FF FE", "\xFF\xFE" + lineFeedsOnly, Form::kCodePage, true,
       marks + latin1Text},
      {"ASCII behind FE FF", "\xFE\xFF" "Sub Main()\r\n", Form::kCodePage, true,
       QString::fromUtf8("\xC3\xBE\xC3\xBFSub Main()\n")},
      {"UTF-8 behind FF FE", "\xFF\xFE" "caf\xC3\xA9\r\n", Form::kCodePage, true,
       marks + QString::fromUtf8("caf\xC3\x83\xC2\xA9\n")},
      {"latin-1 behind the UTF-8 mark", "\xEF\xBB\xBF" + latin1, Form::kCodePage, true,
       QString::fromUtf8("\xC3\xAF\xC2\xBB\xC2\xBF") + latin1Text},
      {"UTF-8 behind its mark", "\xEF\xBB\xBF" + program.toUtf8(), Form::kUtf8, true, programText},
      {"UTF-16 LE", Marked(QSC::Utf16LE, program), Form::kUtf16Le, true, programText},
      {"UTF-16 BE", Marked(QSC::Utf16BE, program), Form::kUtf16Be, true, programText},
      {"UTF-32 LE", Marked(QSC::Utf32LE, program), Form::kUtf32Le, true, programText},
      {"UTF-32 BE", Marked(QSC::Utf32BE, program), Form::kUtf32Be, true, programText},
      // Narrow line ends behind a mark, though a zero byte makes a wide unit of ASCII text.
      {"narrow CR LF text with a zero byte behind FF FE", "\xFF\xFE" + QByteArray("a\0 = 1\r\nb = 2\r\n", 15),
       Form::kCodePage, true, marks + QString::fromLatin1("a\0 = 1\nb = 2\n", 13)},
      {"narrow CR LF text with a zero byte behind FE FF", "\xFE\xFF" + QByteArray("\0a = 1\r\nb = 2\r\n", 15),
       Form::kCodePage, true, QString::fromUtf8("\xC3\xBE\xC3\xBF") + QString::fromLatin1("\0a = 1\nb = 2\n", 13)},
      {"only the mark", Bytes({0xFF, 0xFE}), Form::kUtf16Le, true, ""},
      {"UTF-16 LE and half a unit", Marked(QSC::Utf16LE, program) + "x", Form::kUtf16Le, false, {}},
      {"UTF-32 BE and three bytes", Marked(QSC::Utf32BE, program) + "xyz", Form::kUtf32Be, false, {}},
      {"UTF-16 BE with a lone surrogate", Marked(QSC::Utf16BE, "a = 1") + Bytes({0xD8, 0x00}), Form::kUtf16Be,
       false, {}},
      {"UTF-16 LE with a zero unit", Marked(QSC::Utf16LE, "a = 1") + Bytes({0, 0}), Form::kUtf16Le, false, {}},
      {"UTF-16 LE with a control", Marked(QSC::Utf16LE, "a = 1") + Bytes({0x1B, 0}), Form::kUtf16Le, false, {}},
      {"UTF-16 LE with a noncharacter", Marked(QSC::Utf16LE, "a = 1") + Bytes({0xFF, 0xFF}), Form::kUtf16Le, false,
       {}},
      {"UTF-32 LE past the last code point", Marked(QSC::Utf32LE, "a") + Bytes({0, 0, 0x11, 0}), Form::kUtf32Le,
       false, {}},
  };
  for (const Case& c : cases) {
    const SourceReading reading = ReadingOf(c.bytes);
    EXPECT_EQ(reading.form, c.form) << c.what;
    EXPECT_EQ(reading.loss.isEmpty(), c.whole) << c.what << ": " << reading.loss.toStdString();
    const DecodedSource decoded = DecodeSource(c.bytes);
    if (c.whole) {
      EXPECT_EQ(decoded.text, c.text) << c.what;
    }
    if (c.form == Form::kCodePage || c.form == Form::kUtf8) {
      // The same bytes, but for a line feed written with its carriage return.
      QByteArray saved = c.bytes.mid(c.form == Form::kUtf8 ? 3 : 0);
      saved.replace("\r\n", "\n").replace("\n", "\r\n");
      EXPECT_EQ(EncodeSourceText(decoded.text, decoded.encoding), saved) << c.what;
    }
  }
}

// The fuzz target's seeds reach every form a file is read in, a mark that
// turns out to stand before narrow text, and wide text shown with a loss.
TEST(SourceFileFormat, TheFuzzSeedsReachEveryReading) {
  std::set<SourceReading::Form> forms;
  bool markOverNarrow = false, loss = false;
  for (const auto& entry : std::filesystem::directory_iterator(READING_SEEDS)) {
    QFile file(QString::fromStdString(entry.path().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << entry.path();
    const QByteArray bytes = file.readAll();
    const SourceReading reading = ReadingOf(bytes);
    forms.insert(reading.form);
    markOverNarrow = markOverNarrow || (bytes.startsWith("\xFF\xFE") && reading.markSize == 0);
    loss = loss || !reading.loss.isEmpty();
  }
  using Form = SourceReading::Form;
  EXPECT_EQ(forms, (std::set<Form>{Form::kUtf8, Form::kCodePage, Form::kUtf16Le, Form::kUtf16Be, Form::kUtf32Le,
                                   Form::kUtf32Be}));
  EXPECT_TRUE(markOverNarrow);
  EXPECT_TRUE(loss);
}

}  // namespace
}  // namespace editor
