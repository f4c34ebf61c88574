// Token forms, keywords, line counting and comments of the scanner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_process.h"
#include "scanner.h"
#include "tokenizer.h"

namespace brisbc {
namespace {

// Only the kind and the text of a token, so token lists compare without positions. The defaulted
// == compares both fields.
struct Tok {
  int kind;
  std::string text;
  bool operator==(const Tok&) const = default;
};

// Lets gtest print a Tok readably when a comparison fails.
void PrintTo(const Tok& t, std::ostream* os) { *os << "{" << t.kind << ", \"" << t.text << "\"}"; }

// Writes the source to a scratch file and scans it up to the first end token. That end token is
// left out unless withEof is set, and then it is the last element.
std::vector<CToken> Scan(const std::string& source, bool withEof = false) {
  brisbc_test::Scratch scratch;
  scratch.Write("s.brb", source);
  CScanner scanner(scratch.Path("s.brb"));
  std::vector<CToken> tokens;
  for (;;) {
    CToken t = scanner.Scan();
    if (t.kind == kEof && !withEof) break;
    tokens.push_back(t);
    if (t.kind == kEof) break;
  }
  return tokens;
}

// Reduces each scanned token to its kind and text, with the end token dropped.
std::vector<Tok> Kinds(const std::string& source) {
  std::vector<Tok> out;
  for (const CToken& t : Scan(source)) out.push_back({t.kind, t.text});
  return out;
}

// A source and the exact tokens it must scan to, the end token excluded.
struct FormCase {
  const char* source;
  std::vector<Tok> tokens;
};

class TokenForms : public ::testing::TestWithParam<FormCase> {};

// Checks the token list of each form exactly as listed in its case.
TEST_P(TokenForms, ScanAsWritten) { EXPECT_EQ(Kinds(GetParam().source), GetParam().tokens); }

// The file is read in blocks of 64 KiB: each form scans the same, to its
// place and line, wherever a block ends inside it or right after it.
TEST_P(TokenForms, ScanTheSameWhereverAReadBlockEnds) {
  // The tokens scanned with no padding serve as the reference for every shifted run.
  const std::string source = GetParam().source;
  const std::vector<CToken> alone = Scan(source, true);
  // 65536 bytes, the size of a read block.
  const std::size_t block = std::size_t{1} << 16;
  // With padding = block - before, the first block holds the padding and the first `before` bytes
  // of the source. Before runs from 1 to size + 1, so the block ends after each byte of the source
  // in turn and, at the last value, one byte past it. For a two-byte source, before = 1 gives
  // 65535 spaces, and the block ends after the first byte.
  for (std::size_t before = 1; before <= source.size() + 1; ++before) {
    const std::size_t padding = block - before;
    const std::vector<CToken> shifted = Scan(std::string(padding, ' ') + source, true);
    ASSERT_EQ(shifted.size(), alone.size()) << before;
    for (std::size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(shifted[i].kind, alone[i].kind) << before << " " << i;
      EXPECT_EQ(shifted[i].text, alone[i].text) << before << " " << i;
      EXPECT_EQ(shifted[i].line, alone[i].line) << before << " " << i;
      // Positions move by exactly the padding. Lines are compared unchanged because the spaces
      // hold no line end; columns are not compared, since the padding sits on the first line.
      EXPECT_EQ(shifted[i].pos, alone[i].pos + static_cast<int>(padding)) << before << " " << i;
    }
  }
}

// Some outcomes here are easy to misread. &b102 ends the binary number at the digit 2. 1.e5 has no
// digit after the dot and so forms no token. A quoted text of one character followed by a name
// character scans as a character constant. A doubled quote inside quotes is part of the string. A
// lone CR comes out as an lf token. A comment runs to the line end, drops its CR, and keeps only
// the LF.
INSTANTIATE_TEST_SUITE_P(
    Scanner, TokenForms,
    ::testing::Values(
        // Keywords ignore case and keep their text.
        FormCase{"SUB Sub sub", {{kSub, "SUB"}, {kSub, "Sub"}, {kSub, "sub"}}},
        FormCase{"PersistentFloat clreol", {{kPersistentFloat, "PersistentFloat"}, {kClreol, "clreol"}}},
        FormCase{"x$ _a1 $b", {{kIdentifier, "x$"}, {kIdentifier, "_a1"}, {kIdentifier, "$b"}}},
        // Numbers in their four bases.
        FormCase{"&HFF 0X1f &o17 &b102",
                 {{kHexNum, "&HFF"}, {kChexNum, "0X1f"}, {kOctNum, "&o17"}, {kBinNum, "&b10"}, {kNumber, "2"}}},
        FormCase{"007 1.5E-3 2e+7", {{kNumber, "007"}, {kNumber, "1.5E-3"}, {kNumber, "2e+7"}}},
        FormCase{"1.e5", {{kNoSymbol, "1."}, {kIdentifier, "e5"}}},
        FormCase{".5", {{kDot, "."}, {kNumber, "5"}}},
        FormCase{"1e+ 0x &x & &h", {{kNoSymbol, "1e+"}, {kNoSymbol, "0x"}, {kNoSymbol, "&"},
                                   {kIdentifier, "x"}, {kNoSymbol, "&"}, {kNoSymbol, "&h"}}},
        // Debug formatter words.
        FormCase{"%DEC5L %float8.2r %asc %ihex4 %rep12 %reall %strr",
                 {{kDebugWord, "%DEC5L"}, {kDebugWord, "%float8.2r"}, {kDebugWord, "%asc"},
                  {kDebugWord, "%ihex4"}, {kDebugWord, "%rep12"}, {kDebugWord, "%reall"},
                  {kDebugWord, "%strr"}}},
        FormCase{"%float5 %float5. %xyz %", {{kNoSymbol, "%float5"}, {kNoSymbol, "%float5."},
                                             {kNoSymbol, "%"}, {kIdentifier, "xyz"}, {kNoSymbol, "%"}}},
        FormCase{"%ascii", {{kDebugWord, "%asc"}, {kIdentifier, "ii"}}},
        // Character and string constants.
        FormCase{"\"a\"c", {{kConChar, "\"a\"c"}}},
        FormCase{"\"ab\"c", {{kConString, "\"ab\""}, {kIdentifier, "c"}}},
        FormCase{"\"\"\"\"", {{kConString, "\"\"\"\""}}},
        FormCase{"\"\"\"\"C", {{kConChar, "\"\"\"\"C"}}},
        FormCase{"\"\"c", {{kConString, "\"\""}, {kIdentifier, "c"}}},
        FormCase{"\"open\nx", {{kNoSymbol, "\"open"}, {kLf, "\n"}, {kIdentifier, "x"}}},
        FormCase{"\"open", {{kNoSymbol, "\"open"}}},
        FormCase{"\"\xe9t\xe9\"", {{kConString, "\"\xe9t\xe9\""}}},
        // Directive names.
        FormCase{"#definex #IfDef #ifndef #elif #endif #undef #else #if",
                 {{kHashDefine, "#define"}, {kIdentifier, "x"}, {kHashIfdef, "#IfDef"},
                  {kHashIfndef, "#ifndef"}, {kHashElif, "#elif"}, {kHashEndif, "#endif"},
                  {kHashUndef, "#undef"}, {kHashElse, "#else"}, {kHashIf, "#if"}}},
        FormCase{"# #ifdx #elx #ifx", {{kNoSymbol, "#"}, {kNoSymbol, "#ifd"}, {kIdentifier, "x"},
                                        {kNoSymbol, "#el"}, {kIdentifier, "x"}, {kHashIf, "#if"},
                                        {kIdentifier, "x"}}},
        // Operators and punctuation.
        FormCase{"<> <= << < >= >> > += -= *= \\= /= =",
                 {{kNotEqual, "<>"}, {kLessEqual, "<="}, {kShiftLeft, "<<"}, {kLess, "<"},
                  {kGreaterEqual, ">="}, {kShiftRight, ">>"}, {kGreater, ">"}, {kPlusAssign, "+="},
                  {kMinusAssign, "-="}, {kStarAssign, "*="}, {kBackslashAssign, "\\="},
                  {kSlashAssign, "/="}, {kEqual, "="}}},
        FormCase{"==", {{kEqual, "="}, {kEqual, "="}}},
        FormCase{"?()|[]!~.{}@,:", {{kQuestion, "?"}, {kLParen, "("}, {kRParen, ")"}, {kBar, "|"},
                                    {kLBracket, "["}, {kRBracket, "]"}, {kBang, "!"}, {kTilde, "~"},
                                    {kDot, "."}, {kLBrace, "{"}, {kRBrace, "}"}, {kAt, "@"},
                                    {kComma, ","}, {kColon, ":"}}},
        // Text that forms no token, bytes above 0x7F among them.
        FormCase{"; ^ \x80\xff\x01", {{kNoSymbol, ";"}, {kNoSymbol, "^"}, {kNoSymbol, "\x80"},
                                      {kNoSymbol, "\xff"}, {kNoSymbol, "\x01"}}},
        FormCase{"a\xc3\xa9", {{kIdentifier, "a"}, {kNoSymbol, "\xc3"}, {kNoSymbol, "\xa9"}}},
        // Line ends and comments.
        FormCase{"a\r\nb\nc\rd", {{kIdentifier, "a"}, {kCr, "\r"}, {kLf, "\n"}, {kIdentifier, "b"},
                                  {kLf, "\n"}, {kIdentifier, "c"}, {kLf, "\n"}, {kIdentifier, "d"}}},
        FormCase{"x = 1 ' note \xe9\r\ny", {{kIdentifier, "x"}, {kEqual, "="}, {kNumber, "1"},
                                             {kLf, "\n"}, {kIdentifier, "y"}}},
        FormCase{"x ' to the end", {{kIdentifier, "x"}}},
        FormCase{"a ' lone\rb ' crlf\r\n\r\n",
                 {{kIdentifier, "a"}, {kLf, "\n"}, {kIdentifier, "b"}, {kLf, "\n"}, {kCr, "\r"}, {kLf, "\n"}}},
        FormCase{"a\r", {{kIdentifier, "a"}, {kLf, "\n"}}}));

// The tokens are a, cr, lf, b, lf (the lone CR), c, lf, lf, d. The lone CR and each LF move on to
// the next line, while the CR before an LF stays on its own.
TEST(Scanner, LinesCountLineFeedsAndLoneReturns) {
  // An lf token carries the line after it; a cr token its own line.
  const std::vector<CToken> t = Scan("a\r\nb\rc\n\n  d");
  ASSERT_EQ(t.size(), 9u);
  const int lines[] = {1, 1, 2, 2, 3, 3, 4, 5, 5};
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].line, lines[i]) << i;
  EXPECT_EQ(t[8].text, "d");
  // Col counts from 1 and pos is a 0-based byte offset. d follows two spaces, so its col is 3, and
  // it is byte 10 of the file: a\r\nb\rc\n\n takes 8 bytes, then the two spaces.
  EXPECT_EQ(t[8].col, 3);
  EXPECT_EQ(t[8].pos, 10);
}

TEST(Scanner, NamesAndLineEndsStayWholeAcrossReadBlocks) {
  // The file is read in blocks of 64 KiB: a name and a CR LF straddle block ends here.
  const std::size_t block = std::size_t{1} << 16;
  // abcDEF starts 3 bytes before the first block end and runs 3 bytes into the second block.
  std::string source(block - 3, ' ');
  source += "abcDEF";
  // Pads up to 2*block - 1, so the CR is the last byte of the second block and the LF the first
  // byte of the third.
  source += std::string(2 * block - 1 - source.size(), ' ');
  source += "\r\nx";
  const std::vector<CToken> t = Scan(source);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].kind, kIdentifier);
  EXPECT_EQ(t[0].text, "abcDEF");
  EXPECT_EQ(t[0].pos, static_cast<int>(block - 3));
  EXPECT_EQ(t[1].kind, kCr);
  EXPECT_EQ(t[2].kind, kLf);
  EXPECT_EQ(t[3].text, "x");
  EXPECT_EQ(t[3].line, 2);
  EXPECT_EQ(t[3].col, 1);
  // x follows the LF at byte 2*block, so it sits at 2*block + 1, and the CR LF counts as one line
  // end.
  EXPECT_EQ(t[3].pos, static_cast<int>(2 * block + 1));
}

// Peek moves a look-ahead cursor without using tokens up, and ResetPeek puts it back on the next
// token Scan will return. Scan hands out tokens that were already peeked, in order.
TEST(Scanner, PeekLooksAheadAndScanHandsPeekedTokensOut) {
  brisbc_test::Scratch scratch;
  scratch.Write("s.brb", "a b c");
  CScanner scanner(scratch.Path("s.brb"));
  EXPECT_EQ(scanner.Scan().text, "a");
  EXPECT_EQ(scanner.Peek().text, "b");
  EXPECT_EQ(scanner.Peek().text, "c");
  scanner.ResetPeek();
  EXPECT_EQ(scanner.Peek().text, "b");
  EXPECT_EQ(scanner.Scan().text, "b");
  EXPECT_EQ(scanner.Peek().text, "c");
  EXPECT_EQ(scanner.Scan().text, "c");
  EXPECT_EQ(scanner.Scan().kind, kEof);
  // Once the file is used up, each further Scan returns the end token again.
  EXPECT_EQ(scanner.Scan().kind, kEof);
}

// Peeked tokens are kept in reused places: each still comes out whole and in order.
TEST(Scanner, PeekedTokensKeepTheirOwnTextAndPlace) {
  brisbc_test::Scratch scratch;
  const std::string longName(40, 'n');
  scratch.Write("s.brb", "x " + longName + "\n  yy = 12\nzzz");
  CScanner scanner(scratch.Path("s.brb"));
  EXPECT_EQ(scanner.Peek().text, "x");
  // The 40-character name comes back whole from the second peek while the first peeked token is
  // still held.
  EXPECT_EQ(scanner.Peek().text, longName);
  EXPECT_EQ(scanner.Scan().text, "x");
  const CToken name = scanner.Scan();
  EXPECT_EQ(name.text, longName);
  // Col counts from 1, so after x and one space the name sits at column 3.
  EXPECT_EQ(name.col, 3);
  EXPECT_EQ(scanner.Scan().kind, kLf);
  EXPECT_EQ(scanner.Peek().text, "yy");
  EXPECT_EQ(scanner.Peek().kind, kEqual);
  EXPECT_EQ(scanner.Peek().text, "12");
  const CToken yy = scanner.Scan();
  EXPECT_EQ(yy.text, "yy");
  EXPECT_EQ(yy.line, 2);
  EXPECT_EQ(yy.col, 3);
  // After the Scan of yy, peeking starts again from the token that follows it, although "=" and
  // "12" were peeked before that Scan.
  EXPECT_EQ(scanner.Peek().kind, kEqual);
  EXPECT_EQ(scanner.Peek().text, "12");
  EXPECT_EQ(scanner.Peek().kind, kLf);
  EXPECT_EQ(scanner.Peek().text, "zzz");
  // Scan then returns the tokens peeked above, in order, and ends with the end token.
  for (const char* text : {"=", "12", "\n", "zzz"}) EXPECT_EQ(scanner.Scan().text, text);
  EXPECT_EQ(scanner.Scan().kind, kEof);
}

// A number text of 65535 characters is kept whole. A string constant whose text with its quotes
// runs to 65537 characters stops the scan with FatalScanStop.
TEST(Scanner, TokenTextLimit) {
  const std::string digits(65535, '7');
  EXPECT_EQ(Kinds(digits).at(0).text.size(), 65535u);
  EXPECT_THROW(Kinds("\"" + std::string(65535, 'a') + "\""), FatalScanStop);
  // Identifiers have no limit.
  EXPECT_EQ(Kinds(std::string(70000, 'a')).at(0).kind, kIdentifier);
}

// Tokens are read ahead on a thread in batches: whatever the parser asks, and
// wherever a batch ends, it gets the tokenizer's own sequence, a stop after
// the tokens before it, and the end token as often as it asks.
TEST(Scanner, TokensReadAheadAreTheTokenizersOwnWhereverBatchesEnd) {
  // Each line scans to nine tokens (x<i>, =, a, (, <i>, ), +, "s" and the line feed), because the
  // comment yields none. 700 lines give 6300 tokens and the end token.
  std::string source;
  for (int i = 0; i < 700; ++i) source += "x" + std::to_string(i) + " = a(" + std::to_string(i) + ") + \"s\" ' c\n";
  const std::string tooLong = "\"" + std::string(65535, 'a') + "\"";
  struct Case {
    const char* what;
    std::string source;
    // When nonzero, one peek is made, or three when the value is 7, before every scan whose index
    // is a multiple of this value.
    std::size_t peekEvery;  // peek this far ahead before every n-th scan; 0: never
  };
  const Case cases[] = {
      {"scans only", source, 0},
      {"a peek before every scan", source, 1},
      {"three peeks every seventh scan", source, 7},
      {"a stop deep in the file", source + tooLong + " y", 5},
      {"a stop first", tooLong, 1},
  };
  brisbc_test::Scratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.Write("s.brb", c.source);
    // Reads the same file straight through the tokenizer, with no read-ahead, to build the
    // reference sequence.
    CTokenizer tokenizer(scratch.Path("s.brb"));
    std::vector<CToken> expected;
    bool stops = false;
    try {
      do {
        expected.emplace_back();
        tokenizer.NextToken(expected.back());
      } while (expected.back().kind != kEof);
    } catch (const FatalScanStop&) {
      // The token being filled when the stop was thrown is incomplete, so it is dropped from the
      // reference.
      expected.pop_back();
      stops = true;
    }
    // Compares every field the scanner fills, positions included.
    auto same = [](const CToken& a, const CToken& b) {
      return a.kind == b.kind && a.text == b.text && a.pos == b.pos && a.line == b.line && a.col == b.col;
    };
    CScanner scanner(scratch.Path("s.brb"));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (c.peekEvery && i % c.peekEvery == 0) {
        // The look-ahead is cut off at the last reference token, and ResetPeek afterwards makes
        // the next Scan still return token i.
        const std::size_t ahead = c.peekEvery == 7 ? 3 : 1;
        for (std::size_t k = 0; k < ahead && i + k < expected.size(); ++k)
          ASSERT_TRUE(same(scanner.Peek(), expected[i + k])) << "peek " << k << " at token " << i;
        scanner.ResetPeek();
      }
      ASSERT_TRUE(same(scanner.Scan(), expected[i])) << "token " << i;
    }
    // After a stop, both Peek and Scan throw again instead of returning tokens.
    if (stops) {
      EXPECT_THROW(scanner.Peek(), FatalScanStop);
      EXPECT_THROW(scanner.Scan(), FatalScanStop);
    } else {
      // Without a stop, repeated Peek and Scan keep returning the end token.
      for (int again = 0; again < 2; ++again) {
        EXPECT_TRUE(same(scanner.Peek(), expected.back()));
        EXPECT_TRUE(same(scanner.Scan(), expected.back()));
      }
    }
  }
  // A parser that stops early leaves the reading thread to end with the scanner.
  scratch.Write("s.brb", source);
  // Each scanner is destroyed after 0, 1, 600 and 1500 scans, the last beyond the end of the file.
  // The test only requires each destruction to return.
  for (int scans : {0, 1, 600, 1500}) {
    CScanner scanner(scratch.Path("s.brb"));
    for (int i = 0; i < scans; ++i) scanner.Scan();
  }
}

// The parser keeps the token it was handed and the one before it where the
// scanner read them: both must stay whole while later batches are read into
// the places of earlier ones.
TEST(Scanner, TokensHandedOutInPlaceHoldWhileTheNextIsTaken) {
  std::string source;
  // 900 lines of nine tokens each give 8100 tokens and the end token.
  for (int i = 0; i < 900; ++i) source += "x" + std::to_string(i) + " = a(" + std::to_string(i) + ") + \"s\" ' c\n";
  brisbc_test::Scratch scratch;
  scratch.Write("s.brb", source);
  const std::vector<CToken> expected = Scan(source, true);
  CScanner scanner(scratch.Path("s.brb"));
  const CToken* last = nullptr;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A peek on every third token mixes look-ahead into the reads.
    if (i % 3 == 0) scanner.Peek();
    // Next returns the token in place, where the scanner holds it, and the test keeps the address
    // of the previous one.
    const CToken& t = scanner.Next();
    ASSERT_EQ(t.text, expected[i].text) << "token " << i;
    ASSERT_EQ(t.pos, expected[i].pos) << "token " << i;
    // The token handed out one call earlier must still be intact after the following Next.
    if (last) {
      ASSERT_EQ(last->text, expected[i - 1].text) << "the one before token " << i;
      ASSERT_EQ(last->pos, expected[i - 1].pos) << "the one before token " << i;
    }
    last = &t;
  }
  // Past the end, Next returns the end token again, and the previous end token stays whole.
  EXPECT_EQ(scanner.Next().kind, kEof);
  EXPECT_EQ(last->kind, kEof);
}

}  // namespace
}  // namespace brisbc
