#include <gtest/gtest.h>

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
      {"zero bytes of half the units but for a zero unit",
       Bytes({'a', 0, 'b', 0, 0, 0, 'c', 0}), kNarrow, true},
  };
  for (const Case& c : cases) {
    const DecodedSource decoded = DecodeSource(c.bytes);
    EXPECT_EQ(LooksLikeUtf16Le(c.bytes), c.reading == kWide) << c.what;
    if (c.reading != kWide) {
      EXPECT_EQ(decoded.encoding, c.reading == kNarrow ? SourceEncoding::kUtf8 : SourceEncoding::kWindows1252)
          << c.what;
      // Bytes in, the same bytes out, but for line feeds written with a carriage return.
      QByteArray crlf = c.bytes;
      crlf.replace("\r\n", "\n").replace("\n", "\r\n");
      EXPECT_EQ(EncodeSourceText(decoded.text, decoded.encoding), crlf) << c.what;
    }
    EXPECT_EQ(decoded.loss.isEmpty(), c.whole) << c.what << ": " << decoded.loss.toStdString();
    if (c.whole) EXPECT_EQ(Utf8SourceBytes(c.bytes).has_value(), c.reading == kNarrow) << c.what;
  }
  EXPECT_EQ(DecodeSourceText(wideWithMark), QString::fromUtf8("a\n\xE4\xB8\xAD"));
  EXPECT_EQ(DecodeSourceText(wideWithoutMark), QStringLiteral("a = 1\n"));
  EXPECT_EQ(DecodeSourceText(withZeroAt(7)).size(), DecodeSourceText(program).size());
}

TEST(SourceFileFormat, WideTextIsRecognisedOnlyInLittleEndianOrder) {
  EXPECT_TRUE(LooksLikeUtf16Le(Bytes({0xFF, 0xFE})));
  EXPECT_TRUE(LooksLikeUtf16Le(Bytes({'a', 0, 'b', 0})));
  EXPECT_FALSE(LooksLikeUtf16Le(Bytes({0, 'a', 0, 'b'})));      // big-endian
  EXPECT_FALSE(LooksLikeUtf16Le(Bytes({'a', 0, 'b'})));         // odd length
  EXPECT_FALSE(LooksLikeUtf16Le(QByteArray("abcd")));
}

}  // namespace
}  // namespace editor
