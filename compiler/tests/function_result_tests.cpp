// Functions that return a String or an array: the C they give passes the
// strict host compile, and run with the run-time on the simulated chip, a
// value the caller kept stays what it was when the function is called again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_program.h"
#include "host_record.h"
#include "hostrun/strict_compile.h"

namespace brisbc_test {
namespace {

using Errors = std::vector<std::pair<int, std::string>>;

const std::string kFunctions =
    "Dim a As String * 20\nDim b As String * 20\nDim both As String * 20\nDim shown As String * 20\n"
    "Dim tagged As String * 20\n"
    "Dim r1(3) As Byte\nDim r2(3) As Byte\n"
    "Function Pick(ByVal k As Byte) As String\n"
    "  Dim s As String * 20\n"
    "  If k = 1 Then\n    s = \"one\"\n  Else\n    s = \"two\"\n  End If\n"
    "  Return s\n"
    "End Function\n"
    "Function Row(ByVal k As Byte) As Byte()\n"
    "  Dim t(3) As Byte\n  t(0) = k\n  t(3) = k + 10\n"
    "  Return t\n"
    "End Function\n"
    "Function Wide(ByVal k As Word) As Word()\n"
    "  Dim w(1) As Word\n  w(1) = k * 1000\n"
    "  Return w\n"
    "End Function\n"
    "Function Tag(ByVal k As Byte) As String\n"
    "  Return \"<\" + Pick(k) + \">\"\n"
    "End Function\n"
    "Sub Show(ByRef x As String * 20, ByRef y As String * 20)\n"
    "  shown = x + \",\" + y\n"
    "End Sub\n";

TEST(FunctionResults, OutliveTheCallAndStayApartFromTheNextCall) {
  const std::string source = "' host: serial 0: \"one|two|onetwo|one,two|<two>\"\n"
                             "' host: serial 0: 1 11 2 12\n" +
                             kFunctions +
                             "Main()\n"
                             "  a = Pick(1)\n"
                             "  b = Pick(2)\n"
                             "  both = Pick(1) + Pick(2)\n"
                             "  Show(Pick(1), Pick(2))\n"
                             "  r1 = Row(1)\n"
                             "  r2 = Row(2)\n"
                             "  tagged = Tag(2)\n"
                             "  SEROUT 0, BAUD9600, [a, \"|\", b, \"|\", both, \"|\", shown, \"|\", tagged]\n"
                             "  SEROUT 0, BAUD9600, [r1(0), r1(3), r2(0), r2(3)]\n"
                             "End Sub\n";
  CompiledProgram p(source);
  ASSERT_EQ(p.c.run.err, p.Errors({}));
  EXPECT_EQ(hostrun::StrictCompileErrors(p.c.cText()), "");
  EXPECT_EQ(HostRecordDifferences(source, p.c.cText(), p.c.scratch.Dir()), "");
}

// Two results of the same function cannot both be kept in its one buffer
// while an expression holds them: where the caller has no statement to copy
// them first, the line is refused.
TEST(FunctionResults, TwoResultsInOneExpressionAreRefusedAtTheirLine) {
  CompiledProgram p(kFunctions +
                    "Function Same(ByRef x As String * 20, ByRef y As String * 20) As Byte\n"
                    "  Return 1\n"
                    "End Function\n"
                    "Sub Sum(ByRef x() As Byte, ByRef y() As Byte)\n"
                    "End Sub\n"
                    "Main()\n"
                    "  Dim n As Byte\n"
                    "  If Pick(1) = Pick(2) Then\n    n = 1\n  End If\n"
                    "  n = Same(Pick(1), Pick(2))\n"
                    "  Sum(Row(1), Row(2))\n"
                    "  n = Same(Pick(1), a)\n"
                    "  Sum(Row(1), r2)\n"
                    "End Sub\n");
  EXPECT_EQ(p.c.run.err,
            p.Errors({{41, "string expression doesn't support relative operation!"},
                      {44, "'pick(1)' function result beside another function call is supported in a call "
                           "statement only"},
                      {45, "'row(1)' array function result beside another function call is not supported"}}));
}

// A result passed to a procedure that calls its function again, itself or
// through another procedure, would change under the procedure: the statement
// copies it first. A procedure that does not call the function gets the
// function's own buffer, as before.
TEST(FunctionResults, AResultPassedToAProcedureThatCallsItsFunctionAgainIsCopiedFirst) {
  const std::string source = "' host: serial 0: \"two<one>|one!\"\n" + kFunctions +
                             "Function Around(ByRef x As String * 20) As String\n"
                             "  Dim t As String * 20\n"
                             "  t = Tag(1)\n"
                             "  Return x + t\n"
                             "End Function\n"
                             "Function Plain(ByRef x As String * 20) As String\n"
                             "  Return x + \"!\"\n"
                             "End Function\n"
                             "Main()\n"
                             "  a = Around(Pick(2))\n"
                             "  b = Plain(Pick(1))\n"
                             "  SEROUT 0, BAUD9600, [a, \"|\", b]\n"
                             "End Sub\n";
  CompiledProgram p(source);
  ASSERT_EQ(p.c.run.err, p.Errors({}));
  EXPECT_NE(p.c.cText().find("_COPY_S(plain(pick(1)),b,21);"), std::string::npos);
  EXPECT_EQ(hostrun::StrictCompileErrors(p.c.cText()), "");
  EXPECT_EQ(HostRecordDifferences(source, p.c.cText(), p.c.scratch.Dir()), "");
}

// Where no statement copies first (a condition), or an array's size is not
// one the function's returns agree on, the line is refused saying what to write.
TEST(FunctionResults, AResultThatCannotBeCopiedFirstIsRefusedAtItsLine) {
  CompiledProgram p(kFunctions +
                    "Function Count(ByRef x As String * 20) As Byte\n"
                    "  a = Pick(2)\n"
                    "  Return 3\n"
                    "End Function\n"
                    "Function Either(ByVal k As Byte) As Byte()\n"
                    "  Dim s(1) As Byte\n  Dim l(3) As Byte\n"
                    "  If k = 1 Then Return s\n"
                    "  Return l\n"
                    "End Function\n"
                    "Sub Use(ByRef x() As Byte)\n"
                    "  r1 = Either(2)\n"
                    "End Sub\n"
                    "Main()\n"
                    "  If Count(Pick(1)) = 3 Then\n    a = \"x\"\n  End If\n"
                    "  Use(Either(1))\n"
                    "  Use(Row(1))\n"
                    "End Sub\n");
  EXPECT_EQ(p.c.run.err,
            p.Errors({{48, "'pick(1)' is kept in pick's one buffer, and count calls pick again: copy it into a "
                           "String variable and pass that"},
                      {51, "'either(1)' is kept in either's one buffer, and use calls either again: copy it into "
                           "an array variable and pass that"}}));
}

}  // namespace
}  // namespace brisbc_test
