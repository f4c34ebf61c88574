// The example programs that ship with the system: each compiles without an
// error against the shipped module definitions, and its C passes a host C
// compiler's syntax check and the strict compile of the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compiled_program.h"
#include "hostrun/strict_compile.h"

namespace brisbc_test {
namespace {

// A misspelt run-time name must fail the check, not become an implicit declaration.
const char* kStrictCalls = "#pragma GCC diagnostic error \"-Wimplicit-function-declaration\"";

std::vector<std::filesystem::path> ExamplePrograms() {
  std::vector<std::filesystem::path> programs;
  for (const auto& entry : std::filesystem::directory_iterator(BRISBC_EXAMPLES))
    if (entry.is_regular_file() && entry.path().extension() == ".brb") programs.push_back(entry.path());
  std::sort(programs.begin(), programs.end());
  return programs;
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ExamplePrograms, CompileCleanlyToValidC) {
  const std::vector<std::filesystem::path> programs = ExamplePrograms();
  ASSERT_FALSE(programs.empty()) << "no example program in " << BRISBC_EXAMPLES;
  for (const std::filesystem::path& path : programs) {
    SCOPED_TRACE(path.filename().string());
    CompiledProgram p(FileBytes(path));
    EXPECT_EQ(p.c.run.err, p.Errors({}));
    EXPECT_FALSE(p.c.cText().empty());
    EXPECT_EQ(CSyntaxErrors(kStrictCalls, p.c.cText()), "");
    EXPECT_EQ(hostrun::StrictCompileErrors(p.c.cText()), "");
  }
}


// Small programs as hobbyists write them: each compiles without an error and
// its C passes the syntax check against the target headers.
TEST(RealisticPrograms, CompileToValidC) {
  const struct {
    const char* what;
    const char* source;
  } programs[] = {
      {"module methods with string and numeric arguments",
       "Peripheral lcd As Lcd @ 1\r\nDim title As String * 12\r\nDim n As Integer\r\n"
       "Sub Main()\r\n  title = \"Hello\"\r\n  lcd.Clear()\r\n  lcd.Print(\"> Start\")\r\n  lcd.Print(title)\r\n"
       "  lcd.Locate(0, 3)\r\n  lcd.PrintNum(n + 1)\r\nEnd Sub\r\n"},
      {"strings",
       "Dim a As String * 10, b As String * 10\r\nSub Main()\r\n  a = \"ab\"\r\n  b = a\r\n  a = a + b\r\n"
       "  If a = b Then\r\n    b = \"same\"\r\n  End If\r\nEnd Sub\r\n"},
      {"arrays and loops",
       "Dim v(9) As Byte\r\nDim i As Byte, sum As Word\r\nSub Main()\r\n  For i = 0 To 9\r\n    v(i) = i * 2\r\n  Next\r\n"
       "  i = 0\r\n  Do While i < 10\r\n    sum = sum + v(i)\r\n    i = i + 1\r\n  Loop\r\nEnd Sub\r\n"},
      {"debug statements and a string passed by reference",
       "Dim s As String * 8\r\nDim n As Word\r\nSub Show(ByRef t As String * 8)\r\n  debugout \"t=\", t\r\n  debug t\r\nEnd Sub\r\n"
       "Sub Main()\r\n  s = \"abc\"\r\n  Show(s)\r\n  debugin n\r\n  debugout %dec n, \" \", %hex n\r\nEnd Sub\r\n"},
      {"functions and events",
       "Peripheral lcd As Lcd @ 1\r\nDim k As Byte\r\nFunction Twice(x As Integer) As Integer\r\n  Return x * 2\r\nEnd Function\r\n"
       "Sub Main()\r\n  k = Twice(2)\r\nEnd Sub\r\nEvent lcd.KeyPressed()\r\n  k = lcd.GetKey()\r\nEnd Event\r\n"},
  };
  for (const auto& program : programs) {
    SCOPED_TRACE(program.what);
    CompiledProgram p(program.source);
    EXPECT_EQ(p.c.run.err, p.Errors({}));
    EXPECT_EQ(CSyntaxErrors(kStrictCalls, p.c.cText()), "");
    EXPECT_EQ(hostrun::StrictCompileErrors(p.c.cText()), "");
  }
}

// What C could not take is an error at its BrisBASIC line.
TEST(RealisticPrograms, WhatCCannotTakeIsAnErrorAtItsLine) {
  const struct {
    const char* source;
    int line;
    const char* error;
  } cases[] = {
      {"Dim s As String * 8\r\nSub Main()\r\n  s = 42\r\nEnd Sub\r\n", 3, "type mismatched"},
      {"Dim a(3) As Byte\r\nSub Main()\r\n  a = 1\r\nEnd Sub\r\n", 3, "type mismatched"},
      {"Dim second As String * 10\r\nSub Main()\r\nEnd Sub\r\n", 1, "'second' is a name of C or of the run-time!"},
      {"Sub Main()\r\n  Dim char As Byte\r\nEnd Sub\r\n", 2, "'char' is a name of C or of the run-time!"},
      {"Function Timer() As Word\r\n  Return 1\r\nEnd Function\r\nSub Main()\r\nEnd Sub\r\n", 1,
       "'Timer' is a name of C or of the run-time!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    CompiledProgram p(c.source);
    EXPECT_EQ(p.c.run.err, p.Errors({{c.line, c.error}}));
  }
}

// A string parameter is a pointer in C: its debug output sends the declared
// characters and the end, not the size of a pointer.
TEST(RealisticPrograms, AStringByReferenceSendsItsText) {
  CompiledProgram p("Sub Show(ByRef t As String * 8)\r\n  debug t\r\n  debugout \"t=\", t\r\nEnd Sub\r\n"
                    "Sub Main()\r\nEnd Sub\r\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "    _DEBUG_OUT(t,9);"), 2) << p.c.cText();
}

// A C keyword that the compiler renames stays a valid C name.
TEST(RealisticPrograms, RenamedCKeywordsGiveValidC) {
  CompiledProgram p("Sub Main()\r\n  Dim int As Byte\r\n  int = 1\r\nEnd Sub\r\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  EXPECT_EQ(CSyntaxErrors(kStrictCalls, p.c.cText()), "");
}

// A comment means nothing to the program, though the word before a colon in
// it is taken for a label before the parse: a name followed by its argument
// list still calls the System function or the function of that name.
TEST(RealisticPrograms, ACommentChangesNoCall) {
  const std::string head =
      "Dim raw As Word, b As Byte, n As Integer\r\n"
      "Function Half(x As Word) As Word\r\n  Return x \\ 2\r\nEnd Function\r\n"
      "Sub Main()\r\n";
  const std::string tail = "End Sub\r\n";
  const struct {
    const char* commented;
    const char* plain;
  } cases[] = {
      {"  ' ADCREAD: 0 to 1023 on this board\r\n  raw = ADCREAD(AN0)\r\n", "  raw = ADCREAD(AN0)\r\n"},
      {"  raw = ADCREAD(AN1) ' adcread: the second input\r\n", "  raw = ADCREAD(AN1)\r\n"},
      {"  ' PEEK: one byte of data memory\r\n  b = PEEK(100)\r\n", "  b = PEEK(100)\r\n"},
      {"  b = PEEK(100) + 1 ' PEEK: one byte\r\n", "  b = PEEK(100) + 1\r\n"},
      {"  ' ABS: the size of n\r\n  n = ABS(n) * 2\r\n", "  n = ABS(n) * 2\r\n"},
      {"  n = ABS(n - 3) ' ABS: distance to 3\r\n", "  n = ABS(n - 3)\r\n"},
      {"  ' Half: rounds down\r\n  raw = Half(raw) + 1\r\n", "  raw = Half(raw) + 1\r\n"},
      {"  raw = Half(PEEK(3)) ' half: of the byte\r\n", "  raw = Half(PEEK(3))\r\n"},
      {"  ' b: 1 to read\r\n  I2COUT 1, 160 | b, [raw]\r\n", "  I2COUT 1, 160 | b, [raw]\r\n"},
      {"  I2CIN 1, 161 | b, [raw] ' B: the flag\r\n", "  I2CIN 1, 161 | b, [raw]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commented);
    const CompiledProgram plain(head + c.plain + tail);
    const CompiledProgram commented(head + c.commented + tail);
    EXPECT_EQ(plain.c.run.err, plain.Errors({}));
    EXPECT_EQ(commented.c.run.err, commented.Errors({}));
    EXPECT_EQ(commented.c.cText(), plain.c.cText());
  }
}

// A label of a function's name, a System function's or the program's own,
// is refused where it stands, naming both; a call of the name is the
// function's, before the label or after it.
TEST(RealisticPrograms, ALabelOfAFunctionsNameIsAnError) {
  const struct {
    const char* source;
    int line;
    const char* error;
  } cases[] = {
      {"Dim raw As Word\r\nFunction Half(x As Word) As Word\r\n  Return x \\ 2\r\nEnd Function\r\n"
       "Sub Main()\r\nhalf:\r\n  raw = Half(raw)\r\n  Goto half\r\nEnd Sub\r\n",
       6, "label 'half' and the procedure 'Half' share a name: rename one of them"},
      {"Sub Blink(t As Byte)\r\nEnd Sub\r\nSub Main()\r\n  Blink(3)\r\nBlink:\r\nEnd Sub\r\n",
       5, "label 'Blink' and the procedure 'Blink' share a name: rename one of them"},
      {"Dim b As Byte\r\nSub Main()\r\n  b = PEEK(100)\r\nPeek:\r\n  b = PEEK(b)\r\nEnd Sub\r\n",
       4, "label 'Peek' and the System function 'PEEK' share a name: rename the label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const CompiledProgram p(c.source);
    EXPECT_EQ(p.c.run.err, p.Errors({{c.line, c.error}}));
  }
}


// The System definition's functions in the forms it documents.
struct DocumentedForm {
  const char* statement;
  const char* c;
};

const DocumentedForm kDocumentedForms[] = {
    {"EEWRITE 160, [1, 2]", "_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(1, 1);_I2C_WRITE_VALUE(2, 1);_I2C_STOP(160);"},
    {"EEWRITE 160, [1, v]", "_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(1, 1);_I2C_WRITE_VALUE(v, sizeof(v));_I2C_STOP(160);"},
    // An option list of one item needs no brackets; a name there is a value,
    // not a word of the list's kinds.
    {"EEWRITE 160, 1", "_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(1, 1);_I2C_STOP(160);"},
    {"EEWRITE 160, v", "_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(v, sizeof(v));_I2C_STOP(160);"},
    {"EEREAD 160, v", "_I2C_START(160);_I2C_SEND_ADDR(160,1);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_NO_ACK();_I2C_STOP(160);"},
    {"EEREAD 160, [v, w]",
     "_I2C_START(160);_I2C_SEND_ADDR(160,1);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_ACK();_I2C_READ_VALUE(&w, sizeof(w));"
     "_I2C_SEND_NO_ACK();_I2C_STOP(160);"},
    {"ADCREAD AN1", "_ADC_READ(an1);"},
    {"x = ADCREAD(AN0)", "x=_ADC_READ(an0);"},
    {"x = ADCREAD(AN1) + 1", "x=_ADC_READ(an1)+1;"},
    {"x = ABS(n) * 2", "x=_ABS(n)*2;"},
    {"x = PEEK(100)", "x=_PEEK(100,1);"},
    {"POKE 100, x", "_POKE(100,x,1);"},
    // A System function's C holds a comma of its own.
    {"POKE 100 + v, PEEK(3)", "_POKE(100+v,_PEEK(3,1),1);"},
    // An argument that starts with an array element is no option list.
    {"PAUSE t(v) * 2 + 1", "_PAUSE(t[v]*2+1);"},
    {"BEEP t(1), t(2) + 5", "_BEEP(t[1]);_BEEP_TIME(t[2]+5);"},
    {"SEROUT 1, BAUD9600, [v]", "_SER_OUT_BEGIN(1,baud9600);_SER_OUT_BYTE(v);_SER_OUT_END(1);"},
    {"SEROUT TX, BAUD9600, [v]", "_SER_OUT_BEGIN(tx,baud9600);_SER_OUT_BYTE(v);_SER_OUT_END(tx);"},
    {"SEROUT 1, BAUD9600, [\"ok\", v]",
     "_SER_OUT_BEGIN(1,baud9600);_SER_OUT_BYTE('o');_SER_OUT_BYTE('k');_SER_OUT_BYTE(v);_SER_OUT_END(1);"},
    // Flags and counts follow "|" in a program.
    {"I2COUT 1, 160 | 1, [v, %REP 65 | 4]",
     "_I2C_START(1);_I2C_SEND_ADDR(160 ,1);_I2C_WRITE_BYTE(v);_I2C_WRITE_REPEAT(65,4);_I2C_STOP(1);"},
    {"SERIN 1, BAUD2400, 100 | late, [v]\r\nlate:",
     "_SER_IN_BEGIN(1,baud2400); _SER_IN_TIMEOUT(100 ,late);v=_SER_IN_VALUE();_SER_IN_END(1);"},
};

// A test per form, so that each runs beside the others.
class ShippedSystemFunction : public ::testing::TestWithParam<DocumentedForm> {};

TEST_P(ShippedSystemFunction, DocumentedFormCompilesToItsTemplate) {
  const DocumentedForm& c = GetParam();
  SCOPED_TRACE(c.statement);
  CompiledProgram p(std::string("Dim v As Byte, w As Byte, x As Word, n As Integer, t(3) As Byte\r\nSub Main()\r\n") +
                    c.statement +
                    "\r\nEnd Sub\r\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("    _EIDI(); ") + c.c), lines.end()) << p.c.cText();
  EXPECT_EQ(CSyntaxErrors(kStrictCalls, p.c.cText()), "");
  EXPECT_EQ(hostrun::StrictCompileErrors(p.c.cText()), "");
}

INSTANTIATE_TEST_SUITE_P(Documented, ShippedSystemFunction, ::testing::ValuesIn(kDocumentedForms));

TEST(ShippedSystemFunctions, WrongWordsAndMalformedListsAreErrors) {
  const struct {
    const char* statement;
    const char* error;
  } cases[] = {
      {"x = ADCREAD(AN7)", "an7 is undeclared"},
      {"EEWRITE 160, [v,]", "invalid item"},
      {"EEREAD 160, [5]", "'5' cannot receive a byte: EEREAD into a variable"},
      {"AN0 = 1", "'AN0' is a constant and cannot be assigned"},
      {"BAUD9600 += 1", "'BAUD9600' is a constant and cannot be assigned"},
      {"TX = 2", "'TX' is a constant and cannot be assigned"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    CompiledProgram p(std::string("Dim v As Byte, x As Word\r\nSub Main()\r\n") + c.statement + "\r\nEnd Sub\r\n");
    EXPECT_NE(p.c.run.err.find(ErrorLine(p.c.sourceUpper(), 3, c.error)), std::string::npos) << p.c.run.err;
  }
}

}  // namespace
}  // namespace brisbc_test
