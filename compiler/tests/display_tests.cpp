// The display methods of a display module: each call becomes calls of the
// module's primitives, chosen by the argument's type and split into characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiled_program.h"

namespace brisbc_test {
namespace {

// The program around the statements, and the lines of main that are no trace
// of the catalog (the "//typeof:" and "//lcd," lines).
struct DisplayCompile {
  CompiledProgram p;
  explicit DisplayCompile(const std::string& statements)
      : p("Peripheral lcd As Lcd @ 1\n"
          "Dim a As Byte\nDim b As Byte\nDim c As Byte\nDim w As Word\nDim x As Dword\nDim f As Float\n"
          "Sub Main()\n" +
          statements + "End Sub\n") {}
  // `rfind(prefix, 0) == 0` tests a prefix. Only indented lines, the body of `main`, are kept,
  // with their four spaces removed.
  std::vector<std::string> Written() const {
    std::vector<std::string> out;
    for (const std::string& line : p.CLines())
      if (line.rfind("    //typeof:", 0) != 0 && line.rfind("    //lcd,", 0) != 0 && line.rfind("    ", 0) == 0)
        out.push_back(line.substr(4));
    return out;
  }
  // Four spaces plus `//typeof:` are 13 characters. The six characters after them are kept.
  std::vector<std::string> TypeLines() const {
    std::vector<std::string> out;
    for (const std::string& line : p.CLines())
      if (line.rfind("    //typeof:", 0) == 0) out.push_back(line.substr(13, 6));
    return out;
  }
};

// Arguments go in groups of eight to `Show8B`, and any rest go one at a time to `ShowChar`. Ten
// arguments give one `Show8B` and two `ShowChar` calls.
TEST(DisplayMethods, CharactersGoOneByOneOrEightAtATime) {
  DisplayCompile d(
      "  lcd.displayChar(a, b, c)\n"
      "  lcd.displayChar(a, a, a, a, a, a, a, a, b, c)\n");
  EXPECT_EQ(d.p.c.run.err, d.p.Errors({}));
  const std::vector<std::string> written = {
      "//showChar(a)", "_EIDI(); _M1_ShowChar((a));",
      "//showChar(b)", "_EIDI(); _M1_ShowChar((b));",
      "//showChar(c)", "_EIDI(); _M1_ShowChar((c));",
      "//show8B(a,a,a,a,a,a,a,a)", "_EIDI(); _M1_Show8B((a),(a),(a),(a),(a),(a),(a),(a));",
      "//showChar(b)", "_EIDI(); _M1_ShowChar((b));",
      "//showChar(c)", "_EIDI(); _M1_ShowChar((c));",
  };
  EXPECT_EQ(d.Written(), written);
}

TEST(DisplayMethods, AStringConstantIsSentCharacterByCharacter) {
  DisplayCompile d("  lcd.display(\"Hi, you\")\n  lcd.display(\"a'\\\")\n  lcd.display(\"\xB0\xA1\")\n"
                   "  lcd.display(\",bcdefg,\")\n");
  // A double-byte character is left out.
  EXPECT_EQ(d.p.c.run.err, d.p.Errors({{11, "double byte character is not supported yet"}}));
  const std::vector<std::string> written = {
      "//showChar('H')", "_EIDI(); _M1_ShowChar(('H'));",
      "//showChar('i')", "_EIDI(); _M1_ShowChar(('i'));",
      "//showChar(',')", "_EIDI(); _M1_ShowChar((','));",
      "//showChar(' ')", "_EIDI(); _M1_ShowChar((' '));",
      "//showChar('y')", "_EIDI(); _M1_ShowChar(('y'));",
      "//showChar('o')", "_EIDI(); _M1_ShowChar(('o'));",
      "//showChar('u')", "_EIDI(); _M1_ShowChar(('u'));",
      "//showChar('a')", "_EIDI(); _M1_ShowChar(('a'));",
      "//showChar('\\'')", "_EIDI(); _M1_ShowChar(('\\''));",
      "//showChar('\\\\')", "_EIDI(); _M1_ShowChar(('\\\\'));",
      // A comma is a plain character constant wherever it stands among the eight.
      "//show8B(',','b','c','d','e','f','g',',')",
      "_EIDI(); _M1_Show8B((','),('b'),('c'),('d'),('e'),('f'),('g'),(','));",
  };
  EXPECT_EQ(d.Written(), written);
}

// A constant picks its primitive by its range. 300 is a word, 70000 a dword and -5 a short; these
// three and 5000000000 go to `ShowUnsigned` or `ShowSigned`. A Dword in hex has 8 digits and in
// binary 32 bits, the counts passed with it.
TEST(DisplayMethods, TheArgumentTypeChoosesThePrimitive) {
  DisplayCompile d(
      "  lcd.display(300)\n"         // 9: fits neither byte nor short
      "  lcd.display(70000)\n"       // 10
      "  lcd.display(-5)\n"          // 11
      "  lcd.display(f)\n"           // 12: the digits get a type, so the call translates
      "  lcd.displayhex(x)\n"        // 13
      "  lcd.displaybin(x)\n"        // 14
      "  lcd.displayleft(w, 5)\n"    // 15
      "  lcd.displayright(7, a)\n"   // 16
      "  lcd.displayhex(1, 2)\n"     // 17
      "  lcd.displaybin(1.5)\n"      // 18
      "  lcd.displayChar(a, f)\n"    // 19
      "  lcd.display(5000000000)\n"  // 20
      "  lcd.display(true)\n");      // 21
  EXPECT_EQ(d.p.c.run.err, d.p.Errors({{17, "invalid parameter"},
                                       {18, "invalid prarmeter"},
                                       {19, "invalid 2th parameter"},
                                       {20, "Out of range"},
                                       {21, "invalid parameter"}}));
  // Statements with errors write nothing, so nine calls remain.
  const std::vector<std::string> written = {
      "//showWord(300)", "_EIDI(); _M1_ShowUnsigned((300));",
      "//showDword(70000)", "_EIDI(); _M1_ShowUnsigned((70000));",
      "//showShort(-5)", "_EIDI(); _M1_ShowSigned((-5));",
      "//showReal(f,5)", "_EIDI(); _M1_ShowReal((f),(5));",
      "//showHexDword(x)", "_EIDI(); _M1_ShowHex((x),8);",
      "//showBinDword(x)", "_EIDI(); _M1_ShowBin((x),32);",
      "//showWordLeft(w,5)", "_EIDI(); _M1_ShowLeft((w),(5));",
      "//showByteRight(7,a)", "_EIDI(); _M1_ShowRight((7),(a));",
      "//showInteger(5000000000)", "_EIDI(); _M1_ShowSigned((5000000000));",
  };
  EXPECT_EQ(d.Written(), written);
  // There is one type line per written call, in the same order. The fourth, for the Float `f`, is
  // `"4 0 ff"`.
  const std::vector<std::string> types = {"2 ff f", "4 ff f", "1 ff f", "4 0 ff", "4 ff f",
                                          "4 ff f", "2 3 ff", "0 0 ff", "3 ff f"};
  EXPECT_EQ(d.TypeLines(), types);
}

}  // namespace
}  // namespace brisbc_test
