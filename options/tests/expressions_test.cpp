/*
 * Checks the two evaluators over a parsed model of five body options and two misc items.
 * EvalDependency evaluates AND/OR chains of comparisons to 1 or 0, and EvalValue evaluates a value
 * expression with at most one operator. Tokens turns a text into the token list both evaluators
 * take. Select and direct writes to selected and computed set up the state that the names in an
 * expression read.
 */
#include <gtest/gtest.h>

#include "expressions.h"
#include "support.h"
#include "token.h"

namespace options {
namespace {

using test::Messages;

// Options A, B, C (codes 0 and 1), X (value expressions 5 and 7), Big
// (code 8000h), and the misc items Mode (second selection chosen) and Freq.
OptionModel ExpressionModel() {
  // There are 23 lines in all; the last one read, the Freq range, is the line number errors
  // report.
  return test::Parse(
      "[body]\n'T', 0, 0, 0\noption_code 0, 0, 0, 0\n"
      "'A', 0, 1, non_io_item, 2, 'a'\n0, 'off'\n1, 'on'\n"
      "'B', 0, 2, non_io_item, 2, 'b'\n0, 'off'\n2, 'on'\n"
      "'C', 0, 4, non_io_item, 2, 'c'\n0, 'off'\n4, 'on'\n"
      "'X', 1, 3, non_io_item, 2, 'x'\n1, {5}, 'five'\n2, {7}, 'seven'\n"
      "'Big', 2, 0FFFFh, non_io_item, 1, 'big'\n8000h, 'top'\n"
      "[misc]\n'Mode', NON_TYPEIN_MODE, 0, 2, 'm'\n'one'\n'two'\n"
      "'Freq', TYPEIN_MODE, 4000KHz, 1, 'f'\n1KHz, 9000KHz\n");
}

// Makes the scanned tokens look like parsed ones, so the evaluators can be called without the
// option parser.
TokenList Tokens(const std::string& text) {
  TokenList tokens = ScanLine(text);
  tokens.pop_back();  // the end of the line
  for (Token& t : tokens) {
    // Any identifier other than AND becomes an or-operator, so OR and XOR both work as OR here.
    if (t.kind == TokenKind::kIdentifier) t.kind = t.text == "AND" ? TokenKind::kAndOp : TokenKind::kOrOp;
    // "||" is also mapped to OR; "&&" stays as scanned.
    if (t.Is("||")) t.kind = TokenKind::kOrOp;
  }
  return tokens;
}

// The index counts selections, not their values; the name must exist, because the result of
// FindBodyOption is used unchecked.
void Select(OptionModel& m, const char* name, int index) { FindBodyOption(m, name)->selected = index; }

TEST(DependencyTest, ComparesSelectedValues) {
  OptionModel m = ExpressionModel();
  // X is bodyOptions[3] and Mode is miscItems[0]; X's first selection computes to 5 and Mode has
  // its second selection chosen.
  Select(m, "A", 1);  // A = 1, B = 0, C = 0
  m.miscItems[0].selected = 1;
  m.bodyOptions[3].selections[0].computed = 5;
  struct Case {
    const char* text;
    int result;
  };
  // AND binds tighter than OR: A = 1 OR (B = 1 AND C = 1) is 1, whereas reading left to right
  // would give (1 OR 0) AND 0, which is 0.
  const Case cases[] = {
      {"'A' = 1", 1},
      {"'a' = 1", 1},  // names compare without case
      {"'A' != 1", 0},
      {"'A' = 10001h", 1},  // only the low 16 bits count for '='
      {"'A' < 2", 1},
      {"'A' > 0", 1},
      {"'B' < 0FFFFFFFFh", 1},
      {"'Big' > 7FFFh", 1},  // unsigned
      {"'A' = 1 OR 'B' = 1 AND 'C' = 1", 1},
      {"'A' = 0 OR 'B' = 0 AND 'C' = 0", 1},
      {"'A' = 0 OR 'B' = 1 AND 'C' = 0", 0},
      {"'A' = 1 AND 'B' = 1 OR 'C' = 0", 1},
      {"'A' = 1 AND 'B' = 0 AND 'C' = 0", 1},
      {"'A' = 1 || 'B' = 1", 1},
      {"'Mode' = 1.0", 1},  // a misc index compares in thousandths
      {"'Mode' = 1", 0},
      {"'Freq' = 4000KHz", 1},
      {"'Freq' > 3999KHz AND 'Freq' < 4001KHz", 1},
  };
  Messages messages;
  for (const Case& c : cases) EXPECT_EQ(EvalDependency(m, Tokens(c.text)), c.result) << c.text;
  EXPECT_TRUE(messages.shown.empty());
}

// A malformed dependency evaluates to 1, which keeps the selection enabled, and it reports the
// model's current line.
TEST(DependencyTest, SyntaxErrorsCountAsTrue) {
  OptionModel m = ExpressionModel();
  m.lineNumber = 42;
  const char* bad[] = {"1 = 'A'", "'A' = 'B'", "'A' = 1 AND", "'A'", "'Nobody' = 1", "'A' = 1 'B' = 0", "'A' + 1", ""};
  for (const char* text : bad) {
    Messages messages;
    EXPECT_EQ(EvalDependency(m, Tokens(text)), 1) << text;
    EXPECT_EQ(messages.shown, std::vector<std::string>{"(Ln : 42)CFG : Dependence error!"}) << text;
  }
}

TEST(ValueExpressionTest, OneOperatorAtMost) {
  OptionModel m = ExpressionModel();
  m.bodyOptions[3].selections[0].computed = 5;
  m.miscItems[0].selected = 1;
  EXPECT_EQ(m.lineNumber, 23);  // errors name the last line read
  struct Case {
    const char* text;
    std::int32_t value;
    bool error;
  };
  // 1.5 is read as 1500 thousandths, so 1.5 + 1 gives 1501. Every error case returns 1 together
  // with one message.
  const Case cases[] = {
      {"'X' * 2", 10, false},
      {"10 / 3", 3, false},
      {"7", 7, false},
      {"2 - 3", -1, false},
      {"0FFFFFFFFh / 2", 0x7FFFFFFF, false},  // an unsigned quotient
      {"80000000h * 2", 0, false},             // wraps
      {"'Mode' + 1", 2, false},                // a misc item's index
      {"'Freq' / 1000", 4000, false},          // a typed-in value
      {"1.5 + 1", 1501, false},
      {"1 + 2 * 3", 1, true},
      {"5 / 0", 1, true},
      {"'Nobody' + 1", 1, true},
      {"+ 1", 1, true},
      {"1 +", 1, true},
      {"", 1, true},
  };
  for (const Case& c : cases) {
    Messages messages;
    EXPECT_EQ(EvalValue(m, Tokens(c.text)), c.value) << c.text;
    EXPECT_EQ(messages.shown.size(), c.error ? 1u : 0u) << c.text;
    if (c.error && !messages.shown.empty()) {
      EXPECT_EQ(messages.shown[0], LineMessage(m.lineNumber, "CFG : Expression error!"));
    }
  }
}

// The selected index counts only the enabled selections.
TEST(ValueExpressionTest, DisabledSelectionsDoNotCountForTheSelectedIndex) {
  OptionModel m = ExpressionModel();
  BodyOption& x = *FindBodyOption(m, "X");
  x.selections[0].computed = 5;
  x.selections[1].computed = 7;
  x.selected = 0;
  x.selections[0].enabled = false;  // index 0 is now the second selection
  // With index 0 resolving to the second selection, X reads as its computed 7, and 7 + 0 gives 7.
  EXPECT_EQ(EvalValue(m, Tokens("'X' + 0")), 7);
  // The comparison uses the selection's value, 2, not its computed 7.
  EXPECT_EQ(EvalDependency(m, Tokens("'X' = 2")), 1);
}

}  // namespace
}  // namespace options
