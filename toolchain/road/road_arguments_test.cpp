// Arguments and data that reach C through brisbc and must still compile and
// link to an image: string expressions given to a call, literals of formatter
// lists, bare option lists, and constant tables larger than the RAM.
#include <gtest/gtest.h>

#include "road_fixture.h"

namespace {

using road_test::Road;
namespace fs = std::filesystem;

struct Form {
  const char* what;
  std::string program;
  std::vector<std::string> pieces;  // in this order in the C file
};

class RoadArguments : public Road {
 protected:
  // The pieces in the C, then the C through the C compiler stand-in and the
  // linker to an image.
  void BuildsWith(const Form& f) {
    SCOPED_TRACE(f.what);
    CompileBasic(f.program);
    const std::string c = Read("~$$tmp1");
    std::size_t at = 0;
    for (const std::string& piece : f.pieces) {
      const std::size_t found = c.find(piece, at);
      EXPECT_NE(found, std::string::npos) << piece << "\n" << c;
      if (found != std::string::npos) at = found + piece.size();
    }
    fs::remove(Path("~$$tmp1.MTP"));
    const tooltesting::ToolRun run = Build(WriteRoad());
    EXPECT_EQ(run.exitStatus, 0) << testing::PrintToString(run.Described());
    EXPECT_TRUE(fs::exists(Path("~$$tmp1.MTP")));
  }
};

TEST_F(RoadArguments, AStringExpressionIsBuiltBeforeTheCall) {
  const std::string declarations =
      "Peripheral lcd As Lcd @ 1\r\n"
      "Dim plant As String * 12, n As Word\r\n"
      "Sub Show(ByRef s As String * 20)\r\n"
      "    lcd.Print(s)\r\n"
      "End Sub\r\n";
  const Form forms[] = {
      {"a method's argument",
       declarations + "Sub Main()\r\n    lcd.Print(plant + \": \")\r\nEnd Sub\r\n",
       {"unsigned char _tmpS1[256];", "_tmpS1[0]=0;", "unsigned char _tmpSS1[3]=\": \";",
        "_CONCATE(_tmpS1,plant,sizeof(_tmpS1));", "_CONCATE(_tmpS1,_tmpSS1,sizeof(_tmpS1));", "_M1_Print(", "_tmpS1)",
        "}"}},
      {"a procedure's argument, in parentheses",
       declarations + "Sub Main()\r\n    Show((\"[\" + plant) + \"]\")\r\nEnd Sub\r\n",
       {"unsigned char _tmpS1[256],_tmpS2[256];", "_tmpS1[0]=0;_tmpS2[0]=0;", "_CONCATE(_tmpS2,_tmpSS0,",
        "_CONCATE(_tmpS2,plant,", "_CONCATE(_tmpS1,_tmpS2,", "_CONCATE(_tmpS1,_tmpSS1,", "show(_tmpS1);"}},
      {"two string arguments each in its own buffer",
       "Dim a As String * 5, b As String * 5\r\nSub Pair(ByRef x As String * 10, ByRef y As String * 10)\r\n"
       "End Sub\r\nSub Main()\r\n    Pair(a + \"1\", b + \"2\")\r\nEnd Sub\r\n",
       {"unsigned char _tmpS1[256],_tmpS2[256];", "_CONCATE(_tmpS1,a,", "_CONCATE(_tmpS2,b,", "pair(_tmpS1,_tmpS2);"}},
  };
  for (const Form& f : forms) BuildsWith(f);
}

// Where no statement can build the string first, the call is refused at its line.
TEST_F(RoadArguments, AStringExpressionInsideAnExpressionIsRefusedAtItsLine) {
  const std::string program =
      "Dim plant As String * 12, n As Word\r\n"
      "Function Size(ByRef s As String * 20) As Word\r\n"
      "    Return 1\r\n"
      "End Function\r\n"
      "Sub Main()\r\n"
      "    n = Size(plant + \"!\")\r\n"
      "End Sub\r\n";
  EXPECT_EQ(CompileErrors(program),
            (road_test::Lines{"6 : string expression as an argument is supported in a call statement only"}));
}

// Every character of a literal goes out, a backslash too: the count of an
// item begins only at a backslash outside its quotes.
TEST_F(RoadArguments, EveryCharacterOfAFormatterLiteralGoesOut) {
  const Form forms[] = {
      {"SEROUT", "Sub Main()\r\n    SEROUT 0, BAUD9600, [\"C:\\tmp\"]\r\nEnd Sub\r\n",
       {"_SER_OUT_BEGIN(0,baud9600);_SER_OUT_BYTE('C');_SER_OUT_BYTE(':');_SER_OUT_BYTE('\\\\');"
        "_SER_OUT_BYTE('t');_SER_OUT_BYTE('m');_SER_OUT_BYTE('p');_SER_OUT_END(0);"}},
      {"I2COUT", "Sub Main()\r\n    I2COUT 2, 160, [\"x\\y\"]\r\nEnd Sub\r\n",
       {"_I2C_WRITE_BYTE('x');_I2C_WRITE_BYTE('\\\\');_I2C_WRITE_BYTE('y');_I2C_STOP(2);"}},
      {"a literal ending in a backslash, a doubled quote, then a count",
       "Dim s As String * 8\r\nSub Main()\r\n    SEROUT 0, BAUD9600, [\"a\"\"\\\", s | 3]\r\nEnd Sub\r\n",
       {"_SER_OUT_BYTE('a');_SER_OUT_BYTE('\"');_SER_OUT_BYTE('\\\\');_SER_OUT_STRING(s,3);"}},
      {"an option list's literal", "Sub Main()\r\n    EEWRITE 160, [\"\\n\"]\r\nEnd Sub\r\n",
       {"_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE('\\\\', 1);_I2C_WRITE_VALUE('n', 1);_I2C_STOP(160);"}},
  };
  for (const Form& f : forms) BuildsWith(f);
}

// An option list needs no brackets: the one variable is the list.
TEST_F(RoadArguments, AnOptionListWithoutBracketsIsTaken) {
  const Form forms[] = {
      {"EEWRITE", "Dim v As Word\r\nSub Main()\r\n    EEWRITE 160, v\r\nEnd Sub\r\n",
       {"_I2C_START(160);_I2C_SEND_ADDR(160,0);_I2C_WRITE_VALUE(v, sizeof(v));_I2C_STOP(160);"}},
      {"EEREAD", "Dim v As Byte\r\nSub Main()\r\n    EEREAD 160, v\r\nEnd Sub\r\n",
       {"_I2C_START(160);_I2C_SEND_ADDR(160,1);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_NO_ACK();_I2C_STOP(160);"}},
  };
  for (const Form& f : forms) BuildsWith(f);
}

// Constant tables live in ROM: four of 100 bytes and a string variable fit a
// chip with 384 bytes of RAM.
TEST_F(RoadArguments, ConstantTablesGoToRom) {
  std::string program;
  std::string values;
  for (int i = 0; i < 100; ++i) values += (i ? "," : "") + std::to_string(i);
  for (int t = 0; t < 4; ++t) program += "Const T" + std::to_string(t) + "(99) As Byte = {" + values + "}\r\n";
  program += "Dim message As String * 60, i As Byte, sum As Word\r\n"
             "Sub Main()\r\n    sum = T0(i) + T3(i)\r\nEnd Sub\r\n";
  BuildsWith({"four tables", program, {"const unsigned char t0[100]={0,1,2,", "const unsigned char t3[100]="}});
}

}  // namespace
