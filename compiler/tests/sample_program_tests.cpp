// Whole programs through brisbc: the C file and the line map, written by
// hand, and a host C compiler's acceptance of the C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_process.h"

namespace brisbc_test {
namespace {

// The System variables the samples use, as the catalog defines them.
const std::vector<std::string> kVariables = {"BRISBC_STANDIN_VARIABLES=n=integer;i=integer;f=float"};
// C declarations of the same System variables as kVariables (n and i as int, f as float), given to
// the host compiler ahead of the generated C, which uses these names without declaring them.
const char* kVariableDeclarations = "int n, i; float f;";

// Every line gets CR LF after it, the last one included, so the text matches the source and C
// files line for line.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The C file and the line map of (C line, BrisBASIC line) pairs.
std::pair<std::string, std::string> ExpectedFiles(const std::vector<std::pair<std::string, int>>& lines) {
  // Builds the C text and the map in one pass over the same table, so each C line and its map
  // entry stay in step.
  std::string cText;
  std::vector<std::pair<std::int32_t, std::int32_t>> map;
  for (const auto& [line, basic] : lines) {
    cText += line + "\r\n";
    // Each entry holds the BrisBASIC line first and then the 1-based number of the C line being
    // added: the third row of the first test, for example, becomes {3, 3}.
    map.push_back({basic, static_cast<std::int32_t>(map.size() + 1)});
  }
  // MapBytes turns the pairs into the form that c.map() returns, so the two can be compared
  // directly.
  return {cText, MapBytes(map)};
}

// Covers each block statement of the language in one Main: for, if/elseif/else, do until, select
// case with a list and an else, and a goto to a label.
TEST(SamplePrograms, ControlFlowAndAssignments) {
  const std::string source = CrLf({
      "Sub Main()",           // 1
      "    n = 0",            // 2
      "    for i = 1 to 10",  // 3
      "        n += i",       // 4
      "    next",             // 5
      "    if n > 1 then",    // 6
      "        f = 2",        // 7
      "    elseif n = 0 then",  // 8
      "        f += 1.5",     // 9
      "    else",             // 10
      "        goto done",    // 11
      "    end if",           // 12
      "    do until n = 0",   // 13
      "        n -= 1",       // 14
      "    loop",             // 15
      "    select case n",    // 16
      "    case 1, 2",        // 17
      "        n = 3",        // 18
      "    case else",        // 19
      "        n \\= 4",      // 20
      "    end select",       // 21
      "done:",                // 22
      "End Sub",              // 23
  });
  // Each C line with the BrisBASIC line it came from: the line of the token
  // consumed last, which after a line end is the line that follows it.
  const std::vector<std::pair<std::string, int>> expected = {
      {"void main() {", 1},
      {"    _EIDI(); n=0;", 2},
      {"    _EIDI(); for(i=1;(i>=1 && i<=10);i++) {", 3},
      {"        _EIDI(); n+=i;", 4},
      {"    }", 5},
      {"    _EIDI(); if(n>1){", 6},
      {"        _EIDI(); f=2.0;", 7},
      {"    } else if(n==0) {", 8},
      {"        _EIDI(); f=_ADD(f,1.5);", 9},
      {"    } else {", 10},
      {"        _EIDI(); goto done;", 11},
      {"    }", 13},
      {"    _EIDI(); while(!(n==0)) {", 13},
      {"        _EIDI(); n-=1;", 14},
      {"    _EIDI(); }", 15},
      {"    ", 16},
      {"    _EIDI(); switch(n) {", 16},
      {"        case 1: ", 17},
      {"        case 2: ", 17},
      {"        { ", 18},
      {"            _EIDI(); n=3;", 18},
      {"            break; ", 18},
      {"        }", 18},
      {"        default: ", 19},
      {"        { ", 20},
      {"            _EIDI(); n/=4;", 20},
      {"            break; ", 20},
      {"        }", 20},
      {"    }", 21},
      {"done:", 22},
      {"    ;", 23},
      {"}", 23},
  };
  // The expected C text and the line map both come from the single table above.
  const auto [cText, map] = ExpectedFiles(expected);
  Compiled c;
  // kVariables makes n, i and f known as System variables, so the program can use them without
  // Dim.
  Compile(c, source, kVariables);
  // ErrorTrace with an empty list gives the error output of a run that reported nothing.
  EXPECT_EQ(c.run.err, ErrorTrace(c, {}));
  EXPECT_EQ(c.cText(), cText);
  EXPECT_EQ(c.map(), map);
  // An empty result means the host compiler accepted the generated C with the declarations placed
  // in front of it.
  EXPECT_EQ(CSyntaxErrors(kVariableDeclarations, c.cText()), "");
}

// String * 5 gets a six-byte buffer, one byte more than its length. Persistent variables get no C
// declaration and are read and written through _POKEBYTE and _POKEWORD at their EEPROM addresses:
// q(2) is at 1+(2)*2.
TEST(SamplePrograms, StringsArraysAndPersistentData) {
  const std::string source = CrLf({
      "Dim s As String * 5",           // 1
      "Dim t As String * 5",           // 2
      "Dim a(4) As Byte",              // 3
      "Dim c(4) As Byte",              // 4
      "Dim p As PersistentByte",       // 5
      "Dim q(3) As PersistentWord",    // 6
      "Sub Main()",                    // 7
      "    Dim n As Integer",          // 8
      "    s = \"A'B\"",              // 9
      "    t = s + \"!\"",            // 10
      "    a = c",                     // 11
      "    p = 3",                     // 12
      "    q(2) = n",                  // 13
      "End Sub",                       // 14
  });
  // p takes EEPROM byte 0, q the words from byte 1.
  const std::vector<std::pair<std::string, int>> expected = {
      {"unsigned char s[6];", 1},
      {"unsigned char t[6];", 2},
      {"unsigned char a[5];", 3},
      {"unsigned char c[5];", 4},
      {"void main() {", 7},
      {"    int n=0;", 8},
      {"    _EIDI(); s[0]='A'; s[1]='\\''; s[2]='B'; s[3]='\\0'; s[4]='\\0'; s[5]='\\0'; ", 9},
      {"    {", 10},
      {"    unsigned char _tmpS0[6];", 10},
      {"    _tmpS0[0]=0;", 10},
      {"    _EIDI(); ", 10},
      {"{", 10},
      {"unsigned char _tmpSS1[2]=\"!\";", 10},
      {"_CONCATE(_tmpS0,s,sizeof(_tmpS0));_CONCATE(_tmpS0,_tmpSS1,sizeof(_tmpS0));", 10},
      {"}", 10},
      {" _COPY_S(_tmpS0,t,6);", 10},
      {"    }", 10},
      {"    _EIDI(); _COPY_A(c,a,sizeof(a));", 11},
      {"    _EIDI(); _POKEBYTE(0,3);", 12},
      {"    _EIDI(); _POKEWORD(1+(2)*2,n);", 13},
      {"}", 14},
  };
  const auto [cText, map] = ExpectedFiles(expected);
  Compiled c;
  // No variable list is needed, because every name used here is declared in the program itself.
  // That is also why the syntax check below gets no declarations.
  Compile(c, source);
  EXPECT_EQ(c.run.err, ErrorTrace(c, {}));
  EXPECT_EQ(c.cText(), cText);
  EXPECT_EQ(c.map(), map);
  EXPECT_EQ(CSyntaxErrors("", c.cText()), "");
}

// A faulty statement is reported with its line, and compiling goes on: the statements around each
// error still produce C.
TEST(SamplePrograms, ErrorsLeaveTheRestOfTheProgramCompiled) {
  const std::string source = CrLf({
      "Sub Main()",            // 1
      "    do : n = 1 : loop",  // 2
      "    continue",          // 3
      "    for i = 1 to 2",    // 4
      "    next n",            // 5
      "    f \\= 2",           // 6
      "End Sub",               // 7
  });
  Compiled c;
  Compile(c, source, kVariables);
  // The four reports come in line order, one for each bad line: the colon-separated loop, continue
  // outside a loop, next naming the wrong variable, and \= on a float.
  EXPECT_EQ(c.run.err, ErrorTrace(c, {{2, "syntax error"},
                                      {3, "illegal continue statement"},
                                      {5, "i expected but n found"},
                                      {6, "float doesn't support '\\=' operation"}}));
  // The do loop and the for loop both still open and close, although errors were reported inside
  // and after them.
  EXPECT_EQ(c.cText(), CrLf({"void main() {", "    do {", "        _EIDI(); n=1;", "    _EIDI(); } while(1);",
                             "    _EIDI(); for(i=1;(i>=1 && i<=2);i++) {", "        _EIDI();", "    }",
                             "    _EIDI(); ", "}"}));
}

}  // namespace
}  // namespace brisbc_test
