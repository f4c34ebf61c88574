// Assignments to every kind of target: the C line each writes, its errors,
// and a host C compiler's acceptance of every line written without error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_process.h"
#include "parser_probe.h"
#include "types.h"

namespace brisbc {

namespace {

std::string Error(int line, const std::string& text) {
  return "Error /P.BRB " + std::to_string(line) + " : " + text + "\n";
}

struct AssignmentCase {
  const char* source;
  std::vector<std::string> lines;
  std::string errors;
};

// The C declarations of the probe's variables, for the syntax check.
const char* kDeclarations =
    "int n; unsigned char b; float f; unsigned char s[6], t[6], a[4], c[4], m[2][4]; int* r;\n"
    "unsigned long d; long l; unsigned int u[3], v[3], x[2][3]; unsigned char g, h;\n";

void RunCases(const std::vector<AssignmentCase>& cases) {
  std::string accepted;
  int index = 0;
  for (const AssignmentCase& c : cases) {
    ParserProbe probe(c.source);
    probe.Declare("n", kTypeInteger);
    probe.Declare("b", kTypeByte);
    probe.Declare("f", kTypeFloat);
    probe.Declare("d", kTypeDword);
    probe.Declare("l", kTypeLong);
    probe.Declare("g", kTypeBoolean);
    probe.Declare("h", kTypeBoolean);
    for (const char* name : {"s", "t"}) {
      CSymbol* s = probe.Declare(name, kTypeString);
      s->dimensions = {6};
      s->stringLength = 5;
    }
    probe.Declare("a", kTypeByte)->dimensions = {4};
    probe.Declare("c", kTypeByte)->dimensions = {4};
    probe.Declare("m", kTypeByte)->dimensions = {2, 4};
    probe.Declare("u", kTypeWord)->dimensions = {3};
    probe.Declare("v", kTypeWord)->dimensions = {3};
    probe.Declare("x", kTypeWord)->dimensions = {2, 3};
    probe.Declare("p", kTypePersistentByte)->eepromAddress = 4;
    probe.Declare("q", kTypePersistentFloat)->eepromAddress = 8;
    CSymbol* w = probe.Declare("w", kTypePersistentWord);
    w->eepromAddress = 10;
    w->dimensions = {3};
    probe.Declare("r", kTypeInteger + 100);
    probe.Declare("k", kTypeByte + 50);
    probe.Declare("an0", kTypeByte)->systemConstant = true;
    testing::internal::CaptureStderr();
    probe.Statements();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.errors) << c.source;
    EXPECT_EQ(probe.Lines(), c.lines) << c.source;
    if (!c.errors.empty()) continue;
    accepted += "void case" + std::to_string(index++) + "(void) {\n";
    for (const std::string& line : c.lines) accepted += line + "\n";
    accepted += "}\n";
  }
  EXPECT_EQ(brisbc_test::CSyntaxErrors(kDeclarations, accepted), "");
}

}  // namespace

TEST(Assignments, Scalars) {
  RunCases({
      {"n = 1\nn \\= 4\nn += b\nn -= 2 : n *= 3\n",
       {"_EIDI(); n=1;", "_EIDI(); n/=4;", "_EIDI(); n+=b;", "_EIDI(); n-=2;", "_EIDI(); n*=3;"}, ""},
      {"n /= 2\n", {}, Error(1, "integer doesn't support '/=' operation")},
      {"b = 300\n", {"_EIDI(); b=300;"}, Error(1, "b is out of range (300)")},
      {"r = 1\n", {"_EIDI(); (*r)=1;"}, ""},
      // Constants fold in 64 bits: a value the target holds is taken whole,
      // one it cannot hold is named with its true value.
      {"d = 3600 * 1000000\nd = 65536 * 65535\nd = 4294967295 + 0\n",
       {"_EIDI(); d=3600000000;", "_EIDI(); d=4294901760;", "_EIDI(); d=4294967295;"}, ""},
      {"l = -2147483647 - 1\nl = 2147483646 + 1\n", {"_EIDI(); l=-2147483648;", "_EIDI(); l=2147483647;"}, ""},
      {"d = 70000 * 70000\n", {"_EIDI(); d=4900000000;"}, Error(1, "d is out of range (4900000000)")},
      {"l = 2147483647 + 1\n", {"_EIDI(); l=2147483648;"}, Error(1, "l is out of range (2147483648)")},
      {"d = 0 - 1\n", {"_EIDI(); d=-1;"}, Error(1, "d is out of range (-1)")},
      {"n = 200 * 200\n", {"_EIDI(); n=40000;"}, Error(1, "n is out of range (40000)")},
      // Past 64 bits there is no true value to write.
      {"d = 4294967296 * 4294967296\n", {"_EIDI(); d=4294967296*4294967296;"},
       Error(1, "Overflow in a constant expression!")},
      {"call n = 1\n", {"_EIDI(); n=1;"}, Error(1, "'call' sytax error!")},
      {"u(1) ? 1\n", {"_EIDI(); u[1];"}, Error(1, "invalid Assign operator")},
  });
}

// A sum or product of C ints that may pass an int's range is taken in long
// where the value goes into a Long, DWord or Float, and of Bytes it wraps in
// unsigned arithmetic elsewhere; a signed value beside a DWord goes to the
// run-time's routines that keep its whole value, or is refused where none does.
TEST(Assignments, WideTargetsAndMixedSigns) {
  const std::string mixed = "a sum, difference or product of a signed value and a DWord may lie below 0 or past "
                            "2147483647 and cannot be ";
  const std::string store = " here: give it to a Long or a DWord variable first";
  RunCases({
      {"l = b * b\nd = n + n\nf = b * 200\nl += b * b\nl = b + 1\nl = a(b * b)\n",
       {"_EIDI(); l=(long)(b)*b;", "_EIDI(); d=(long)(n)+n;", "_EIDI(); f=(long)(b)*200;", "_EIDI(); l+=(long)(b)*b;",
        "_EIDI(); l=b+1;", "_EIDI(); l=a[(int)((unsigned)(b)*b)];"},
       ""},
      {"n = b * b\nn = n * n\nb *= 200\nb += 10\nn += b\n",
       {"_EIDI(); n=(int)((unsigned)(b)*b);", "_EIDI(); n=n*n;", "_EIDI(); b=(int)((unsigned)(b)*200);",
        "_EIDI(); b+=10;", "_EIDI(); n+=b;"},
       ""},
      {"f = l + d\nl = l - d\nd = d - n\nd = d * -3\nf += d - l\n",
       {"_EIDI(); f=_MX_FLOAT(0,(long)(l),d);", "_EIDI(); l=_MX(1,(long)(l),d);", "_EIDI(); d=_MX(2,(long)(n),d);",
        "_EIDI(); d=_MX(3,(long)(-3),d);", "_EIDI(); f=_ADD(f,_MX_FLOAT(2,(long)(l),d));"},
       ""},
      {"g = l + d < 0\nh = 3000000000 <= (d - n)\ng = d * l = d\n",
       {"_EIDI(); g=(_MX_CMPS(0,(long)(l),d,(long)(0))<0);", "_EIDI(); h=(_MX_CMPU(2,(long)(n),d,3000000000)>=0);",
        "_EIDI(); g=(_MX_CMPU(3,(long)(l),d,d)==0);"},
       ""},
      // A refused operation writes its left operand alone.
      {"l = (l + d) \\ 2\n", {"_EIDI(); l=(_MX(0,(long)(l),d));"}, Error(1, mixed + "divided" + store)},
      {"g = l + d < n + d\n", {"_EIDI(); g=_MX(0,(long)(l),d);"},
       Error(1, mixed + "compared with another such value" + store)},
  });
}

// A constant, declared or of the System definition, has nothing to write to:
// every operator is refused and no line is written; reading one stays.
// A Boolean holds the language's truth values only: a number given to it
// becomes 1 when it is not 0, so that it equals True and Xor True clears it.
TEST(Assignments, BooleansTakeTruthValues) {
  RunCases({
      {"g = b and 4\n", {"_EIDI(); g=(b&4)!=0;"}, ""},
      {"g = n\n", {"_EIDI(); g=(n)!=0;"}, ""},
      {"g = 5\n", {"_EIDI(); g=1;"}, ""},
      {"g = 0\n", {"_EIDI(); g=0;"}, ""},
      {"g = \"A\"c\n", {"_EIDI(); g=('A')!=0;"}, ""},
      {"g = n > 1\n", {"_EIDI(); g=n>1;"}, ""},
      {"g = h\n", {"_EIDI(); g=h;"}, ""},
      {"g = h xor 1\n", {"_EIDI(); g=h^1;"}, ""},
  });
}

TEST(Assignments, ConstantsAreRefused) {
  RunCases({
      {"k = 1\n", {}, Error(1, "'k' is a constant and cannot be assigned")},
      {"k += b\n", {}, Error(1, "'k' is a constant and cannot be assigned")},
      {"AN0 = 3\n", {}, Error(1, "'AN0' is a constant and cannot be assigned")},
      {"b = an0\n", {"_EIDI(); b=an0;"}, ""},
  });
}

TEST(Assignments, Floats) {
  RunCases({
      {"f = 2\nf += 1.5\nf -= 2\nf *= f\nf /= 2.5\n",
       {"_EIDI(); f=2.0;", "_EIDI(); f=_ADD(f,1.5);", "_EIDI(); f=_SUB(f,2.0);", "_EIDI(); f=_MUL(f,f);",
        "_EIDI(); f=_DIV(f,2.5);"},
       ""},
      // An integer variable is no constant: C converts it.
      {"f = n\nf += n\n", {"_EIDI(); f=n;", "_EIDI(); f+=n;"}, ""},
      {"f \\= 2\n", {"_EIDI(); "}, Error(1, "float doesn't support '\\=' operation")},
  });
}

TEST(Assignments, PersistentTargets) {
  RunCases({
      {"p = 3\n", {"_EIDI(); _POKEBYTE(4,3);"}, ""},
      {"q = 2\nq = f\n", {"_EIDI(); _POKEFLOAT(8,2);", "_EIDI(); _POKEFLOAT(8,f);"}, ""},
      {"w(2) = n\n", {"_EIDI(); _POKEWORD(10+(2)*2,n);"}, ""},
      {"p += 3\n", {}, Error(1, "Persistent type variable doesn't support operands of +=")},
      {"q = n\n", {}, Error(1, "Type mismatched!")},
  });
}

TEST(Assignments, ArraysAndStringCopies) {
  RunCases({
      // The run-time copies bytes: the count is the target's size in bytes,
      // whatever its element type.
      {"a = c\nm(1) = a\n", {"_EIDI(); _COPY_A(c,a,sizeof(a));", "_EIDI(); _COPY_A(a,m[1],sizeof(m[1]));"}, ""},
      {"u = v\nx(1) = u\n", {"_EIDI(); _COPY_A(v,u,sizeof(u));", "_EIDI(); _COPY_A(u,x[1],sizeof(x[1]));"}, ""},
      // String copies count bytes with the end mark: all five characters move.
      {"s = t\n", {"_EIDI(); _COPY_S(t,s,6);"}, ""},
      // The concatenation builds in _tmpS0; the copy moves it into the target.
      {"s = t + \"AB\"\n",
       {"{", "unsigned char _tmpS0[6];", "_tmpS0[0]=0;",
        "_EIDI(); \n{\nunsigned char _tmpSS1[3]=\"AB\";\n_CONCATE(_tmpS0,t,sizeof(_tmpS0));"
        "_CONCATE(_tmpS0,_tmpSS1,sizeof(_tmpS0));\n}\n _COPY_S(_tmpS0,s,6);",
        "}"},
       ""},
      {"a += c\n", {}, Error(1, "array/string doesn't support operands of +=")},
      {"s -= t\n", {}, Error(1, "array/string doesn't support operands of -=")},
      {"m = a\n", {}, Error(1, "operands of = have illegal types")},
  });
}

// A String * 5 has six bytes: five characters and the end mark.
TEST(Assignments, StringConstantsFillTheTarget) {
  RunCases({
      {"s = \"AB\"\n", {"_EIDI(); s[0]='A'; s[1]='B'; s[2]='\\0'; s[3]='\\0'; s[4]='\\0'; s[5]='\\0'; "}, ""},
      {"s = \"\"\n", {"_EIDI(); s[0]='\\0'; s[1]='\\0'; s[2]='\\0'; s[3]='\\0'; s[4]='\\0'; s[5]='\\0'; "}, ""},
      {"s = \"A'\\\"\n",
       {"_EIDI(); s[0]='A'; s[1]='\\''; s[2]='\\\\'; s[3]='\\0'; s[4]='\\0'; s[5]='\\0'; "}, ""},
      // A backslash is a character of its own; a doubled quote is one quote.
      {"s = \"\\x\"\"1\"\n",
       {"_EIDI(); s[0]='\\\\'; s[1]='x'; s[2]='\\\"'; s[3]='1'; s[4]='\\0'; s[5]='\\0'; "}, ""},
      {"s = \"HELLO\"\n", {"_EIDI(); s[0]='H'; s[1]='E'; s[2]='L'; s[3]='L'; s[4]='O'; s[5]='\\0'; "}, ""},
      {"s = \"AB\"\"CD\"\n",
       {"_EIDI(); s[0]='A'; s[1]='B'; s[2]='\\\"'; s[3]='C'; s[4]='D'; s[5]='\\0'; "}, ""},
      {"s = \"ABCDEF\"\n", {"_EIDI(); s[0]='A'; s[1]='B'; s[2]='C'; s[3]='D'; s[4]='E'; s[5]='\\0'; "},
       Error(1, "String size is unmatched!")},
      {"s = \"A\xC4\xB1Z\"\n",
       {"_EIDI(); s[0]='A'; s[1]='Z'; s[2]='\\0'; s[3]='\\0'; s[4]='\\0'; s[5]='\\0'; "},
       Error(1, "double byte character is not supported yet")},
  });
}

// The longest strings hold 256 bytes: indexes of one, two and three digits.
TEST(Assignments, StringConstantsReachEveryIndex) {
  ParserProbe probe("z = \"ABCDEFGHIJKL\"\n");
  CSymbol* z = probe.Declare("z", kTypeString);
  z->dimensions = {256};
  z->stringLength = 255;
  testing::internal::CaptureStderr();
  probe.Statements();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::string expected = "_EIDI(); ";
  for (int i = 0; i < 256; ++i) {
    const std::string body = i < 12 ? std::string(1, static_cast<char>('A' + i)) : "\\0";
    expected += "z[" + std::to_string(i) + "]='" + body + "'; ";
  }
  EXPECT_EQ(probe.Lines(), std::vector<std::string>{expected});
}

}  // namespace brisbc
