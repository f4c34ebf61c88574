// Persistent variables through the compiler: EEPROM addresses, the initial
// data in the catalog's ROM-data list and the C trace of it, and reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiled_program.h"

namespace brisbc_test {
namespace {

using Errors = std::vector<std::pair<int, std::string>>;

// Appended to each test source so every program has a Main.
const std::string kMain = "Sub Main()\nEnd Sub\n";

// The address is narrowed to a byte, matching the 256-byte space, and the bytes are copied into
// the record's fixed data array, so a test must pass no more bytes than that array holds.
catalog::RomDataRecord Rom(int address, std::vector<std::uint8_t> bytes) {
  catalog::RomDataRecord r;
  r.address = static_cast<std::uint8_t>(address);
  std::copy(bytes.begin(), bytes.end(), r.data.begin());
  r.length = static_cast<std::uint8_t>(bytes.size());
  return r;
}

// Addresses follow declaration order: a at 0, b at 1-2, pad's 7 bytes at 3-9, p's 4×5 words at
// 10-49, c at 50-53, ch at 54 and n at 55. Reading p(i, j) is 10 + i×5×2 + j×2, a row of 5 words
// being 10 bytes.
TEST(Persistent, AddressesInitialDataAndReads) {
  CompiledProgram p(
      "Dim a As PersistentByte = 7\n"
      "Dim b As PersistentWord = 4660\n"
      "Dim pad(6) As PersistentByte\n"
      "Dim p(3, 4) As PersistentWord\n"
      "Dim c As PersistentLong = -2\n"
      "Dim ch As PersistentShort = \"A\"c\n"
      "Dim n As PersistentInteger\n"
      "Sub Work()\n  Dim i As Integer\n  Dim j As Integer\n"
      "  Dim x As Byte = a\n  Dim y As Word = b\n  Dim z As Word = p(i, j)\n"
      "  Dim sl As Long = c\n  Dim ss As Integer = ch\n  Dim si As Long = n\nEnd Sub\n" +
      kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  // Only initialised variables write ROM data, with bytes low first: 4660 is 0x1234, giving 34 12,
  // and -2 as a Long gives FE FF FF FF.
  const std::vector<std::string> c = {
      "//WriteROMData(0,07 ,1);",
      "//WriteROMData(1,34 12 ,2);",
      "//WriteROMData(50,FE FF FF FF ,4);",
      "//WriteROMData(54,41 ,1);",
      "void work() {",
      "    int i=0;",
      "    int j=0;",
      "    unsigned char x=_PEEKBYTE(0);",
      "    unsigned int y=_PEEKWORD(1);",
      "    unsigned int z=_PEEKWORD(10+(i)*5*2+(j)*2);",
      // The signed types read as their signed C type: a stored -12 is -12.
      "    long sl=((long)_PEEKDWORD(50));",
      "    int ss=((char)_PEEKBYTE(54));",
      "    long si=((short)_PEEKWORD(55));",
      "}",
      "void main() {",
      "}",
  };
  EXPECT_EQ(p.CLines(), c);
  const std::vector<catalog::RomDataRecord> rom = {
      Rom(0, {0x07}), Rom(1, {0x34, 0x12}), Rom(50, {0xFE, 0xFF, 0xFF, 0xFF}), Rom(54, {0x41})};
  EXPECT_EQ(p.RomData(), rom);
  // Persistent variables are no global definitions.
  EXPECT_TRUE(p.Texts(2).empty());
}

// With 4-byte floats 1.5 is 00 00 C0 3F and g follows at 4; with /FLOAT=3 the float takes 3 bytes
// and g moves to 3.
TEST(Persistent, FloatsTakeTheTargetFloatSize) {
  const std::string source = "Dim f As PersistentFloat = 1.5\nDim g As PersistentByte = 9\n" + kMain;
  CompiledProgram four(source);
  EXPECT_EQ(four.RomData(), (std::vector<catalog::RomDataRecord>{Rom(0, {0x00, 0x00, 0xC0, 0x3F}), Rom(4, {0x09})}));
  CompiledProgram three(source, {"/FLOAT=3"});
  const std::vector<catalog::RomDataRecord> rom = three.RomData();
  ASSERT_EQ(rom.size(), 2u);
  EXPECT_EQ(rom[0].length, 3);
  EXPECT_EQ(rom[1], Rom(3, {0x09}));
}

// big(255) has 256 elements and fills addresses 0-255, so both later variables overflow on their
// own lines and no initial data is kept at all.
TEST(Persistent, TheSpaceHolds256Bytes) {
  CompiledProgram p("Dim big(255) As PersistentByte\nDim one As PersistentByte = 1\nDim two As PersistentWord = 2\n" +
                    kMain);
  EXPECT_EQ(p.c.run.err, p.Errors({{2, "EEROM-space limit exceeded!"}, {3, "EEROM-space limit exceeded!"}}));
  EXPECT_TRUE(p.RomData().empty());
}

TEST(Persistent, ArrayInitialData) {
  struct Case {
    std::string source;
    Errors errors;
    std::vector<catalog::RomDataRecord> rom;
  };
  // p(3) has four elements and needs exactly four values. w starts at 10, after pad's 0-9, and 258
  // is 0x0102, giving 02 01. m(1, 2) holds 2×3 bytes stored row by row from 20.
  const Case cases[] = {
      {"Dim p(3) As PersistentByte = {1, 2, 3, 4}\n", {}, {Rom(0, {1}), Rom(1, {2}), Rom(2, {3}), Rom(3, {4})}},
      {"Dim p(3) As PersistentByte = {1, 2, 3}\n", {{1, "number of initializers not matched"}}, {}},
      {"Dim p(3) As PersistentByte = 5\n", {{1, "Failed to initialize EEROM-space"}}, {}},
      {"Dim pad(9) As PersistentByte\nDim w(2) As PersistentWord = {1, 2, 258}\n",
       {},
       {Rom(10, {1, 0}), Rom(12, {2, 0}), Rom(14, {2, 1})}},
      {"Dim f(1) As PersistentFloat = {1, 2.5}\n", {}, {Rom(0, {0, 0, 0x80, 0x3F}), Rom(4, {0, 0, 0x20, 0x40})}},
      {"Dim pad(19) As PersistentByte\nDim m(1, 2) As PersistentByte = {{1, 2, 3}, {4, 5, 6}}\n",
       {},
       {Rom(20, {1}), Rom(21, {2}), Rom(22, {3}), Rom(23, {4}), Rom(24, {5}), Rom(25, {6})}},
  };
  for (const Case& k : cases) {
    CompiledProgram p(k.source + kMain);
    EXPECT_EQ(p.c.run.err, p.Errors(k.errors)) << k.source;
    EXPECT_EQ(p.RomData(), k.rom) << k.source;
  }
}

TEST(Persistent, ScalarInitialValuesMustBeNumbers) {
  struct Case {
    std::string source;
    Errors errors;
    std::vector<catalog::RomDataRecord> rom;
  };
  // In the last case the array of -2 elements takes no room, so q still lands at address 0.
  const Case cases[] = {
      {"Dim n As Long\nDim q As PersistentLong = n\n",
       {{2, "Inital value of Persistent type variable must be constant!"}}, {}},
      // A #define stands for the value it is given; names that C knows only
      // by their name give no bytes.
      {"#define F 2.5\nDim pf As PersistentFloat = F\n", {}, {Rom(0, {0, 0, 0x20, 0x40})}},
      {"Enum E\n  A\nEnd Enum\nDim pe As PersistentByte = E.A\n",
       {{4, "Inital value of Persistent type variable must be constant!"}}, {}},
      // An array without room would lie under the next variable.
      {"Dim p(-2) As PersistentByte\nDim q As PersistentByte = 1\n", {{1, "Array count is out of range (1..100)."}},
       {Rom(0, {1})}},
  };
  for (const Case& k : cases) {
    CompiledProgram p(k.source + kMain);
    EXPECT_EQ(p.c.run.err, p.Errors(k.errors)) << k.source;
    EXPECT_EQ(p.RomData(), k.rom) << k.source;
  }
}

}  // namespace
}  // namespace brisbc_test
