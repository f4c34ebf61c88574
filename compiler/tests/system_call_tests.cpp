// System calls against a catalog stand-in that answers with chosen results:
// how the compiler maps each answer, and the one-call-per-item lcdin/lcdout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_process.h"

namespace brisbc_test {
namespace {

// name|argument definition|result|catalog type id|C text
const std::string kSystem =
    "BRISBC_STANDIN_SYSTEM="
    "two||1|9|_A();_B();\n"
    "word2||1|-1|_W();\n"
    "gone||2012|-1|\n"
    "bad||2005|-1|\n"
    "odd||2050|-1|\n"
    "cplx|INT|1|-1|_C();\n"
    "lcdout|INT,INT,[INT # STRING]|1|-1|_LCD();\n"
    "strict|INT|1|-1|_S();\n"
    "adc|INT,[AN0|AN1|AN2|AN3]|1|-1|_ADC();";

std::vector<std::string> MainLines(const Compiled& c) {
  std::vector<std::string> lines;
  const std::string text = c.cText();
  bool inMain = false;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    const std::string line = text.substr(start, end - start);
    if (line == "}") inMain = false;
    if (inMain) lines.push_back(line.substr(4));
    if (line == "void main() {") inMain = true;
  }
  return lines;
}

TEST(SystemCalls, CatalogAnswersBecomeTypesOrMessages) {
  Compiled c;
  Compile(c,
          "Dim f As Float\nDim w As Word\n"
          "Sub Main()\n"
          "  f = two()\n"       // 4: real is a float; the text loses its last ";" and what follows
          "  word2()\n"         // 5: no value
          "  gone(1)\n"         // 6
          "  bad(1)\n"          // 7
          "  odd(1)\n"          // 8
          "  w = cplx(1)\n"     // 9: checked functions are statements
          "  strict(1, 2)\n"    // 10: the checker refuses argument 2
          "  strict(\"x\")\n"   // 11
          "End Sub\n",
          {kSystem});
  EXPECT_EQ(c.run.err, ErrorTrace(c, {{6, "'gone(1)' is undeclared"},
                                      {7, "Incorrect arguments(m2c)"},
                                      {8, "Failed to translate system command"},
                                      {9, "Complex System command not supported yet"},
                                      {10, "incorrect parameter 2"},
                                      {11, "incorrect parameter 1"}}));
  const std::string none = " ff ff ff ff ff ff ff ff ff ff ff ff ff ff ";
  const std::vector<std::string> lines = {
      "//typeof:ff" + none,
      "//(null),two(),f,typeoflist,-1,func:_A();_B();,type:9,sign:0",
      "_EIDI(); f=_A();_B();",
      "//typeof:ff" + none,
      "//(null),word2(),,typeoflist,-1,func:_W();,type:-1,sign:0",
      "//word2()",
      "_EIDI(); _W();",
      "//typeof:3" + none,
      "//(null),gone(1),,typeoflist,-1,func:,type:-1,sign:0",
      "//typeof:3" + none,
      "//(null),bad(1),,typeoflist,-1,func:,type:-1,sign:0",
      "//typeof:3" + none,
      "//(null),odd(1),,typeoflist,-1,func:,type:-1,sign:0",
      "_EIDI(); w=cplx(1 );",
  };
  EXPECT_EQ(MainLines(c), lines);
}

TEST(SystemCalls, LcdoutMakesOneCallPerItemCharacter) {
  Compiled c;
  Compile(c,
          "Dim a As Byte\nDim b As Byte\nDim n As Integer\n"
          "Sub Main()\n"
          "  lcdout(a, b, [\"A\xB0\xA1,'\", n])\n"  // a double-byte character makes no call
          "  lcdout(a, b)\n"
          "End Sub\n",
          {kSystem, "BRISBC_STANDIN_LOG=" + c.scratch.Path("calls.log")});
  EXPECT_EQ(c.run.err, ErrorTrace(c, {{5, "double byte character is not supported yet"}}));
  std::vector<std::string> written;
  for (const std::string& line : MainLines(c))
    if (line.rfind("//typeof:", 0) == 0 || line.rfind("//(null)", 0) != 0) written.push_back(line);
  const std::string rest = " ff ff ff ff ff ff ff ff ff ff ff ";
  const std::vector<std::string> expected = {
      "//typeof:0 0 1 3" + rest, "//lcdout(a,(b)+0,['A'])", "_EIDI(); _LCD();",
      "//typeof:0 0 1 3" + rest, "//lcdout(a,(b)+1,[','])", "_EIDI(); _LCD();",
      "//typeof:0 0 1 3" + rest, "//lcdout(a,(b)+2,['\\''])", "_EIDI(); _LCD();",
      "//typeof:0 0 3 3" + rest, "//lcdout(a,(b)+3,[n])", "_EIDI(); _LCD();",
      "//typeof:0 0" + rest + "ff ff ", "//lcdout(a,b)", "_EIDI(); _LCD();",
  };
  EXPECT_EQ(written, expected);
  // Each call carries the sign letter of its item.
  const std::string log = c.scratch.Read("calls.log");
  EXPECT_NE(log.find("lcdout(a,(b)+1,[',']) target= id=-1 signs=U "), std::string::npos) << log;
  EXPECT_NE(log.find("lcdout(a,(b)+3,[n]) target= id=-1 signs=S "), std::string::npos) << log;
}

// At a choice of the definition a bare word is that choice, in any case, and
// reaches C as every name does; any other word there is refused, not read as
// a variable. Elsewhere a word is an expression as before.
TEST(SystemCalls, ChoiceWordsStandForTheirChoiceOnly) {
  Compiled c;
  Compile(c,
          "Dim ch As Byte\n"
          "Sub Main()\n"
          "  adc 1, AN2\n"     // 3
          "  adc(ch, an0)\n"   // 4
          "  adc 1, 3\n"       // 5: a number is no word
          "  adc 1, AN7\n"     // 6
          "  adc 1, ch\n"      // 7
          "  adc AN2, 1\n"     // 8
          "End Sub\n",
          {kSystem});
  EXPECT_EQ(c.run.err, ErrorTrace(c, {{6, "'AN7' is not one of AN0, AN1, AN2, AN3"},
                                      {7, "'ch' is not one of AN0, AN1, AN2, AN3"},
                                      {8, "an2 is undeclared"},
                                      {8, "Incorrect argument format"}}));
  std::vector<std::string> calls;
  for (const std::string& line : MainLines(c))
    if (line.rfind("//adc", 0) == 0) calls.push_back(line);
  EXPECT_EQ(calls, (std::vector<std::string>{"//adc(1,an2)", "//adc(ch,an0)", "//adc(1,3)"}));
}

}  // namespace
}  // namespace brisbc_test
