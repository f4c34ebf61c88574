// Expressions, primaries and directives through the compiler: each case is
// the expression of an "#elif" line after a branch that is taken, which the
// C preprocessor does not read (or a few directive lines), and the C line or
// error it must give. System variables of the catalog stand in for
// declared variables: f and g float, i and n integer, a and b string, b1 and
// b2 boolean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_process.h"

namespace brisbc_test {
namespace {

const std::vector<std::string> kSystemVariables = {
    "BRISBC_STANDIN_VARIABLES=f=float;g=float;i=integer;n=integer;a=string;b=string;"
    "b1=boolean;b2=boolean;u=word;s=short;l=long;d=dword"};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

const std::string kMain = "Sub Main()\nEnd Sub\n";
const std::string kMainC = "void main() {\r\n}\r\n";

struct ExprCase {
  const char* expression;
  const char* c;  // the text after "#elif "
};

// Compiles all cases as one program, one "#elif" line each, and compares the
// C line of each case.
void CheckExpressions(const std::vector<ExprCase>& cases) {
  std::string source;
  for (const ExprCase& k : cases) source += std::string("#if 1\n#elif ") + k.expression + "\n#endif\n";
  Compiled c;
  Compile(c, source + kMain, kSystemVariables);
  EXPECT_EQ(c.run.err, Trace({}, 0));
  const std::string text = c.cText();
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  ASSERT_EQ(lines.size(), cases.size() * 3 + 2);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(lines[3 * i + 1], std::string("#elif ") + cases[i].c) << cases[i].expression;
}

TEST(Expressions, ConstantsFold) {
  CheckExpressions({
      {"2 * 3 * 4", "24"},
      {"1 + 2 + 3", "6"},
      {"1 or 2 or 4", "7"},
      {"6 and 3 xor 1", "3"},
      {"7 \\ 2", "3"},
      {"-7 \\ 2", "-3"},
      {"7 mod 2", "1"},
      // The text keeps the whole 64-bit value.
      {"3000000000 + 0", "3000000000"},
      {"70000 * 70000", "4900000000"},
      {"2147483647 + 1", "2147483648"},
      {"1 << 40", "1099511627776"},
      {"1 < 2", "1"},
      {"2 <= 1", "0"},
      {"3 = 4", "0"},
      {"3 <> 4", "1"},
      {"1 << 4 >> 2", "4"},
      {"1 << 70", "0"},
      {"-1 >> 200", "-1"},
      {"-8 >> 1", "-4"},
      {"not 0", "1"},
      {"not 5", "0"},
      {"not 1 < 2", "0"},
      // "not" reads the 64-bit register, not the 32-bit text "0".
      {"not 4294967296 + 0", "0"},
      {"-5", "-5"},
      {"- -5 + 1", "6"},
      {"~0 + 1", "0"},
      {"!0 + 1", "2"},
      {"&hFF + 0x10 + &o17 + &b101", "291"},
      {"\"A\"c + 1", "66"},
      {"true and false", "0"},
      {"true or false", "1"},
      {"1.5 * 2", "3.000000"},
      {"1.5 + 2", "3.5"},
      {"1 + 0.25", "1.25"},
      {"1.0 + 2.0", "3.0"},
      {"2 * 1.5 * 3", "9.000000"},
      {"1 + 1.5 + 1", "3.5"},
      {"3 / 2.0", "1.500000"},
      {"(1 + 2)", "3"},
      {"(2) * (3 + 1)", "8"},
      {"pi", "3.14159265"},
      {"-1.5", "-1.5"},
      {"1.5E-3", "1.5E-3"},
  });
}

TEST(Expressions, OperatorsAndRunTimeCalls) {
  CheckExpressions({
      {"i * f", "_MUL(i,f)"},
      {"2 * f", "_MUL(2.0,f)"},
      {"f / 2", "_DIV(f,2.0)"},
      {"f * g * 2", "_MUL(_MUL(f,g),2.0)"},
      {"f + 1", "_ADD(f,1.0)"},
      {"1.5 + f", "_ADD(1.5,f)"},
      {"i - f", "_SUB(i,f)"},
      {"f < 1", "_FLT(f,1.0)"},
      {"1 >= f", "_FGE(1.0,f)"},
      {"f > g", "_FGT(f,g)"},
      {"f <= 2.5", "_FLE(f,2.5)"},
      {"f = 1", "_FEQ(f,1)"},
      {"f <> g", "_FNE(f,g)"},
      {"-f", "_NEGATE(f)"},
      {"+f", "f"},
      {"(f)", "f"},
      {"i + 1", "i+1"},
      // A literal's text is its value's: no leading zeros, decimal for any base.
      {"i + 007", "i+7"},
      {"i + 0", "i+0"},
      {"i + 10", "i+10"},
      {"i + &h1F", "i+31"},
      {"i + 123456789012345678", "i+123456789012345678"},
      {"i + 9223372036854775807", "i+9223372036854775807"},
      {"(i + 1) * 2", "(i+1)*2"},
      {"i \\ n", "i/n"},
      {"i mod n", "i%n"},
      {"i << n", "i<<n"},
      {"i = n", "i==n"},
      {"i <> n", "i!=n"},
      {"i >= n", "i>=n"},
      {"n and 3", "n&3"},
      {"i or n", "i|n"},
      {"i xor n", "i^n"},
      {"b1 and b2", "b1&&b2"},
      {"b1 or b2", "b1||b2"},
      {"b1 xor b2", "b1^b2"},
      {"not i", "!(i)"},
      {"-i", "-i"},
      {"~i + 1", "~i+1"},
      {"a = b", "_COMPARE(a,b)"},
      {"a <> b", "!_COMPARE(a,b)"},
  });
}

// And, Or and Xor share one level read from left to right; C ranks them, so
// a chain of different ones keeps what stands before each in parentheses.
TEST(Expressions, LogicOperatorsReadLeftToRight) {
  CheckExpressions({
      {"b1 or b2 and b1", "(b1||b2)&&b1"},
      {"b1 and b2 or b1", "(b1&&b2)||b1"},
      {"b1 and b2 xor b1", "(b1&&b2)^b1"},
      {"i or n and 3", "(i|n)&3"},
      {"i * 2 or n and i * 2 + 1 xor 1", "((i*2|n)&i*2+1)^1"},
      {"b1 and b2 and b1", "b1&&b2&&b1"},
      {"i or n or 3", "i|n|3"},
      {"6 or 1 and 3", "3"},
  });
}

// An Integer beside a Word is compared and divided in a type that holds
// both, as a folded constant operation is: C would take them unsigned.
TEST(Expressions, MixedSignednessOperations) {
  CheckExpressions({
      {"i < u", "(long)(i)<(long)(u)"},
      {"u >= i + 1", "(long)(u)>=(long)(i+1)"},
      {"u > -1", "(long)(u)>(long)(-1)"},
      {"s <> u", "(long)(s)!=(long)(u)"},
      {"u < 5", "u<5"},
      {"u = u", "u==u"},
      {"i < n", "i<n"},
      {"-1 < 5", "1"},
      {"i \\ u", "(long)(i)/(long)(u)"},
      {"i mod u", "(long)(i)%(long)(u)"},
      {"u \\ -2", "(long)(u)/(long)(-2)"},
      {"u \\ 2", "u/2"},
      // A sum or product holds the value too, and so does a group that holds one.
      {"i * u", "(long)(i)*(long)(u)"},
      {"(i + u) \\ 4", "((long)(i)+(long)(u))/4"},
      {"i < u + 2", "(long)(i)<(long)(u+2)"},
      // Minus a Word is the difference 0 - u of its 16 bits, as C takes it.
      {"-u", "-u"},
      {"l < u", "l<u"},
      // Beside a DWord no C type holds both: the run-time compares and divides.
      {"-1 < d", "(_CMP_SU((long)(-1),d)<0)"},
      {"d > i", "(_CMP_SU((long)(i),d)<0)"},
      {"l = d", "(_CMP_SU((long)(l),d)==0)"},
      {"l \\ d", "_DIV_SU((long)(l),d)"},
      {"d mod i", "_MOD_US(d,(long)(i))"},
      {"d + i", "d+i"},
      {"d < 5", "d<5"},
  });
}

TEST(Expressions, StringConcatenation) {
  struct Case {
    const char* prelude;
    const char* expression;
    const char* c;
  };
  const Case cases[] = {
      {"", "a + \"xy\" + b",
       "\r\n{\r\nunsigned char _tmpSS1[3]=\"xy\";\r\n"
       "_CONCATE(_tmpS0,a,sizeof(_tmpS0));_CONCATE(_tmpS0,_tmpSS1,sizeof(_tmpS0));\r\n}\r\n"
       "_CONCATE(_tmpS0,b,sizeof(_tmpS0));"},
      // A named string constant opens and closes its block as a literal does.
      {"#define S \"a\"\"\"\n", "s + a",
       "\r\n{\r\nunsigned char _tmpSS0[3]=\"a\\\"\";\r\n"
       "_CONCATE(_tmpS0,_tmpSS0,sizeof(_tmpS0));_CONCATE(_tmpS0,a,sizeof(_tmpS0));\r\n}\r\n"},
      // A parenthesised group builds its own buffer first.
      {"", "a + (b + a)",
       "_CONCATE(_tmpS1,b,sizeof(_tmpS1));_CONCATE(_tmpS1,a,sizeof(_tmpS1));"
       "_CONCATE(_tmpS0,a,sizeof(_tmpS0));_CONCATE(_tmpS0,_tmpS1,sizeof(_tmpS0));"},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, std::string(k.prelude) + "#if 1\n#elif " + k.expression + "\n#endif\n" + kMain, kSystemVariables);
    EXPECT_EQ(c.run.err, Trace({}, 0)) << k.expression;
    const std::string cText = c.cText();
    const std::size_t at = cText.find("#if 1\r\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(cText.substr(at), std::string("#if 1\r\n#elif ") + k.c + "\r\n#endif\r\n" + kMainC) << k.expression;
  }
}

TEST(Expressions, TypeErrors) {
  struct Case {
    const char* expression;
    const char* message;
  };
  const Case cases[] = {
      {"i / 2", "integer doesn't support '/' operation"},
      {"f \\ 2.0", "float doesn't support '\\' operation"},
      {"f mod 2", "float type doesn't support mod operation"},
      {"i < 1.5", "Operand type of expression are mismatched!"},
      {"i = 1.5", "Operand type of expression are mismatched!"},
      {"a = \"x\"", "Constant string doesn't support relative operation!"},
      {"(a + b) = b", "string expression doesn't support relative operation!"},
      {"~f", "float type doesn't support '~'!"},
      {"!f", "float type doesn't support '!'!"},
      {"-a", "string/array doesn't support '-'"},
      {"b1 + 1", "illegal operation for bit variable"},
      {"b1 * 2", "illegal operation for bit variable"},
      {"b1 < b2", "illegal operation for bit variable"},
      {"b1 << 1", "boolean type doesn't support shift operation!"},
      {"f << 1", "float type doesn't support shift operation!"},
      {"f and 1", "float type doesn't support logic operation!"},
      {"a * 2", "array/string doesn't support Mul/Div/Mod operation!"},
      {"a << 2", "array/string doesn't support shift operation!"},
      {"a < b", "array/string doesn't support relative operation!"},
      {"a and b", "array/string doesn't support logic operation!"},
      {"a - b", "minus operation not support yet"},
      {"x + 1", "x is undeclared"},
      // Folds that would divide by zero or overflow are refused, not folded.
      {"7 \\ 0", "Division by zero in a constant expression!"},
      {"7 mod (1 - 1)", "Division by zero in a constant expression!"},
      {"1.5 / 0", "Division by zero in a constant expression!"},
      {"-9223372036854775808 \\ -1", "Overflow in a constant division!"},
  };
  // All in one program: each case on its own "#if" line, each error on its line.
  std::string source;
  std::vector<std::pair<int, std::string>> errors;
  int line = 1;
  for (const Case& k : cases) {
    source += std::string("#if ") + k.expression + "\n#endif\n";
    errors.emplace_back(line, k.message);
    line += 2;
  }
  Compiled c;
  Compile(c, source + kMain, kSystemVariables);
  EXPECT_EQ(c.run.err, ErrorTrace(c, errors));
}

TEST(Expressions, RefusedFoldsKeepTheOperation) {
  Compiled c;
  Compile(c, "#if 7 \\ 0\n#elif 7 mod 0 + 1\n#endif\n" + kMain, kSystemVariables);
  EXPECT_EQ(c.cText(), "#if 7/0\r\n#elif 7%0+1\r\n#endif\r\n" + kMainC);
}

TEST(Directives, LinesSymbolsAndGlobalDefinitions) {
  Compiled c;
  const std::string source =
      "#define N 5\n#define F 1.5\n#define S \"hi\"\n#define C \"q\"c\n#define E\n#define H -&h10\n"
      "#ifdef N\n#ifndef Q\n#if N + H\n#elif F * 2\n#else\n#endif\n#endif\n#endif\n#undef N\n" + kMain;
  Compile(c, source, {"BRISBC_STANDIN_LOG=" + c.scratch.Path("calls.log")});
  EXPECT_EQ(c.run.err, Trace({}, 0));
  const std::string lines[] = {"#define n 5", "#define f 1.5", "#define s \"hi\"", "#define c 'q'",
                               "#define e",   "#define h -0x10", "#ifdef n",        "#ifndef q",
                               "#if -11",     "#elif 3.000000", "#else",          "#endif",
                               "#endif",      "#endif",          "#undef n"};
  std::string expectedC, expectedCalls = "InitialGlobalList\n";
  for (const std::string& l : lines) {
    expectedC += l + "\r\n";
    expectedCalls += "WriteGlobalDefine " + l + "\n";
  }
  EXPECT_EQ(c.cText(), expectedC + kMainC);
  // Look-ups of names in the catalog aside, the calls come in this order.
  std::string calls;
  for (const std::string& line : SplitLines(c.scratch.Read("calls.log")))
    if (line.rfind("GetArgDefine", 0) != 0) calls += line + "\n";
  EXPECT_EQ(calls, expectedCalls + "SaveRunTimeList\nFreeRunTimeEventList\n");
}

TEST(Directives, NestingAndNames) {
  struct Case {
    const char* source;
    std::vector<std::pair<int, std::string>> errors;
  };
  const Case cases[] = {
      {"#if 1\n#else\n#else\n#endif\n", {{3, "#else after #else"}}},
      {"#endif\n", {{1, "#endif with no #if/#ifdef/#ifndef"}}},
      {"#else\n", {{1, "#else with no #if/#ifdef/#ifndef"}}},
      {"#if 1\n#else\n#elif 2\n#endif\n", {{3, "#elif with no #if/#ifdef/#ifndef"}}},
      {"#elif 2\n", {{1, "#elif with no #if/#ifdef/#ifndef"}}},
      // One #endif closes one block; the other stays open to the end.
      {"#if 1\n#if 2\n#endif\n", {{6, "Unterminated #if/#ifdef/#ifndef"}}},
      {"#define E\n#if E\n#endif\n", {{2, "e is undeclared"}}},
      {"#define Q 1\n#undef Q\n#if Q\n#endif\n", {{3, "q is undeclared"}}},
      {"#define N 1\n#define n 2\n", {{2, "name declared twice"}}},
      {"#define X 12ab\n", {{1, "'12ab' is a preprocessing number but an invalid integer constant"}}},
      // A syntax error names the line of the token it stands at: after the line feed.
      {"#define X +\n", {{2, "invalid number"}}},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, k.source + kMain, kSystemVariables);
    EXPECT_EQ(c.run.err, ErrorTrace(c, k.errors)) << k.source;
  }
}

TEST(Directives, SystemVariablesAreAskedOnceAndNamedConstantsFold) {
  Compiled c;
  Compile(c, "#define K 3\n#if i + i + k\n#endif\n" + kMain,
          {kSystemVariables[0], "BRISBC_STANDIN_LOG=" + c.scratch.Path("calls.log")});
  EXPECT_EQ(c.run.err, Trace({}, 0));
  EXPECT_EQ(c.cText(), "#define k 3\r\n#if i+i+3\r\n#endif\r\n" + kMainC);
  // The first use declares the System variable in the scope it is met in.
  const std::string log = c.scratch.Read("calls.log");
  EXPECT_EQ(log.find("GetVariableDefine i"), log.rfind("GetVariableDefine i"));
}

// A name stands for the definition in force where it is used: a later
// definition after #undef, or a procedure's own, never an earlier one or
// one of a procedure above. The size of a String parameter is the one in
// force at the procedure's head, wherever it is called; a call above the head
// that took another size for it is refused at the head.
TEST(Directives, NamesTakeTheDefinitionInForce) {
  struct Case {
    std::string source;
    std::string c;  // a line the C must hold
    std::vector<std::pair<int, std::string>> errors = {};
  };
  const std::string fill = "Sub Fill(ByRef t As String * N)\nt = \"1\"\nEnd Sub\n";
  const std::string callFill = "Sub Main()\nFill(\"ab\")\nEnd Sub\n";
  const Case cases[] = {
      {"#define SPEED 3\n#undef SPEED\n#define SPEED 5\n" + kMain +
           "Sub Show()\nDim s As Byte\ns = SPEED\nEnd Sub\n",
       "s=5;"},
      {"#define T \"ab\"\n#undef T\n#define T \"xyz\"\n" + kMain +
           "Sub Show()\nDim s As String * 9\ns = T\nEnd Sub\n",
       "\"xyz\""},
      {"Sub Inner()\n#define N 4\nEnd Sub\n#define N 8\n" + kMain + "Sub Show()\nDim s As Byte\ns = N\nEnd Sub\n",
       "s=8;"},
      {"#define N 8\n" + kMain + "Sub Show()\n#define N 4\nDim s As Byte\ns = N\nEnd Sub\n", "s=4;"},
      {"#define N 8\n" + fill + "#undef N\n#define N 4\n" + callFill, "_kept1[9]"},
      {"#define N 8\n" + callFill + fill, "_kept1[9]"},
      {"#define N 8\n" + callFill + "#undef N\n#define N 4\n" + fill, "",
       {{7, "the size of t is 4 here and 8 where fill is called above"}}},
  };
  for (const Case& k : cases) {
    Compiled c;
    Compile(c, k.source);
    EXPECT_EQ(c.run.err, ErrorTrace(c, k.errors)) << k.source;
    EXPECT_NE(c.cText().find(k.c), std::string::npos) << k.source << c.cText();
  }
}

}  // namespace
}  // namespace brisbc_test
