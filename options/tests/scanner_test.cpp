/*
 * Checks the line scanner. ReadNumber turns one number's text into an integer, a decimal counted
 * in thousandths with its unit, or a bad-number token. ScanLine splits a configuration line into
 * tokens that end in an end token.
 */
#include <gtest/gtest.h>

#include "token.h"

namespace options {
namespace {

TEST(ScannerTest, NumbersTakeTheirBaseFromTheLastCharacter) {
  struct Case {
    const char* text;
    TokenKind kind;
    std::int32_t value;
    const char* unit;
  };
  // A trailing h, b, o or d sets the base, yet 12b holds a non-binary digit and falls back to a
  // decimal with unit b, and 08 is plain decimal. Decimals count thousandths without unit scaling,
  // so 4000KHz gives 4000000, while 5000000KHz would give 5000000000, past int32, and so is bad.
  // 0FFFFFFFFh fits 32 bits and reads as the int32 -1.
  const Case cases[] = {
      {"0FFh", TokenKind::kInteger, 255, ""},
      {"0ffH", TokenKind::kInteger, 255, ""},
      {"08", TokenKind::kInteger, 8, ""},
      {"101b", TokenKind::kInteger, 5, ""},
      {"17o", TokenKind::kInteger, 15, ""},
      {"42d", TokenKind::kInteger, 42, ""},
      {"4", TokenKind::kInteger, 4, ""},
      {"1.5", TokenKind::kDecimal, 1500, ""},
      {"12.5MHz", TokenKind::kDecimal, 12500, "MHz"},
      {"4000KHz", TokenKind::kDecimal, 4000000, "KHz"},
      {"2.7V", TokenKind::kDecimal, 2700, "V"},
      {"1.23456", TokenKind::kDecimal, 1234, ""},  // fraction digits past three are dropped
      {"12b", TokenKind::kDecimal, 12000, "b"},    // no binary digits: a decimal with the unit b
      {"0FFFFFFFFh", TokenKind::kInteger, -1, ""},
      {"100000000h", TokenKind::kBadNumber, 0, ""},  // past 32 bits
      {"5000000KHz", TokenKind::kBadNumber, 0, ""},
  };
  for (const Case& c : cases) {
    const Token t = ReadNumber(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.value, c.value) << c.text;
    if (c.kind == TokenKind::kDecimal) {
      EXPECT_EQ(t.text, c.unit) << c.text;
    }
  }
}

std::string Kinds(const TokenList& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    switch (t.kind) {
      case TokenKind::kIdentifier: out += "id:" + t.text; break;
      case TokenKind::kInteger: out += "int:" + std::to_string(t.value); break;
      // Decimal tokens show their thousandths followed by the unit text, as dec:100002 for
      // 100.002.
      case TokenKind::kDecimal: out += "dec:" + std::to_string(t.value) + t.text; break;
      case TokenKind::kString: out += "str:" + t.text; break;
      case TokenKind::kEnd: out += "EOL"; break;
      case TokenKind::kSymbol: out += t.text; break;
      case TokenKind::kOther: out += "other:" + t.text; break;
      default: out += "?"; break;
    }
    out += ' ';
  }
  return out;
}

TEST(ScannerTest, LinesBecomeTokens) {
  struct Case {
    const char* line;
    const char* tokens;
  };
  // || stays one symbol but && splits into two &. ? and @ may start or sit inside identifiers, and
  // a lone ? is a symbol. A doubled quote ends one string and opens another. A line with an
  // unclosed string yields no tokens at all, not even the end token.
  const Case cases[] = {
      {"2_3", "int:2 id:_3 EOL "},
      {"'A' = 1 || 'B' != 2", "str:A = int:1 || str:B != int:2 EOL "},
      {"<< < >> > ! != | &&", "<< < >> > ! != | & & EOL "},
      {"?x ? @a?b", "id:?x ? id:@a?b EOL "},
      {"[version_opn 100.002]", "[ id:version_opn dec:100002 ] EOL "},
      {"'it''s' \t\v x", "str:it str:s id:x EOL "},
      {"a\x01" "b", "id:a other:\x01 id:b EOL "},
      {"{'X'*2}", "{ str:X * int:2 } EOL "},
      {"'open", ""},
      {"0, 'x', 'not closed", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Kinds(ScanLine(c.line)), c.tokens) << c.line;
}

}  // namespace
}  // namespace options
