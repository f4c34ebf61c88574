// Declarations through the compiler: the C lines they write, the global
// definitions they record and the messages they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiled_program.h"

namespace brisbc_test {
namespace {

using Errors = std::vector<std::pair<int, std::string>>;

// This Main is appended after each test's declarations, so error lines count from the first
// declaration.
const std::string kMain = "Sub Main()\nEnd Sub\n";

// Scalar constants become `#define`s named `_C_` plus the name in lower case. Array and Boolean
// constants become `const` C objects, with `True` written as 1. `Static` and `Int` keep their case
// behind a leading underscore. Enum members become the enum name, an underscore and the member
// name, in lower case, keeping any explicit value such as `=5`.
TEST(Declarations, GlobalLinesAndTheirGlobalDefinitions) {
  CompiledProgram p(
      "Dim a(9) As Byte\n"
      "Const Max As Byte = 200\n"
      "Const Ratio As Float = 1.5\n"
      "Const T(2) As Byte = {1, 2, 3}\n"
      "Const On As Boolean = True\n"
      "Const Name As String * 40 = \"ab\"\n"
      "Dim Static As Word, Int As Long\n"
      "Enum Color\n  Red\n  Green = 5\nEnd Enum\n" +
      kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> c = {
      "unsigned char a[10];",
      "#define _C_max 200",
      "#define _C_ratio 1.5",
      "const unsigned char t[3]={1,2,3};",
      "const unsigned char on=1;",
      // A string constant always has 21 bytes, whatever its type says.
      "//const unsigned char * name[41]=\"ab\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\";",
      "unsigned int _Static;",
      "long _Int;",
      "enum {",
      "color_red,",
      "color_green=5",
      "};",
      "void main() {",
      "}",
  };
  EXPECT_EQ(p.CLines(), c);
  // The global definitions are the C declaration lines without their semicolons. They leave out
  // the enum and `main`.
  const std::vector<std::string> definitions = {
      "unsigned char a[10]",
      "#define _C_max 200",
      "#define _C_ratio 1.5",
      "const unsigned char t[3]={1,2,3}",
      "const unsigned char on=1",
      "//const unsigned char * name[41]=\"ab\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\"",
      "unsigned int _Static",
      "long _Int",
  };
  EXPECT_EQ(p.Texts(2), definitions);
}

// Locals always get an initial value. A numeric local is 0, a Float is 0.0, and an array has one
// zero per element, that is bound plus one. A string of n characters gets n+1 `\0`. `Max + 1` is
// folded to 8. Float `g = 1` becomes `1.0`.
TEST(Declarations, LocalVariablesStartAtZero) {
  const std::string body =
      "  Dim n As Integer\n"
      "  Dim f As Float\n"
      "  Dim v(2) As Word\n"
      "  Dim g As Float = 1\n"
      "  Dim s As String * 3\n"
      "  Dim t(1) As String * 1\n"
      "  Dim b As Byte = Max + 1\n";
  // The same body in two procedures gives the same lines in both, so one procedure's names never
  // clash with the other's.
  CompiledProgram p("Const Max As Byte = 7\nSub Work()\n" + body + "End Sub\nSub Main()\n" + body + "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> c = {
      "#define _C_max 7",
      "void work() {",
      "    int n=0;",
      "    float f=0.0;",
      "    unsigned int v[3]={0,0,0};",
      "    float g=1.0;",
      "    unsigned char s[4]=\"\\0\\0\\0\\0\";",
      "    unsigned char t[2][2]={\"\\0\\0\",\"\\0\\0\"};",
      "    unsigned char b=8;",
      "}",
      "void main() {",
      "    int n=0;",
      "    float f=0.0;",
      "    unsigned int v[3]={0,0,0};",
      "    float g=1.0;",
      "    unsigned char s[4]=\"\\0\\0\\0\\0\";",
      "    unsigned char t[2][2]={\"\\0\\0\",\"\\0\\0\"};",
      "    unsigned char b=8;",
      "}",
  };
  EXPECT_EQ(p.CLines(), c);
  // Locals are not global definitions; only the constant is listed.
  EXPECT_EQ(p.Texts(2), std::vector<std::string>{"#define _C_max 7"});
}

// A procedure's names are its own: what an earlier procedure declared under
// the same names (arrays, strings, parameters by reference) leaves nothing in
// them.
TEST(Declarations, NamesOfAnEarlierProcedureLeaveNothingBehind) {
  const std::string second =
      "Sub Later(ByVal p As Word)\n"
      "  Dim s As String * 4\n"
      "  Dim k As Byte\n"
      "  Dim q As Byte\n"
      "  s = \"xyz\"\n"
      "  k = 1\n"
      "  q = k + 1\n"
      "  p = q\n"
      "End Sub\n";
  // Here `p` is by reference, and `s`, `k` and `q` are arrays. In `Later` they are a by-value
  // parameter, a string and plain Bytes.
  const std::string first =
      "Sub Earlier(ByRef p As Word)\n"
      "  Dim s(3) As String * 8\n"
      "  Dim k(1, 2) As Word\n"
      "  Dim q(2) As Long\n"
      "  s(1) = \"ab\"\n"
      "  q(1) = k(0, 1)\n"
      "  p = q(1)\n"
      "End Sub\n";
  // The slice starts at `Later`'s signature. If that line were absent, `find` would give `end` and
  // the slice would be empty.
  const auto linesOfSecond = [](const CompiledProgram& p) {
    const std::vector<std::string> lines = p.CLines();
    const auto from = std::find(lines.begin(), lines.end(), "void later(unsigned int p) {");
    return std::vector<std::string>(from, lines.end());
  };
  CompiledProgram alone(second + kMain);
  CompiledProgram after(first + second + kMain);
  EXPECT_EQ(alone.c.run.err, alone.Errors({}));
  EXPECT_EQ(after.c.run.err, after.Errors({}));
  // The size check keeps two empty slices from passing the equality below.
  EXPECT_GT(linesOfSecond(alone).size(), 8u);
  EXPECT_EQ(linesOfSecond(after), linesOfSecond(alone));
}

// Bounds trace the values. `A + 6` is 1 and `!3 + 1` is 1. `~0` is -1, so `C + 2` is 1. `&H1F` is
// 31, so `D - 30` is 1. Each array therefore has two elements, and `&H1F` is written as `0x1F`.
TEST(Declarations, IntegerConstantsKeepTheirTextAndValue) {
  // Each constant's value shows as the bound of an array declared with it.
  CompiledProgram p(
      "#define A -5\n#define B !3\n#define C ~0\n#define D &H1F\n"
      "Sub Work()\n  Dim w(A + 6) As Byte\n  Dim x(B + 1) As Byte\n  Dim y(C + 2) As Byte\n  Dim z(D - 30) As Byte\n"
      "End Sub\n" +
      kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> c = {
      "#define a -5", "#define b !3", "#define c ~0", "#define d 0x1F",
      "void work() {",
      "    unsigned char w[2]={0,0};",
      "    unsigned char x[2]={0,0};",
      "    unsigned char y[2]={0,0};",
      "    unsigned char z[2]={0,0};",
      "}",
      "void main() {", "}",
  };
  EXPECT_EQ(p.CLines(), c);
}

// One program-level case for `CheckMessages`.
struct ErrorCase {
  std::string source;  // Main follows it
  Errors errors;
  std::string cLine;  // a line the C file must still hold; empty: none to check
};

// Each case is compiled with `kMain` appended. When `cLine` is given, the check proves the
// declaration was still written despite its error. The case's source is printed with any failure.
void CheckMessages(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& k : cases) {
    CompiledProgram p(k.source + kMain);
    EXPECT_EQ(p.c.run.err, p.Errors(k.errors)) << k.source;
    if (!k.cLine.empty()) {
      const std::vector<std::string> lines = p.CLines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), k.cLine), lines.end()) << k.source;
    }
  }
}

TEST(Declarations, MessagesAtProgramLevel) {
  CheckMessages({
      {"Dim a(10, 9) As Byte\n", {{1, "Array count is out of range (1..100)."}}, "unsigned char a[11][10];"},
      {"Dim x(1.5) As Byte\n", {{1, "Integer expected!"}}, ""},
      {"Const Big As Byte = 300\n", {{1, "big is out of range (300)"}}, "#define _C_big 300"},
      {"Const B As Bit = 1\n", {{1, "bit cannot be declared as const!"}}, ""},
      {"Const S As String * 4 = \"CLOSED\"\n", {{1, "String size is unmatched!"}}, ""},
      {"Dim a, b As Word = 5\n", {{1, "Global variable can not be initialized"}, {1, "syntax error"}}, ""},
      {"Dim x As Byte, y As Word = 5\n", {{1, "Variable can not initial in Global"}}, ""},
      {"Dim _count As Byte\n", {{1, "_count : illegal identifier!"}}, ""},
      {"Dim Struct As Byte\n", {{1, "'Struct' reserved word!"}}, ""},
      {"Dim abcdefghijabcdefghijabcdefghijkl As Byte\n", {{1, "too many characters!"}}, ""},
      {"Dim s As String * 0\n", {{1, "string length is out of range(1~255)!"}}, ""},
      {"Dim s As String * 256\n", {{1, "string length is out of range(1~255)!"}}, ""},
      {"Dim s As String * 2.5\n", {{1, "string size must be integer."}}, ""},
      {"Dim s As Text\n", {{1, "invalid variable type"}}, ""},
      {"Const X As Byte =\n", {{2, "invalid global variable declaration"}}, ""},
      {"Peripheral B1 As Servo16 @ 32\n", {{1, "Module ID must be 0 to 31"}}, ""},
      {"Peripheral B1 As Servo16 @ 1.5\n", {{1, "Module ID must be a type of integer"}}, ""},
      {"Peripheral B1 As Servo16 @ 3x\n", {{1, "'3x' is a preprocessing number but an invalid integer constant"}}, ""},
      {"Peripheral B1 As Servo16 @ 3\nPeripheral B2 As Lcd @ 3\n", {{2, "duplicated peripheral address"}}, ""},
      {"Peripheral B1 As Blinker @ 3\n", {{1, "'blinker.arf' doesn't exist!"}}, ""},
      // Declared all the same, after the first procedure.
      {"Sub Other()\nEnd Sub\nConst Late As Byte = 1\n", {{3, "constant declaration must be in front of the program"}},
       "#define _C_late 1"},
      {"Sub Other()\nEnd Sub\nDim Late As Bit\n", {{3, "bit or boolean declaration must be in front of the program"}},
       "unsigned char late;"},
  });
}

// The failing float initializer leaves `f` without one. The short initializer list is still
// written in full for three elements, and a Float index is written unchanged as `m[f]`.
TEST(Declarations, MessagesInsideProcedures) {
  const std::string sub = "Sub Work()\n";
  CheckMessages({
      {sub + "Dim g As Float\nDim f As Float = g\nEnd Sub\n",
       {{3, "Inital value of float type variable must be constant!"}}, "    float f;"},
      {sub + "Dim a(2) As Byte = {1, 2}\nEnd Sub\n", {{2, "number of initializers not matched"}},
       "    unsigned char a[3]={1,2};"},
      {sub + "Dim a(2) As Byte = {{1, 2}}\nEnd Sub\n", {{2, "number of initializers not matched"}}, ""},
      {sub + "Dim n As Byte\nDim a(1) As Byte = {n, 1}\nEnd Sub\n", {{3, "initializer must be constant"}}, ""},
      {sub + "Dim a(1) As Byte = {1.5, 2}\nEnd Sub\n", {{2, "type mismatched"}}, ""},
      {sub + "Dim a(1) As Byte = {300, 1}\nEnd Sub\n", {{2, "initializer is out of range(300)"}}, ""},
      {sub + "Dim a(1) As Byte = {1, , 2}\nEnd Sub\n", {{2, "invalid array initialization"}}, ""},
      {sub + "Dim b As Byte = \"abc\"\nEnd Sub\n", {{2, "'b':Incompatible types"}}, ""},
      {sub + "Dim s As String * 5 = {1}\nEnd Sub\n",
       {{2, "type mismatched"}, {2, "String cannot be initialized with array list."}}, ""},
      {sub + "Peripheral B1 As Servo16 @ 3\nEnd Sub\n", {{2, "Module must be a global variable!"}}, ""},
      {sub + "Const X As Byte = 1\nEnd Sub\n", {{2, "Const must be declared as global variable!"}}, ""},
      {sub + "Dim p As PersistentByte\nEnd Sub\n", {{2, "Persistent variable must be declared as global"}}, ""},
      {sub + "Dim x As Byte =\nEnd Sub\n", {{3, "invalid variable declaration"}}, ""},
      {sub + "Dim m(2) As Byte\nDim f As Float\nDim x As Byte = m(f)\nEnd Sub\n", {{4, "Integer expected!"}},
       "    unsigned char x=m[f];"},
  });
}

// Each peripheral is recorded under its lower-case name, module and id, even when its id or module
// file is refused. No peripheral writes any C.
TEST(Declarations, PeripheralsAreRecordedAndWriteNoC) {
  CompiledProgram p("Peripheral Arm As Servo16 @ 3\nPeripheral B1 As Servo16 @ 32\nPeripheral Far As Blinker @ 4\n" +
                    kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({{2, "Module ID must be 0 to 31"}, {3, "'blinker.arf' doesn't exist!"}}));
  EXPECT_EQ(p.CLines(), (std::vector<std::string>{"void main() {", "}"}));
  const std::vector<catalog::PeripheralNameRecord> expected = {
      {"arm", "servo16", 3}, {"b1", "servo16", 32}, {"far", "blinker", 4}};
  EXPECT_EQ(p.Peripherals(), expected);
}

TEST(Declarations, TextsBeyondTheCatalogBufferAreRefused) {
  std::string list = "{";
  // The list is 100 numbers of 21 characters each, plus 99 commas and the braces, 2201 characters
  // in all.
  for (int i = 0; i < 100; ++i) list += std::string(i ? "," : "") + "1.2345678901234567890";
  list += "}";
  CompiledProgram p("Const T(99) As Float = " + list + "\n" + kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({{1, "declaration is too long for the global definitions!"}}));
  // The C file keeps the whole line; the catalog gets nothing cut.
  EXPECT_EQ(p.CLines().front(), "const float t[100]=" + list + ";");
  EXPECT_TRUE(p.Texts(2).empty());
}

TEST(Declarations, AProgramsListFilesHoldItsRecords) {
  CompiledProgram p(
      "Peripheral Arm As Servo16 @ 2\n"
      "Const Limit As Word = 500\n"
      "Dim Count As Long\n"
      "Dim Saved As PersistentWord = 513\n"
      "Enum Mode\n  Idle\nEnd Enum\n"
      "Sub Reset(ByRef n As Long)\nEnd Sub\n"
      "Function Half(ByVal x As Word) As Word\nEnd Function\n"
      "Event Arm.Overload()\nEnd Event\n" +
      kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({{11, "missing return value!"}}));
  EXPECT_EQ(p.Texts(2), (std::vector<std::string>{"#define _C_limit 500", "long count", "#pragma eventfunc __M2E_3_B"}));
  // Procedure signatures go to list 3, with a by-reference Long written as a pointer.
  EXPECT_EQ(p.Texts(3), (std::vector<std::string>{"void reset(long *n)", "unsigned int half(unsigned int x)"}));
  EXPECT_EQ(p.Peripherals(), (std::vector<catalog::PeripheralNameRecord>{{"arm", "servo16", 2}}));
  // The persistent value goes to ROM data at address 0. 513 is 2*256 + 1, so its two bytes are
  // stored as 0x01 and then 0x02.
  ASSERT_EQ(p.RomData().size(), 1u);
  EXPECT_EQ(p.RomData()[0].address, 0);
  EXPECT_EQ(p.RomData()[0].length, 2);
  EXPECT_EQ(p.RomData()[0].data[0], 0x01);
  EXPECT_EQ(p.RomData()[0].data[1], 0x02);
  const std::vector<catalog::RunTimeEventRecord> events = p.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].eventFunctionName, "_M2E3()");
  EXPECT_EQ(events[0].instanceName, "arm");
}

}  // namespace
}  // namespace brisbc_test
