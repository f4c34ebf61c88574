// What a copy moves, shown by running brisbc's C with the run-time on the
// simulated 16-bit-int chip: arrays of every element size, rows of a
// two-dimensional array and strings filled to their declared length.
#include <gtest/gtest.h>

#include <string>

#include "compiled_program.h"
#include "host_record.h"

namespace brisbc_test {
namespace {

TEST(CopyRuns, ArraysCopyEveryElementAndStringsTakeTheirWholeLength) {
  const std::string source =
      "' host: debug: 1 232 3 241 3\r\n"
      "' host: debug: 2 \"t\" 17 1 0\r\n"
      "' host: debug: 3 0 0 \"`@\"\r\n"
      "' host: debug: 4 209 254 0 0\r\n"
      "' host: serial 0: \"HELLO HELLO HELLO!\"\r\n"
      "Dim now(9) As Word\r\nDim last(9) As Word\r\n"
      "Dim big(4) As Long\r\nDim big2(4) As Long\r\n"
      "Dim f(2) As Float\r\nDim g(2) As Float\r\n"
      "Dim row(3) As Integer\r\nDim grid(1, 3) As Integer\r\n"
      "Dim s As String * 5\r\nDim u As String * 5\r\nDim w As String * 6\r\n"
      "Dim i As Byte\r\n"
      "Sub Main()\r\n"
      "  For i = 0 To 9\r\n    now(i) = 1000 + i\r\n  Next\r\n"
      "  For i = 0 To 4\r\n    big(i) = 70000 + i\r\n  Next\r\n"
      "  f(0) = 1.5\r\n  f(2) = 3.5\r\n"
      "  For i = 0 To 3\r\n    row(i) = -300 - i\r\n  Next\r\n"
      "  last = now\r\n  big2 = big\r\n  g = f\r\n  grid(1) = row\r\n"
      "  s = \"HELLO\"\r\n  u = s\r\n  w = s + \"!\"\r\n"
      "  debugout last(0), last(9)\r\n"
      "  debugout big2(4)\r\n"
      "  debugout g(2)\r\n"
      "  debugout grid(1, 3), grid(0, 3)\r\n"
      "  SEROUT 0, BAUD9600, [s, \" \", u, \" \", w]\r\n"
      "End Sub\r\n";
  CompiledProgram p(source);
  ASSERT_EQ(p.c.run.err, p.Errors({}));
  EXPECT_EQ(HostRecordDifferences(source, p.c.cText(), p.c.scratch.Dir()), "");
}

}  // namespace
}  // namespace brisbc_test
