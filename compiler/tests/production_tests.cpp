// Single productions driven on a small source: debug formatters, display
// words and the expected-token check. Errors go to standard error, as they
// do without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_probe.h"
#include "types.h"

namespace brisbc {

namespace {

// Error builds one error line as the parser writes it to standard error: the fixed prefix, the
// message and a newline. Two reported errors are two calls joined, as in the "csrx 5" case.
std::string Error(const std::string& text) { return "Error /P.BRB 1 : " + text + "\n"; }

// One formatter case holds the source, the two flags passed to Formatter, and the text, type and
// standard-error output expected after the call.
struct FormatterCase {
  const char* source;
  // These go to Formatter's third and fourth arguments in this order. In the table a "?" is
  // accepted only when question is set, and sized forms such as %REP5 are refused only when
  // validate is set.
  bool question, validate;
  const char* text;
  // The -7 of the last case is the value the loop stores before the call, so that case checks that
  // an invalid formatter leaves type untouched.
  int type;
  std::string error;
};

TEST(Productions, DebugFormatters) {
  const FormatterCase cases[] = {
      {"%rep5", false, true, "%REP5", kUndefined, Error("'%REP5' syntax error")},
      {"%str10", false, true, "%STR10", kUndefined, Error("'%STR10' syntax error")},
      {"%dec5l", false, true, "%DEC5L", kUndefined, Error("'%DEC5L' syntax error")},
      {"%strr", false, true, "%STRR", kUndefined, Error("'%STRR' syntax error")},
      {"%float5.2", false, true, "%FLOAT5.2", kUndefined, Error("'%FLOAT5.2' syntax error")},
      {"%real5.2", false, true, "%REAL5.2", kUndefined, Error("'%REAL5.2' syntax error")},
      {"%hex4r", false, true, "%HEX4R", kUndefined, Error("'%HEX4R' syntax error")},
      {"%reall", false, true, "%REALL", kTypeFloatConstant, ""},
      {"%strl", false, true, "%STRL", kUndefined, Error("'%STRL' syntax error")},
      {"%rep5", false, false, "%REP5", kTypeInteger, ""},
      {"%str10", false, false, "%STR10", kTypeString, ""},
      {"%dec5l", false, false, "%DEC5L", kTypeInteger, ""},
      {"%float5.2", false, false, "%FLOAT5.2", kTypeFloatConstant, ""},
      {"%ihex4", false, true, "%IHEX4", kTypeInteger, ""},
      {"%float", false, true, "%FLOAT", kTypeFloatConstant, ""},
      {"%ary", false, true, "%ARY", kTypeArray, ""},
      {"%Chr", false, true, "%CHR", kTypeInteger, ""},
      {"%skip", false, true, "%SKIP", kTypeInteger, ""},
      {"?", true, true, "?", kUndefined, ""},
      {"?", false, false, "", kUndefined, Error("syntax error; found '?'")},
      {"%dec ?", true, false, "%DEC ?", kTypeInteger, ""},
      {"%dec ?", false, false, "%DEC", kTypeInteger, Error("syntax error; found '?'")},
      {"x", true, true, "", -7, Error("invalid debug formatter")},
  };
  // Each case gets a fresh probe over its source only, so no state carries from one case to the
  // next.
  for (const FormatterCase& c : cases) {
    ParserProbe probe(c.source);
    std::string text;
    // No formatter yields -7, so an expected -7 shows that Formatter did not write type at all.
    int type = -7;
    // Capturing just around the one call ties the captured text to this production alone; an empty
    // capture means no error was reported.
    testing::internal::CaptureStderr();
    // text and type are outputs. For example, "%dec ?" with question set yields "%DEC ?" and
    // kTypeInteger, while the same source without question stops at "%DEC" and reports the "?".
    probe.Formatter(text, type, c.question, c.validate);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.source;
    EXPECT_EQ(text, c.text) << c.source;
    EXPECT_EQ(type, c.type) << c.source;
  }
}

// A display-word case holds the two outputs of DisplayWord (item and types), the statements it
// emitted into the probe, and the standard-error text.
struct DisplayCase {
  const char* source;
  const char* item;
  // This is a comma list of the types of the arguments sent to the debug output. "csrxy(x, y)"
  // gives "word,long", while a constant adds nothing, so "csrxy(x,3)" gives only "word".
  const char* types;
  std::vector<std::string> lines;
  std::string error;
};

TEST(Productions, DisplayWords) {
  const DisplayCase cases[] = {
      {"HOME", "HOME", "", {}, ""},
      {"clreol", "clreol", "", {}, ""},
      {"csrxy(x,3)", "csrxy(x,3)", "word", {"_DEBUG_OUT(&x,sizeof(x));"}, ""},
      {"csrxy(x, y)", "csrxy(x,y)", "word,long",
       {"_DEBUG_OUT(&x,sizeof(x));", "_DEBUG_OUT(&y,sizeof(y));"}, ""},
      // A sum has the type of its widest operand: a Word here.
      {"csrx(x+1)", "csrx(_s)", "word",
       {"{", "unsigned int _s;", "_s=x+1;", "_DEBUG_OUT(&_s,sizeof(_s));", "}"}, ""},
      {"csrx(y+1)", "csrx(_s)", "long",
       {"{", "long _s;", "_s=y+1;", "_DEBUG_OUT(&_s,sizeof(_s));", "}"}, ""},
      {"bell(2 * 3)", "bell(6)", "", {}, ""},
      // A persistent variable first takes a temporary; later it is refused.
      {"csrxy(p, p)", "csrxy(_s,)", "byte",
       {"{", "unsigned char _s;", "_s=_PEEKBYTE(4);", "_DEBUG_OUT(&_s,sizeof(_s));", "}"},
       Error("persistent type variable not supported")},
      {"csrx(s)", "csrx()", "", {}, Error("'csrx' type mismatched")},
      {"csrxy(3, s)", "csrxy(3,)", "", {}, Error("'csrxy3,' type mismatched")},
      // The argument is still read, and the missing ")" is reported after it.
      {"csrx 5", "csrx(5)", "", {},
       Error("\"(\" expected but '5' found") + Error("\")\" expected but '' found")},
      {"x", "", "", {}, Error("invalid control code")},
  };
  // A fresh probe per case keeps the lines emitted by one case out of the next case's Lines().
  for (const DisplayCase& c : cases) {
    ParserProbe probe(c.source);
    // These four names are the only variables the cases refer to. x as a Word and y as a Long
    // select unsigned int or long for the temporary _s.
    probe.Declare("x", kTypeWord);
    probe.Declare("y", kTypeLong);
    probe.Declare("s", kTypeString);
    // The address 4 given to p reappears as _PEEKBYTE(4) when "csrxy(p, p)" reads p into its
    // temporary.
    probe.Declare("p", kTypePersistentByte)->eepromAddress = 4;
    std::string item, types;
    testing::internal::CaptureStderr();
    // item is the rewritten call: a constant sum is folded ("bell(2 * 3)" gives "bell(6)"), and an
    // expression argument is replaced by _s.
    probe.DisplayWord(item, types);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.source;
    EXPECT_EQ(item, c.item) << c.source;
    EXPECT_EQ(types, c.types) << c.source;
    EXPECT_EQ(probe.Lines(), c.lines) << c.source;
  }
}

// Display words other than clreol pass where an identifier is expected, whatever their letter
// case; clreol is refused and keeps its own token kind.
TEST(Productions, DisplayWordsStandForIdentifiersButClreolDoesNot) {
  for (const char* word : {"home", "HoMe", "CR", "bell", "csrxy"}) {
    ParserProbe probe(std::string(word) + " x");
    testing::internal::CaptureStderr();
    probe.ExpectIdentifier();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << word;
    // Each accepted word must leave no error and an identifier as the lookahead kind.
    EXPECT_EQ(probe.LookaheadKind(), kIdentifier) << word;
  }
  ParserProbe probe("clreol x");
  testing::internal::CaptureStderr();
  probe.ExpectIdentifier();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Error("Identifier expected but 'clreol' found"));
  // For clreol the error names the word and the lookahead kind is kClreol rather than kIdentifier.
  EXPECT_EQ(probe.LookaheadKind(), kClreol);
}

TEST(Productions, OperatorWords) {
  // kLogic is 0 and each later name is one more. Operator receives these as plain ints, so this
  // order fixes which production each number selects.
  enum { kLogic, kEquality, kRelational, kShift, kAdd, kMul, kMul2, kAssign };
  struct Case {
    int production;
    const char* source;
    const char* text;
    std::string error;
  };
  // On failure each production returns "?" (the logic production "? ?") along with its own error.
  // The logic production gives two texts separated by a space, such as "& &&".
  const Case cases[] = {
      {kLogic, "and", "& &&", ""},
      {kLogic, "OR", "| ||", ""},
      {kLogic, "xor", "^ ^", ""},
      {kLogic, "+", "? ?", Error("invalid Bit/Logical operator")},
      {kEquality, "=", "==", ""},
      {kEquality, "<>", "!=", ""},
      {kEquality, "<", "?", Error("invalid Equal operator")},
      {kRelational, ">=", ">=", ""},
      {kRelational, "<", "<", ""},
      {kRelational, "=", "?", Error("invalid Relative operator")},
      {kShift, "<<", "<<", ""},
      {kShift, ">", "?", Error("invalid Shift operator")},
      {kAdd, "-", "-", ""},
      {kAdd, "*", "?", Error("invalid Add/Sub operator")},
      // The two divisions swap their texts.
      {kMul, "\\", "/", ""},
      {kMul, "/", "\\", ""},
      {kMul, "Mod", "%", ""},
      {kMul, "*", "*", ""},
      {kMul, "+", "?", Error("invalid Mul/Div operator")},
      {kMul2, "+", "?", Error("invalid Mul/Div operator")},
      {kAssign, "=", "=", ""},
      {kAssign, "+=", "+=", ""},
      {kAssign, "*=", "*=", ""},
      {kAssign, "/=", "\\=", ""},
      {kAssign, "\\=", "/=", ""},
      {kAssign, "==", "=", ""},
      {kAssign, "<", "?", Error("invalid Assign operator")},
  };
  // The probe's source is only the operator, so each production sees that single token.
  for (const Case& c : cases) {
    ParserProbe probe(c.source);
    testing::internal::CaptureStderr();
    EXPECT_EQ(probe.Operator(c.production), c.text) << c.source;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.source;
  }
}

// User function calls are parsed as expressions against signatures declared later in the same
// source.
TEST(Productions, UserFunctionCalls) {
  struct Case {
    const char* call;
    const char* text;
    int type;
    std::string error;
  };
  const Case cases[] = {
      {"Twice(n, 3)", "twice(&n,3)", kTypeWord, ""},
      {"twice(n, 3) + 1", "twice(&n,3)+1", kTypeWord, ""},
      // A by-reference position takes a variable; the address is written anyway.
      {"Twice(5, n)", "twice(&5,n)", kTypeWord,
       Error("'5' Parameters called by reference cannot be a constant or an expression")},
      {"Twice(n + 1, 2)", "twice(&n+1,2)", kTypeWord,
       Error("'n+1' Parameters called by reference cannot be a constant or an expression")},
      {"Show", "show()", kUndefined, ""},
      {"Show()", "show()", kUndefined, ""},
      // The address of a variable of another width would be read and written as the parameter's type.
      {"Pair(s, n)", "pair(s,&n)", kTypeArray,
       Error("'n' is an Integer and parameter 2 of pair a Long by reference: pass a Long variable")},
      {"Twice(n", "twice(&n)", kTypeWord, Error("syntax error; '(' and ')' expected")},
      {"Twice(byval)", "twice()", kTypeWord, Error("invalid parameter list")},
  };
  for (const Case& c : cases) {
    // The call comes first and the signatures follow on their own lines. In the output, names are
    // lower-cased and each by-reference argument is written with a leading &.
    ParserProbe probe(std::string(c.call) +
                      "\nfunction Twice(byref a as word, b as word) as word\nsub Show\n"
                      "function Pair(byref t as string * 4, byref v as long) as byte()\n");
    // The pre-scan runs before Expression so that Twice, Show and Pair resolve to their declared
    // parameter lists.
    probe.PreScanSource();
    probe.Declare("n", kTypeInteger);
    probe.Declare("s", kTypeString);
    // kind is an output the test never checks; only the returned text and the type are compared.
    int type, kind;
    testing::internal::CaptureStderr();
    // The text is returned even when an error is reported. "Twice(5, n)" still gives
    // "twice(&5,n)", and a sub such as Show gives kUndefined.
    EXPECT_EQ(probe.Expression(type, kind), c.text) << c.call;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.call;
    EXPECT_EQ(type, c.type) << c.call;
  }
}

}  // namespace
}  // namespace brisbc
