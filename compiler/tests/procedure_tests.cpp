// Subs, Functions and event procedures through the compiler: their C
// headers, the function names and event definitions they record, and the
// messages of their parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiled_program.h"
#include "hostrun/strict_compile.h"

namespace brisbc_test {
namespace {

using Errors = std::vector<std::pair<int, std::string>>;

// Appended so every program has a Main.
const std::string kMain = "Sub Main()\nEnd Sub\n";

TEST(Procedures, HeadersAndRecordedFunctionNames) {
  CompiledProgram q(
      "Sub Blink(ByVal n As Integer)\nEnd Sub\n"
      "Main()\nEnd Sub\n"
      "Sub Mix(ByVal a As Integer, ByRef b As Byte, ByRef s As String * 8, ByRef t() As Word)\nEnd Sub\n"
      "Function Twice(ByVal x As Word) As Word\nEnd Function\n"
      "Function Name() As String\nEnd Function\n"
      "Function Table() As Byte()\nEnd Function\n");
  EXPECT_EQ(q.c.run.err, q.Errors({{8, "missing return value!"}, {10, "missing return value!"},
                                   {12, "missing return value!"}}));
  // ByRef scalars and strings become pointers, a ByRef array becomes a pointer to its element
  // type, and String or array results come out as unsigned char *.
  const std::vector<std::string> c = {
      "void blink(int n) {",
      "}",
      "void main() {",
      "}",
      "void mix(int a,unsigned char *b,unsigned char *s,unsigned int *t) {",
      "}",
      "unsigned int twice(unsigned int x) {",
      "}",
      "unsigned char *name() {",
      "}",
      "unsigned char *table() {",
      "}",
  };
  EXPECT_EQ(q.CLines(), c);
  // The recorded names are the headers without " {", and main is not among them.
  const std::vector<std::string> names = {
      "void blink(int n)", "void mix(int a,unsigned char *b,unsigned char *s,unsigned int *t)",
      "unsigned int twice(unsigned int x)", "unsigned char *name()", "unsigned char *table()"};
  EXPECT_EQ(q.Texts(3), names);
}

TEST(Procedures, ByReferenceArgumentsPassTheAddress) {
  CompiledProgram p(
      "Function Inc(ByRef v As Byte) As Byte\nEnd Function\n"
      "Sub Work()\n  Dim n As Byte\n  Dim a As Byte = Inc(n)\n  Dim b As Byte = Inc(5)\n"
      "  Dim c As Byte = Inc(n + 1)\nEnd Sub\n" +
      kMain);
  EXPECT_EQ(p.c.run.err,
            p.Errors({{2, "missing return value!"},
                      {6, "'5' Parameters called by reference cannot be a constant or an expression"},
                      {7, "'n+1' Parameters called by reference cannot be a constant or an expression"}}));
  const std::vector<std::string> lines = p.CLines();
  for (const char* line : {"    unsigned char a=inc(&n);", "    unsigned char b=inc(&5);", "    unsigned char c=inc(&n+1);"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// An array parameter is an array: a call passes it on as it is, a bus list
// takes it as an array, and only an element of it is passed by its address.
TEST(Procedures, ArrayParametersArePassedOnAsArrays) {
  // Count hands h on unchanged to Mark, passes the element h(1) as &h[1], and gives h to the
  // serial list as an array; Find passes t unchanged on recursion. Every statement shown starts
  // with "_EIDI(); ".
  CompiledProgram p(
      "Dim hits(7) As Byte\nDim table(9) As Word\nDim found As Byte\n"
      "Sub Mark(ByRef h() As Byte)\n  h(0) = 1\nEnd Sub\n"
      "Sub Bump(ByRef v As Byte)\n  v = v + 1\nEnd Sub\n"
      "Sub Count(ByRef h() As Byte)\n  Mark(h)\n  Bump(h(1))\n  SEROUT 0, BAUD9600, [h | 8]\nEnd Sub\n"
      "Function Find(ByRef t() As Word, ByVal key As Word, ByVal lo As Byte, ByVal hi As Byte) As Byte\n"
      "  If lo >= hi Then\n    Return lo\n  End If\n"
      "  If t(lo) = key Then\n    Return lo\n  End If\n"
      "  Return Find(t, key, lo + 1, hi)\nEnd Function\n"
      "Sub Main()\n  Count(hits)\n  found = Find(table, 5, 0, 9)\nEnd Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  for (const char* line : {"    _EIDI(); mark(h);", "    _EIDI(); bump(&h[1]);",
                           "    _EIDI(); _SER_OUT_BEGIN(0,baud9600);_SER_OUT_ARRAY(h,8);_SER_OUT_END(0);",
                           "    _EIDI(); return find(t,key,lo+1,hi);", "    _EIDI(); count(hits);"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " in:\n" << p.c.cText();
  // The generated C text must give no errors under the strict compile.
  EXPECT_EQ(hostrun::StrictCompileErrors(p.c.cText()), "");
}

TEST(Procedures, EventProceduresAndTheirDefinitions) {
  CompiledProgram p(
      "Peripheral Arm As Servo16 @ 3\nDim Plain As Byte\n"
      "Event Arm.Arrived()\nEnd Event\n"
      "Event Arm.Stalled()\nEnd Event\n"
      "Event Arm.Arrived()\nEnd Event\n"
      "Event Plain.Arrived()\nEnd Event\n"
      "Event Arm.Jumped()\nEnd Event\n" +
      kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({{7, "event name declared twice"},
                                   {9, "Event function must be a method of module!"},
                                   {11, "Unknown peripheral event name 'jumped'"}}));
  const std::vector<std::string> c = {
      "unsigned char plain;",
      "void __M3E_1_A() {", "}",
      "void __M3E_2_B() {", "}",
      "void __M3E_1_A() {", "}",
      "void  {", "}",
      "void  {", "}",
      "void main() {", "}",
  };
  EXPECT_EQ(p.CLines(), c);
  // A procedure without a C name leaves no definition behind.
  const std::vector<std::string> definitions = {"unsigned char plain", "#pragma eventfunc __M3E_1_A",
                                                "#pragma eventfunc __M3E_2_B", "#pragma eventfunc __M3E_1_A"};
  EXPECT_EQ(p.Texts(2), definitions);
  EXPECT_EQ(p.Events().size(), 3u);
}

TEST(Procedures, Messages) {
  struct Case {
    std::string source;
    Errors errors;
  };
  // ByVal strings and arrays are refused, a string size of 101 is past 1..100, and Persistent
  // types are refused both as parameters and as return types.
  const Case cases[] = {
      {"Foo()\nEnd Sub\n", {{1, "'sub' is missing!"}}},
      {"Sub F(ByVal s As String * 8)\nEnd Sub\n", {{1, "parameters of String/Array type are not supported"}}},
      {"Sub F(ByVal t() As Byte)\nEnd Sub\n", {{1, "parameters of String/Array type are not supported"}}},
      {"Sub F(ByRef s As String * 101)\nEnd Sub\n", {{1, "Array count is out of range (1..100)."}}},
      // Of the two checks the first position runs the size first, later ones the other.
      {"Sub F(ByVal s As String * 101)\nEnd Sub\n", {{1, "Array count is out of range (1..100)."}}},
      {"Sub F(ByVal n As Byte, ByVal s As String * 101)\nEnd Sub\n",
       {{1, "parameters of String/Array type are not supported"}}},
      {"Sub F(ByVal p As PersistentByte)\nEnd Sub\n", {{1, "Type of parameters cannot be Persistent."}}},
      {"Function F() As PersistentWord\nEnd Function\n",
       {{1, "Return type cannot be Persistent Type"}, {2, "missing return value!"}}},
  };
  for (const Case& k : cases) {
    CompiledProgram p(k.source + kMain);
    EXPECT_EQ(p.c.run.err, p.Errors(k.errors)) << k.source;
  }
}

// A constant past what its place holds never lands elsewhere: one given to
// a parameter is refused as one assigned to a variable of its type, and a
// constant index outside its array's dimension is refused, persistent arrays
// and each dimension of a table included.
TEST(Procedures, ConstantsPastTheirPlaceAreRefused) {
  const std::string declarations =
      "Dim t(3) As Byte\nDim g(2, 4) As Word\nDim s(3) As String * 8\nDim p(3) As PersistentByte\n"
      "Sub KB(ByVal v As Byte)\nEnd Sub\nSub KI(ByVal v As Integer)\nEnd Sub\nSub KW(ByVal v As Word)\nEnd Sub\n"
      "Function FL(ByVal v As Long) As Long\n    Return v\nEnd Function\n";
  struct Case {
    const char* body;  // Main's one statement, on line 15
    const char* error;  // null: accepted
  };
  // The limits shown: Byte 0-255, Integer down to -32768, Word up to 65535, Long below 2147483648.
  // Each dimension of g is checked on its own bound, and an index nested inside another index is
  // checked too.
  const Case cases[] = {
      {"KB(255)", nullptr},
      {"KB(256)", "the argument is out of range (256)"},
      {"KB(-1)", "the argument is out of range (-1)"},
      {"KI(-32768)", nullptr},
      {"KI(40000)", "the argument is out of range (40000)"},
      {"KW(65536)", "the argument is out of range (65536)"},
      {"t(0) = FL(2147483648)", "the argument is out of range (2147483648)"},
      {"t(3) = 1", nullptr},
      {"t(4) = 1", "the index of t is out of range (4): it takes 0 to 3"},
      {"t(-1) = 1", "the index of t is out of range (-1): it takes 0 to 3"},
      {"t(0) = t(4)", "the index of t is out of range (4): it takes 0 to 3"},
      {"g(2, 4) = 1", nullptr},
      {"g(3, 0) = 1", "the index of g is out of range (3): it takes 0 to 2"},
      {"g(0, 5) = 1", "the index of g is out of range (5): it takes 0 to 4"},
      {"s(3) = \"ab\"", nullptr},
      {"s(4) = \"ab\"", "the index of s is out of range (4): it takes 0 to 3"},
      {"p(4) = 1", "the index of p is out of range (4): it takes 0 to 3"},
      {"t(p(4)) = 1", "the index of p is out of range (4): it takes 0 to 3"},
  };
  for (const Case& k : cases) {
    CompiledProgram p(declarations + "Sub Main()\n    " + k.body + "\nEnd Sub\n");
    Errors expected;
    // With no error given, the case must compile without any message.
    if (k.error) expected.push_back({15, k.error});
    EXPECT_EQ(p.c.run.err, p.Errors(expected)) << k.body;
  }
}

TEST(Procedures, APersistentParameterIsLeftOutOfTheList) {
  // The Persistent parameter is dropped while the parameters around it keep their order, and the
  // ByRef Long stays a pointer.
  CompiledProgram p("Sub F(ByVal a As Byte, ByVal p As PersistentByte, ByRef b As Long)\nEnd Sub\n" + kMain);
  EXPECT_EQ(p.CLines().front(), "void f(unsigned char a,long *b) {");
}

TEST(Procedures, HeadersBeyondTheCatalogBufferAreRefused) {
  std::string parameters;
  for (int i = 0; i < 60; ++i)
    parameters += std::string(i ? ", " : "") + "ByRef parameter_number_" + std::to_string(100 + i) + " As DWord";
  CompiledProgram p("Sub Wide(" + parameters + ")\nEnd Sub\nSub Narrow()\nEnd Sub\n" + kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({{1, "procedure header is too long for the function names!"}}));
  EXPECT_EQ(p.Texts(3), std::vector<std::string>{"void narrow()"});
}

}  // namespace
}  // namespace brisbc_test
