// What a copy moves, shown by running brisbc's C on the host with the
// run-time library's own source: arrays of every element size, rows of a
// two-dimensional array and strings filled to their declared length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "compiled_program.h"

namespace brisbc_test {
namespace {

std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Builds brisbc's C (its main renamed, the target header in front, as the
// event OS has it), the run-time's strings.c and
// `harness` with the host compiler, strict about pointer types, and runs the
// result; returns what it printed, or the compiler's complaint.
std::string BuildAndRun(const std::string& cText, const std::string& harness) {
  Scratch s;
  s.Write("prog.c", "#include <_Header16.H>\n" + cText);
  s.Write("harness.c", harness);
  const std::string cc = ShellQuote(BRISBC_HOST_CC) + " -std=c99 -Wno-main -Werror=incompatible-pointer-types -Werror=implicit-function-declaration -I " +
                         ShellQuote(BRISBC_TARGET_INCLUDE);
  const std::string cmd = "cd " + ShellQuote(s.Dir()) + " && { timeout 20 " + cc + " -Dmain=program_main -c prog.c" +
                          " && timeout 20 " + cc + " -c " + ShellQuote(BRISBC_RUNTIME_SOURCE "/strings.c") +
                          " && timeout 20 " + cc + " harness.c prog.o strings.o -o run && timeout 20 ./run; } >.out 2>&1";
  const int status = std::system(cmd.c_str());
  const std::string out = s.Read(".out");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "failed: " + out;
  return out;
}

TEST(CopyRuns, ArraysCopyEveryElementAndStringsTakeTheirWholeLength) {
  CompiledProgram p(
      "Dim now(9) As Word\r\nDim last(9) As Word\r\n"
      "Dim big(4) As Long\r\nDim big2(4) As Long\r\n"
      "Dim f(2) As Float\r\nDim g(2) As Float\r\n"
      "Dim row(3) As Integer\r\nDim grid(1, 3) As Integer\r\n"
      "Dim s As String * 5\r\nDim u As String * 5\r\nDim w As String * 6\r\n"
      "Sub Main()\r\n"
      "  last = now\r\n  big2 = big\r\n  g = f\r\n  grid(1) = row\r\n  s = \"HELLO\"\r\n  u = s\r\n  w = s + \"!\"\r\n"
      "End Sub\r\n");
  ASSERT_EQ(p.c.run.err, p.Errors({}));
  const std::string harness = R"(#include <stdio.h>
#include <string.h>
extern unsigned int now[10], last[10];
extern long big[5], big2[5];
extern float f[3], g[3];
extern int row[4], grid[2][4];
extern unsigned char s[6], u[6], w[7];
void program_main(void);
void _EIDI(void) {}
int main(void) {
  int i;
  for (i = 0; i < 10; i++) now[i] = 1000 + i;
  for (i = 0; i < 5; i++) big[i] = 70000L + i;
  for (i = 0; i < 3; i++) f[i] = 1.5f + i;
  for (i = 0; i < 4; i++) row[i] = -300 - i;
  program_main();
  for (i = 0; i < 10; i++) if (last[i] != now[i]) printf("last(%d)=%u ", i, last[i]);
  for (i = 0; i < 5; i++) if (big2[i] != big[i]) printf("big2(%d)=%ld ", i, big2[i]);
  for (i = 0; i < 3; i++) if (g[i] != f[i]) printf("g(%d)=%g ", i, g[i]);
  for (i = 0; i < 4; i++) if (grid[1][i] != row[i] || grid[0][i] != 0) printf("grid(_,%d) ", i);
  printf("s=%s u=%s w=%s\n", (const char*)s, (const char*)u, (const char*)w);
  return 0;
}
)";
  EXPECT_EQ(BuildAndRun(p.c.cText(), harness), "s=HELLO u=HELLO w=HELLO!\n");
}

}  // namespace
}  // namespace brisbc_test
