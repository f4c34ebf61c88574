// Debug statements: the C calls that move the values, and the debug records
// that tell the IDE's terminal how to show or read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_program.h"

namespace brisbc_test {
namespace {

// The program holds thirteen debug statements. Every one of them, even a refused one, gets the
// next id in its `_DEBUG_ID` call, counting from 1, so the statement with `k` is id 7 and the one
// with `5` is id 8. The second field of a record depends on the statement: 1 for debugout and
// debug, 0 for debugin, 6 for keyscan, 3 for debugfile, 2 for debuginfile and 4 for keyin.
TEST(DebugStatements, CallsCommentsAndRecords) {
  // `s` holds 40 characters, so its output is one 24-byte piece at `s+0` and one 16-byte piece at
  // `s+24`, named `_s1` and `_s2` in the record. `t` holds exactly 24 characters and goes in one
  // piece.
  CompiledProgram p(
      "Dim w As Word\n"
      "Dim s As String * 40\n"
      "Dim t As String * 24\n"
      "Dim b(4) As Byte\n"
      "Dim k(4) As Word\n"
      "Const GREETING As String * 8 = \"hello\"\n"
      "Sub Main()\n"
      "  debugout w, \"hi\", s\n"          // 8: a long string goes in pieces
      "  debug (w + 1)\n"                  // 9: whole, a Word's sum in a Long
      "  debugin w\n"                      // 10
      "  keyscan t\n"                      // 11
      "  debugout %dec w, %hex ? w\n"      // 12
      "  debugout b\n"                     // 13
      "  debugout k\n"                     // 14: only byte arrays go without a formatter
      "  debugout %dec ? 5\n"              // 15
      "  call debugout w\n"                // 16
      "  debugfile GREETING, cls, csrxy(1, w)\n"  // 17
      "  debuginfile b\n"                  // 18
      "  keyin t\n"                        // 19
      "  debugout t\n"                     // 20
      "End Sub\n");
  // Only two of these errors come from an item: `k`, a Word array, and the constant after `%DEC
  // ?`. The third is the missing parentheses of `call debugout`.
  EXPECT_EQ(p.c.run.err, p.Errors({{14, "'k' type mismatched"},
                                   {15, "%DEC ? cannot be followed by a constant '5'"},
                                   {16, "syntax error; '(' and ')' expected"}}));
  // Each statement writes `_EIDI(); _DEBUG_ID(n);`, then its calls, then two comment lines: the
  // items and then their types. Input statements pass the variable's address, as in `&w`, `&t` and
  // `&b`. A debugout of the string `t` passes `t` itself with `sizeof(t)`. debugfile replaces
  // `GREETING` with its text in the items line but sends only `w`.
  const std::vector<std::string> c = {
      "unsigned int w;",
      "unsigned char s[41];",
      "unsigned char t[25];",
      "unsigned char b[5];",
      "unsigned int k[5];",
      "//const unsigned char * greeting[9]=\"hello\\0\\0\\0\\0\";",
      "void main() {",
      "    _EIDI(); _DEBUG_ID(1);",
      "    _DEBUG_OUT(&w,sizeof(w));",
      "    _DEBUG_OUT(s+0,24);",
      "    _DEBUG_OUT(s+24,16);",
      "    //w,\"hi\",_s1,_s2",
      "    //word,string 24,string 16",
      "    _EIDI(); _DEBUG_ID(2);",
      "    {",
      "    long _s;",
      "    _s=(long)(w)+1;",
      "    _DEBUG_OUT(&_s,sizeof(_s));",
      "    }",
      "    //_s",
      "    //long",
      "    _EIDI(); _DEBUG_ID(3);",
      "    _DEBUG_IN(&w);",
      "    //w",
      "    //word",
      "    _EIDI(); _DEBUG_ID(4);",
      "    _DEBUG_IN(&t);",
      "    //t",
      "    //string 24",
      "    _EIDI(); _DEBUG_ID(5);",
      "    _DEBUG_OUT(&w,sizeof(w));",
      "    _DEBUG_OUT(&w,sizeof(w));",
      "    //%DEC w,%HEX ? w",
      "    //word,word",
      "    _EIDI(); _DEBUG_ID(6);",
      "    _DEBUG_OUT(b,sizeof(b));",
      "    //b",
      "    //array 5",
      "    _EIDI(); _DEBUG_ID(7);",
      "    _DEBUG_OUT(k,sizeof(k));",
      "    _EIDI(); _DEBUG_ID(8);",
      "    _EIDI(); _DEBUG_ID(9);",
      "    _DEBUG_OUT(&w,sizeof(w));",
      "    //w",
      "    //word",
      "    _EIDI(); _DEBUG_ID(10);",
      "    _DEBUG_OUT(&w,sizeof(w));",
      "    //\"hello\",cls,csrxy(1,w)",
      "    //word",
      "    _EIDI(); _DEBUG_ID(11);",
      "    _DEBUG_IN(&b);",
      "    //b",
      "    //array 5",
      "    _EIDI(); _DEBUG_ID(12);",
      "    _DEBUG_IN(&t);",
      "    //t",
      "    //string 24",
      "    _EIDI(); _DEBUG_ID(13);",
      "    _DEBUG_OUT(t,sizeof(t));",
      "    //t",
      "    //string 24",
      "}",
  };
  // Statement 7 still writes its `_DEBUG_OUT` call but no comment lines. Statement 8 writes only
  // its id.
  EXPECT_EQ(p.CLines(), c);
  // Statements with an item error leave no record; a parenthesis error does.
  const std::vector<std::string> records = {
      "1 1 w,\"hi\",_s1,_s2 | word,string 24,string 16",
      "2 1 _s | long",
      "3 0 w | word",
      "4 6 t | string 24",
      "5 1 %DEC w,%HEX ? w | word,word",
      "6 1 b | array 5",
      "9 1 w | word",
      "10 3 \"hello\",cls,csrxy(1,w) | word",
      "11 2 b | array 5",
      "12 4 t | string 24",
      "13 1 t | string 24",
  };
  // Ids 7 and 8 are missing here, while the C's `_DEBUG_ID` numbers still count every statement.
  EXPECT_EQ(p.DebugRecords(), records);
}

// A string expression and `%REP` followed by a constant are both refused. Neither statement leaves
// a record, so the list is empty.
TEST(DebugStatements, ItemsThatCannotBeSentLeaveNoRecord) {
  CompiledProgram p(
      "Dim s As String * 8\n"
      "Sub Main()\n"
      "  debugout s + \"x\"\n"  // 3
      "  debugout %REP 5\n"     // 4
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{3, "array/string expression not supported"},
                                   {4, "%REP cannot be followed by a constant number '5'"}}));
  EXPECT_TRUE(p.DebugRecords().empty());
}

// The refusal of a user function holds inside the debug statement only: the
// conditions after one in the same block may call the program's functions.
TEST(DebugStatements, UserFunctionsAfterADebugStatementAreAccepted) {
  // `F()` follows a debugout in the `Loop While` condition and in the `ElseIf` condition, and
  // neither is refused. Only the call inside the last debugout is an error.
  CompiledProgram p(
      "Dim n As Byte\n"
      "Function F() As Byte\n"
      "  Return n\n"
      "End Function\n"
      "Sub Main()\n"
      "  Do\n"
      "    debugout \"x\"\n"
      "  Loop While F() = 0\n"
      "  If n = 1 Then\n"
      "    debugout n\n"
      "  ElseIf F() = 2 Then\n"
      "    n = 3\n"
      "  End If\n"
      "  debugout F()\n"  // 14
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{14, "user function in debug command not supported yet"}}));
}

TEST(DebugStatements, IdsEndAt255) {
  std::string source = "Dim w As Word\nSub Main()\n";
  for (int i = 0; i < 256; ++i) source += "  debugout w\n";
  CompiledProgram p(source + "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{258, "Exceeds 255 debug commands"}}));
  // The last three C lines are the type comment of statement 255, the 256th statement's call and
  // the closing brace.
  const std::vector<std::string> c = p.CLines();
  ASSERT_GE(c.size(), 4u);
  // The last statement writes its C call, but no id and no record.
  EXPECT_EQ(c[c.size() - 3], "    //word");
  // No `_EIDI(); _DEBUG_ID` line stands between statement 255's comment and this call.
  EXPECT_EQ(c[c.size() - 2], "    _DEBUG_OUT(&w,sizeof(w));");
  const std::vector<std::string> records = p.DebugRecords();
  // Records stop at id 255, the last statement that was given an id.
  ASSERT_EQ(records.size(), 255u);
  EXPECT_EQ(records.back(), "255 1 w | word");
}

}  // namespace
}  // namespace brisbc_test
