// Statements compiled one block body at a time: the C lines they write and
// the errors they report.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "compiler_process.h"
#include "parser_probe.h"
#include "types.h"

namespace brisbc {

namespace {

// Builds one expected stderr line, so Error(3, "Missing 'next'") gives "Error /P.BRB 3 : Missing
// 'next'\n"; cases with several errors join these in the order they are reported.
std::string Error(int line, const std::string& text) {
  return "Error /P.BRB " + std::to_string(line) + " : " + text + "\n";
}

// One statement test: the source, the C lines probe.Lines() must return in order (indentation
// included, four spaces a level), and the whole stderr text; empty errors also sends the lines to
// the host C compiler.
struct StatementCase {
  const char* source;
  std::vector<std::string> lines;
  std::string errors;
};

// Compiles every case as a body with a few integer variables and a string;
// what compiled without errors must be C that a host C compiler accepts.
void RunCases(const std::vector<StatementCase>& cases, int blockKind = 0) {
  // One C function per error-free case; index counts only those, so the functions are case0,
  // case1, … without gaps.
  std::string accepted;
  int index = 0;
  for (const StatementCase& c : cases) {
    // A fresh probe per case, so no declaration, open block or label of one case reaches the next.
    ParserProbe probe(c.source);
    // These names match the C declarations at the end: n, i, j and b are int there, k unsigned
    // short, c unsigned char, d unsigned long, l long.
    for (const char* name : {"n", "i", "j", "b"}) probe.Declare(name, kTypeInteger);
    probe.Declare("k", kTypeWord);
    probe.Declare("c", kTypeByte);
    probe.Declare("d", kTypeDword);
    probe.Declare("l", kTypeLong);
    // Six elements, as the C side declares s[6].
    probe.Declare("s", kTypeString)->dimensions = {6};
    probe.Declare("p", kTypePersistentByte)->eepromAddress = 4;
    // kTypeInteger + 100 is the type the For test below reports as a parameter passed by
    // reference; the C side declares r as int*.
    probe.Declare("r", kTypeInteger + 100);
    probe.Declare("x", kTypeFloatConstant);
    // A nonzero blockKind parses the statements as if already inside a construct of that kind;
    // ExitAndContinue passes 1.
    if (blockKind) probe.PushBlockKind(blockKind);
    const std::size_t open = probe.OpenConstructs();
    // Only the parse's stderr is captured, so the errors compare exactly, their order and line
    // numbers included.
    testing::internal::CaptureStderr();
    probe.Statements();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.source;
    EXPECT_EQ(probe.Lines(), c.lines) << c.source;
    EXPECT_EQ(probe.OpenConstructs(), open) << c.source;
    // Lines of a case with errors are not compiled as C: they may hold what C refuses, such as a
    // case "ON" label.
    if (!c.errors.empty()) continue;
    accepted += "void case" + std::to_string(index++) + "(void) {\n";
    for (const std::string& line : c.lines) accepted += line + "\n";
    accepted += "}\n";
  }
  // All accepted cases go to one host C compile, whose error text must be empty; the declarations
  // give every variable used in those cases its C type.
  EXPECT_EQ(brisbc_test::CSyntaxErrors("int n, i, j, b, *r; unsigned short k; unsigned char c, s[6]; float x; unsigned long d; long l;",
                                       accepted),
            "");
}

}  // namespace

// Each BASIC statement becomes one C statement prefixed by _EIDI();, and a single-line IF with
// several statements still opens one C block.
TEST(Statements, IfForms) {
  // In the label case a lone ";" follows the label so the closing brace does not come straight
  // after it.
  RunCases({
      {"if n > 1 then b = 2\n", {"_EIDI(); if(n>1){", "    _EIDI(); b=2;", "}"}, ""},
      {"if n then b = 1 : k = 2\n", {"_EIDI(); if(n){", "    _EIDI(); b=1;", "    _EIDI(); k=2;", "}"}, ""},
      {"if n then b = 1 else b = 2\n",
       {"_EIDI(); if(n){", "    _EIDI(); b=1;", "} else {", "    _EIDI(); b=2;", "}"}, ""},
      {"if n then\nb = 1\nelseif k then\nb = 2\nelse\nb = 3\nend if\n",
       {"_EIDI(); if(n){", "    _EIDI(); b=1;", "} else if(k) {", "    _EIDI(); b=2;", "} else {",
        "    _EIDI(); b=3;", "}"},
       ""},
      {"if n then b = 1 : end if\n", {"_EIDI(); if(n){", "    _EIDI(); b=1;", "}"},
       Error(1, "Block IF statement error!")},
      {"if n then\nb = 1\n", {"_EIDI(); if(n){", "    _EIDI(); b=1;", "}"},
       Error(3, "Block IF without END IF!")},
      // A label may not end a C block.
      {"if n then\nl1:\nend if\n", {"_EIDI(); if(n){", "l1:", ";", "}"}, ""},
  });
}

// A condition after loop gives a C do-while, negated for until as while(!(n)); one after do gives
// a while loop with _EIDI(); before it.
TEST(Statements, DoForms) {
  RunCases({
      {"do\nb = 1\nloop\n", {"do {", "    _EIDI(); b=1;", "_EIDI(); } while(1);"}, ""},
      {"do\nb = 1\nloop while n < 3\n", {"do {", "    _EIDI(); b=1;", "_EIDI(); } while(n<3);"}, ""},
      {"do\nb = 1\nloop until n\n", {"do {", "    _EIDI(); b=1;", "_EIDI(); } while(!(n));"}, ""},
      {"do while n\nb = 1\nloop\n", {"_EIDI(); while(n) {", "    _EIDI(); b=1;", "_EIDI(); }"}, ""},
      {"do until k = 0\nb = 1\nloop\n", {"_EIDI(); while(!(k==0)) {", "    _EIDI(); b=1;", "_EIDI(); }"}, ""},
      {"do : loop\n", {"do {", "_EIDI(); } while(1);"}, ""},
      // "loop" must begin its own line.
      {"do : b = 1 : loop\n", {"do {", "    _EIDI(); b=1;", "_EIDI(); } while(1);"}, Error(1, "syntax error")},
      {"do while s\nloop\n", {"_EIDI(); while(s) {", "_EIDI(); }"}, Error(1, "type mismatched")},
      {"do b\n", {}, Error(1, "invalid statement") + Error(2, "invalid statement")},
      {"do\nl1:\nloop until n\n", {"do {", "l1:", ";", "_EIDI(); } while(!(n));", ";"}, ""},
  });
}

// Each Case becomes its labels and a braced block ending in break, and the switch is preceded by
// an empty line.
TEST(Statements, SelectCase) {
  // Case values C would convert onto another value lose their label: -1 for a DWord switch,
  // 3000000000 for Long, 40000 for Integer, while 4294967295 and -32768 stay in range.
  RunCases({
      {"select case n\ncase 1, 2\nb = 3\ncase else\nb = 4\nend select\n",
       {"", "_EIDI(); switch(n) {", "    case 1: ", "    case 2: ", "    { ", "        _EIDI(); b=3;",
        "        break; ", "    }", "    default: ", "    { ", "        _EIDI(); b=4;", "        break; ", "    }",
        "}"},
       ""},
      // A case after "case else" is reported and still compiled.
      {"select n\ncase else\ncase 1\nend select\n",
       {"", "_EIDI(); switch(n) {", "    default: ", "    { ", "        break; ", "    }", "    case 1: ",
        "    { ", "        break; ", "    }", "}"},
       Error(3, "illegal statement")},
      {"select n\ncase ,\nend select\n",
       {"", "_EIDI(); switch(n) {", "    { ", "        break; ", "    }", "}"},
       Error(2, "invalid statement")},
      // C switches on whole numbers: a text or a float is refused where it stands.
      {"select case s\ncase \"ON\"\nend select\n",
       {"", "_EIDI(); switch(s) {", "    case \"ON\": ", "    { ", "        break; ", "    }", "}"},
       Error(1, "Select Case takes whole numbers only") + Error(2, "Select Case takes whole numbers only")},
      {"select case x\ncase 1\nend select\n",
       {"", "_EIDI(); switch(x) {", "    case 1: ", "    { ", "        break; ", "    }", "}"},
       Error(1, "Select Case takes whole numbers only")},
      {"select case n\ncase 1, 2.5\nend select\n",
       {"", "_EIDI(); switch(n) {", "    case 1: ", "    case 2.5: ", "    { ", "        break; ", "    }", "}"},
       Error(2, "Select Case takes whole numbers only")},
      {"select case n > 1\ncase true\nend select\n",
       {"", "_EIDI(); switch(n>1) {", "    case 1: ", "    { ", "        break; ", "    }", "}"},
       ""},
      // C would convert a Case value past the switch's type onto another
      // value: such a Case never matches, and has no label.
      {"select case d\ncase -1, 4294967295\nend select\nselect case l\ncase 3000000000\nend select\n",
       {"", "_EIDI(); switch(d) {", "    case 4294967295: ", "    { ", "        break; ", "    }", "}", "",
        "_EIDI(); switch(l) {", "    { ", "        break; ", "    }", "}"},
       ""},
      {"select case n\ncase 40000\nb = 1\ncase -32768, 7\nend select\n",
       {"", "_EIDI(); switch(n) {", "    { ", "        _EIDI(); b=1;", "        break; ", "    }", "    case -32768: ",
        "    case 7: ", "    { ", "        break; ", "    }", "}"},
       ""},
      {"select case l + d\ncase -1\nend select\n",
       {"", "_EIDI(); switch(_MX(0,(long)(l),d)) {", "    { ", "        break; ", "    }", "}"},
       Error(1, "a sum, difference or product of a signed value and a DWord may lie below 0 or past 2147483647 and "
                "cannot be selected on here: give it to a Long or a DWord variable first")},
  });
}

// A counter test checks both bounds, as i>=1 && i<=10; with a Step the test picks its direction by
// the Step's sign, and a Float counter uses _FORLOOP and _ADD.
TEST(Statements, ForHeadersAndNext) {
  // "next j, i" closes two loops in one line, innermost first; a name that does not match the open
  // loop or has no loop left is reported.
  RunCases({
      {"for i = 1 to 10\nb = i\nnext\n",
       {"_EIDI(); for(i=1;(i>=1 && i<=10);i++) {", "    _EIDI(); b=i;", "}"}, ""},
      {"for i = 10 to 0 step -2\nnext i\n",
       {"_EIDI(); for(i=10;(-2>=0 && i>=10 && i<=0) ||(-2<=0 && i<=10 && i>=0);i+=-2) {", "    _EIDI();", "}"},
       ""},
      {"for x = 1 to 3\nnext\n",
       {"_EIDI(); for(x=1.0;_FORLOOP(x,3.0,1.0);x=_ADD(x,1.0)) {", "    _EIDI();", "}"}, ""},
      {"for i = 1 to 2\nfor j = 1 to 3\nb = j\nnext j, i\n",
       {"_EIDI(); for(i=1;(i>=1 && i<=2);i++) {", "    _EIDI(); for(j=1;(j>=1 && j<=3);j++) {",
        "        _EIDI(); b=j;", "    }", "}"},
       ""},
      {"for j = 1 to 3\nb = j\nnext i\n", {"_EIDI(); for(j=1;(j>=1 && j<=3);j++) {", "    _EIDI(); b=j;", "}"},
       Error(3, "j expected but i found")},
      {"for i = 1 to 2\nnext i, j\n", {"_EIDI(); for(i=1;(i>=1 && i<=2);i++) {", "    _EIDI();", "}"},
       Error(2, "Extraneous next identifier")},
      {"for i = 1 to 2\nb = 1\n", {"_EIDI(); for(i=1;(i>=1 && i<=2);i++) {", "    _EIDI(); b=1;"},
       Error(3, "Missing 'next'")},
      {"for i = 1 to s\nnext\n", {"_EIDI(); for(i=1;(i>=1 && i<=s);i++) {", "    _EIDI();", "}"}, ""},
      {"for i = s to 2\nnext\n", {"_EIDI(); for(i=s;(i>=s && i<=2);i++) {", "    _EIDI();", "}"},
       Error(1, "type mismatched")},
      {"for k = 1 to 70000\nnext\n", {"_EIDI(); for(k=1;(k>=1 && k<=70000);k++) {", "    _EIDI();", "}"},
       Error(1, "k is out of range (70000)")},
  });
}

// A loop whose end test would hold again after its variable wraps (it runs
// from the smallest value of its type to the largest, or to an end not known
// before it runs) ends by a flag the step sets after the last value.
TEST(Statements, ForLoopsToTheEdgeOfTheirTypeEnd) {
  // For 0 to 255 step 5 on a Byte: at c=255 the flag test is (long)255+5>255, true, so the flag is
  // set before c+=5 wraps c to 4, and !_forEnd1 then ends the loop.
  RunCases({
      {"for c = 0 to 255\nnext\n",
       {"{ unsigned char _forEnd1=0; _EIDI(); for(c=0;!_forEnd1 && (c>=0 && c<=255);_forEnd1=c==255,c++) {",
        "    _EIDI();", "}}"},
       ""},
      {"for c = 0 to b\nnext\n",
       {"{ unsigned char _forEnd1=0; _EIDI(); for(c=0;!_forEnd1 && (c>=0 && c<=b);_forEnd1=c==b,c++) {",
        "    _EIDI();", "}}"},
       ""},
      {"for c = 0 to 255 step 5\nfor i = 32767 to -32768 step -1\nnext i, c\n",
       {"{ unsigned char _forEnd1=0; _EIDI(); for(c=0;!_forEnd1 && ((5>=0 && c>=0 && c<=255) ||(5<=0 && c<=0 && "
        "c>=255));_forEnd1=5>=0 ? (long)(c)+(5)>(long)(255) : (long)(c)+(5)<(long)(255),c+=5) {",
        "    { unsigned char _forEnd2=0; _EIDI(); for(i=32767;!_forEnd2 && ((-1>=0 && i>=32767 && i<=-32768) ||(-1<=0 "
        "&& i<=32767 && i>=-32768));_forEnd2=-1>=0 ? (long)(i)+(-1)>(long)(-32768) : "
        "(long)(i)+(-1)<(long)(-32768),i+=-1) {",
        "        _EIDI();", "    }}", "}}"},
       ""},
      {"for c = 1 to 255\nnext\n", {"_EIDI(); for(c=1;(c>=1 && c<=255);c++) {", "    _EIDI();", "}"}, ""},
      {"for c = 0 to 254\nnext\n", {"_EIDI(); for(c=0;(c>=0 && c<=254);c++) {", "    _EIDI();", "}"}, ""},
      {"for c = 0 to 250 step 5\nnext\n",
       {"_EIDI(); for(c=0;(5>=0 && c>=0 && c<=250) ||(5<=0 && c<=0 && c>=250);c+=5) {", "    _EIDI();", "}"}, ""},
  });
}

// A Step out of its counter's range names the Step and the counter's type;
// a bound out of range stays the counter's.
TEST(Statements, AStepOutOfRangeNamesTheStepAndTheCountersType) {
  // Steps past the counter's range get the long message with the type's range; a bound past it, as
  // 300 on a Byte, keeps the short one.
  const std::pair<const char*, std::string> cases[] = {
      {"for c = 250 to 0 step -250\nnext\n",
       "c is out of range (-250): the Step is added to c, a Byte, which holds 0 to 255"},
      {"for i = 0 to 10 step 40000\nnext\n",
       "i is out of range (40000): the Step is added to i, an Integer, which holds -32768 to 32767"},
      {"for d = 0 to 10 step -1\nnext\n",
       "d is out of range (-1): the Step is added to d, a DWord, which holds 0 to 4294967295"},
      {"for c = 0 to 300 step 1\nnext\n", "c is out of range (300)"},
  };
  // Each case in its own probe; only the first error is checked, not the C lines.
  for (const auto& [source, message] : cases) {
    ParserProbe probe(source);
    probe.Declare("c", kTypeByte);
    probe.Declare("i", kTypeInteger);
    probe.Declare("d", kTypeDword);
    testing::internal::CaptureStderr();
    probe.Statements();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Error(1, message)) << source;
  }
}

TEST(Statements, ForRefusesLoopVariablesItCannotStep) {
  // The ending shared by the four plain refusals; the persistent and by-reference counters get
  // messages of their own.
  const std::string whole = ": a For counter must be a whole-number variable (Byte, Short, Integer, Word, Long or DWord)";
  const std::pair<const char*, std::string> cases[] = {
      {"for s = 1 to 2\nnext\n", "'s' is a String" + whole},
      {"for f = 0 to 3\nnext\n", "'f' is a Boolean" + whole},
      {"for b = 0 to 1\nnext\n", "'b' is a Bit" + whole},
      {"for x = 1 to 2\nnext\n", "'x' is a Float" + whole},
      {"for p = 1 to 2\nnext\n",
       "'p' is persistent: a For counter must be a whole-number variable of the program; count in one of its type and "
       "store the count"},
      {"for r = 1 to 2\nnext\n",
       "'r' is a parameter passed by reference: a For counter must be a whole-number variable of the procedure; "
       "count in one and set the parameter from it"},
  };
  // All six names are declared in every probe, so each source meets only the refusal of its own
  // counter.
  for (const auto& [source, message] : cases) {
    ParserProbe probe(source);
    probe.Declare("s", kTypeString)->dimensions = {6};
    probe.Declare("f", kTypeBoolean);
    probe.Declare("b", kTypeBit);
    probe.Declare("x", kTypeFloat);
    probe.Declare("p", kTypePersistentByte);
    probe.Declare("r", kTypeInteger + 100);
    testing::internal::CaptureStderr();
    probe.Statements();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), Error(1, message)) << source;
  }
}

// Run with blockKind 1, so exit and continue are parsed as if inside a construct of that kind.
TEST(Statements, ExitAndContinue) {
  // exit do inside a Case is reported but still emits a break, and the Case's own break follows
  // it.
  RunCases({
      {"do\nexit do\nloop\n", {"do {", "    break;", "_EIDI(); } while(1);"}, ""},
      {"do\nselect n\ncase 1\nexit do\nend select\nloop\n",
       {"do {", "    ", "    _EIDI(); switch(n) {", "        case 1: ", "        { ", "            break;",
        "            break; ", "        }", "    }", "_EIDI(); } while(1);"},
       Error(4, "EXIT in SELECT CASE not supported yet")},
      {"select n\ncase 1\ndo\nexit do\nloop\nend select\n",
       {"", "_EIDI(); switch(n) {", "    case 1: ", "    { ", "        do {", "            break;",
        "        _EIDI(); } while(1);", "        break; ", "    }", "}"},
       ""},
      {"for i = 1 to 2\ndo\nexit for\nloop\nnext\n",
       {"_EIDI(); for(i=1;(i>=1 && i<=2);i++) {", "    do {", "    _EIDI(); } while(1);", "}"},
       Error(3, "illegal EXIT FOR")},
      {"exit\n", {}, ""},
      {"exit sub\n", {}, Error(1, "invalid statement")},
      {"for i = 1 to 2\ncontinue\nnext\n",
       {"_EIDI(); for(i=1;(i>=1 && i<=2);i++) {", "    _EIDI(); continue;", "}"}, ""},
      {"continue\n", {}, Error(1, "illegal continue statement")},
  }, 1);
}

// Labels compare without regard to case: skip and Skip are one name even in separate do blocks,
// since C sees one function.
TEST(Statements, LabelsGotoReturnAndRefusedStarts) {
  // The first error-free case gives goto again; return without a value emits return with no value.
  RunCases({
      {"again:\ngoto again\n", {"again:", "_EIDI(); goto again;"}, ""},
      {"call again:\n", {"again:"}, Error(1, "'call' sytax error!")},
      {"again:\nagain:\n", {"again:", "again:"}, Error(2, "name declared twice")},
      // Blocks of their own do not make a label name twice one place of C.
      {"do\nskip:\nloop\ndo\nSkip:\nloop\n",
       {"do {", "skip:", ";", "_EIDI(); } while(1);", "do {", "skip:", ";", "_EIDI(); } while(1);"},
       Error(5, "label 'Skip' declared twice")},
      {"if n then\nskip:\nend if\nskip:\n",
       {"_EIDI(); if(n){", "skip:", ";", "}", "skip:"}, Error(4, "label 'skip' declared twice")},
      {"return\n", {"_EIDI(); return ;"}, ""},
      {"return n + 1\n", {"_EIDI(); return n+1;"}, Error(1, "extraneous return value")},
      {"home\n", {}, Error(1, "home must be used with DEBUG command")},
      {"b\n", {}, Error(2, "invalid statement")},
      {"b ]\n", {}, Error(1, "invalid statement")},
  });
  // With an Integer return type set, return 5 is accepted: Statement parses one statement and
  // returns true, unlike the refused return n + 1 above, where none is set.
  ParserProbe probe("return 5\nwhile\n");
  probe.SetReturnType(kTypeInteger);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(probe.Statement());
  EXPECT_FALSE(probe.Statement());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), Error(2, "invalid statement"));
  EXPECT_EQ(probe.Lines(), std::vector<std::string>{"_EIDI(); return 5;"});
}

}  // namespace brisbc
