// The host run's own parts: the run-time without the routines the host layer
// takes over, the scenario lines, the record read from the simulator, and
// small programs whose record shows what the harness sees, a wrong expectation
// among them.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compiler_process.h"
#include "hostrun/host_run.h"
#include "hostrun/runtime_sources.h"
#include "hostrun/scenario.h"
#include "hostrun/strict_compile.h"

namespace brisbc_test {
namespace {

TEST(HostRunRuntime, DropsTheNamedDefinitionsAndKeepsTheRest) {
  const std::string c =
      "#include <x.h>\n"
      "/* a wait */\n"
      "static void _wait(void)\n{\n    while (x) { y('}'); }\n}\n"
      "int kept(int a) { return a; } /* \"{\" */\n"
      "#pragma section Boot\n"
      "void Boot(void)\n{\n#asm\n    JMP 0\n#endasm\n}\n"
      "const char* s = \"{\";\n";
  std::set<std::string> dropped;
  const std::string out = hostrun::WithoutDefinitions(c, {"_wait", "Boot", "_gone"}, &dropped);
  EXPECT_EQ(dropped, (std::set<std::string>{"_wait", "Boot"}));
  EXPECT_EQ(out,
            "#include <x.h>\n\n"
            "int kept(int a) { return a; } /* \"{\" */\n"
            "#pragma section Boot\n\n"
            "const char* s = \"{\";\n");
}

// A routine dropped from the run-time that the host layer does not define
// leaves a program calling it unlinked; the run-time's start is the one
// routine the layer's main replaces under another name.
TEST(HostRunRuntime, TheHostLayerDefinesEveryRoutineDroppedFromTheRunTime) {
  std::ifstream f(BRISBC_HOST_LAYER, std::ios::binary);
  std::ostringstream layer;
  layer << f.rdbuf();
  ASSERT_FALSE(layer.str().empty());
  for (const auto& [file, routines] : hostrun::HostLayerRoutines())
    for (const std::string& routine : routines) {
      if (routine == "Master_OS") continue;
      std::set<std::string> dropped;
      hostrun::WithoutDefinitions(layer.str(), {routine}, &dropped);
      EXPECT_EQ(dropped.count(routine), 1u) << file << ": " << routine;
    }
}

TEST(HostRunRuntime, ModuleTemplatesGiveEveryId) {
  const std::string templ = "#include <h>\nvoid _M@ID@_Clear(void) { _Lcd_Clear(@ID@); }\n";
  EXPECT_NE(hostrun::ForEveryModuleId(templ).find("void _M0_Clear(void) { _Lcd_Clear(0); }"), std::string::npos);
  EXPECT_NE(hostrun::ForEveryModuleId(templ).find("void _M17_Clear(void) { _Lcd_Clear(17); }"), std::string::npos);
}

TEST(HostRunScenario, ReadsEveryKindOfLine) {
  const hostrun::Scenario s = hostrun::ScenarioOf(
      "' Echo\r\n"
      "' host: serial 1: \"A\" 13 10\r\n"
      "    ' host: debug: 1 2\n"
      "' input serial 1: \"ab\" 0\n"
      "' input serial 1: 255\n"
      "' input i2c 4: 90\n"
      "' input debug: \"7\"\n"
      "' input key: 1 2 3\n"
      "' input adc 2: 100 65535\n"
      "' time: 5000\n"
      "' event 250: lcd.Touch\n"
      "Sub Main()\nEnd Sub\n");
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.expected, (std::vector<std::string>{"serial 1: \"A\" 13 10", "debug: 1 2"}));
  ASSERT_EQ(s.serial.size(), 1u);
  EXPECT_EQ(s.serial[0].bytes, (std::vector<unsigned char>{'a', 'b', 0, 255}));
  ASSERT_EQ(s.i2c.size(), 1u);
  EXPECT_EQ(s.i2c[0].pin, 4);
  EXPECT_EQ(s.debug, (std::vector<unsigned char>{1, '7'}));  // an input's byte count, then its bytes
  EXPECT_EQ(s.keys, (std::vector<unsigned char>{1, 2, 3}));
  ASSERT_EQ(s.adc.size(), 1u);
  EXPECT_EQ(s.adc[0].values, (std::vector<unsigned>{100, 65535}));
  EXPECT_EQ(s.timeLimitMs, 5000);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].ms, 250);
  EXPECT_EQ(s.events[0].name, "lcd.Touch");
}

TEST(HostRunScenario, RefusesLinesItCannotRead) {
  for (const char* line : {"' input serial: 1", "' input debug 3: 1", "' input debug: ", "' input serial 1: 256", "' input serial 1: \"ab",
                           "' input adc 1: x", "' time: soon", "' event 100 lcd.Touch"}) {
    const hostrun::Scenario s = hostrun::ScenarioOf(std::string("' host: debug: 1\n") + line + "\n");
    EXPECT_EQ(s.error.rfind("line 2: ", 0), 0u) << line << ": " << s.error;
  }
  // Comments of the program that only begin like scenario lines.
  const hostrun::Scenario plain = hostrun::ScenarioOf("' input the name first\n' event procedures below\n");
  EXPECT_EQ(plain.error, "");
  EXPECT_TRUE(plain.events.empty());
}

TEST(HostRunRecord, JoinsPiecesAndDropsTheSimulatorsMarks) {
  const hostrun::Record r = hostrun::ReadRecord(
      "\x1b[32m+serial 1: \"ab.\n\x1b[0m\x1b[32m=cd\" 13.\n\x1b[0m"
      "\x1b[32m=portb = 4.\n\x1b[0m\x1b[32m#time.\n\x1b[0m");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"serial 1: \"abcd\" 13", "portb = 4"}));
  EXPECT_EQ(r.stop, "time");
}

// brisbc's C of `source`, run on the host with the scenario of its comment lines.
hostrun::Record HostRecord(const std::string& source, std::string& cText) {
  Scratch s;
  s.Write("prog.brb", source);
  const RunResult compile = s.Run("/BAS=" + s.Path("prog.brb") + " /C=" + s.Path("prog.C") + " /Map=" +
                                      s.Path("prog.map"),
                                  {"TMP=" + s.Dir()});
  cText = s.Read("prog.C");
  if (compile.err.find("Error ") != std::string::npos) {
    hostrun::Record failed;
    failed.failure = "brisbc:\n" + compile.err;
    return failed;
  }
  return hostrun::RunOnHost(source, cText, hostrun::ScenarioOf(source));
}

struct HostCase {
  const char* what;
  const char* source;  // with its "' host: " lines
};

// Each program's record must be exactly its "' host: " lines.
const HostCase kHostCases[] = {
    {"a Word wraps at 65536 and an Integer at 32768, also inside an expression",
     "' host: debug: 1 16 \"'\" 16 \"'X\" 1\n"
     "' host: debug: 2 24 252 0 128\n"
     "Dim w As Word, v As Word, q As Word\nDim i As Integer, j As Integer\n"
     "Sub Main()\n    w = 65535\n    w = w + 10001\n    v = 20000\n    q = v * 5 \\ 100\n"
     "    debugout %dec w, \" \", %dec w, \" \", %dec q\n"
     "    i = -1000\n    j = 32767\n    j = j + 1\n    debugout %dec i, %dec j\nEnd Sub\n"},
    {"serial bytes: printable runs quoted, the rest as numbers, a statement a line",
     "' host: serial 1: \"ok \" 34 \"x\" 92 13 10\n"
     "' host: serial 0: 255 \"A\"\n"
     "Sub Main()\n    SEROUT 1, BAUD9600, [\"ok \", 34, \"x\", 92, 13, 10]\n"
     "    SEROUT 0, BAUD9600, [255, 65]\nEnd Sub\n"},
    {"serial input is echoed; once it runs out the timeout label is taken",
     "' input serial 1: \"hi\"\n' time: 1000\n"
     "' host: serial 0: \"h\"\n' host: serial 0: \"i\"\n' host: serial 0: \"-\"\n"
     "Dim c As Byte\nSub Main()\n    Do\n        SERIN 1, BAUD9600, 300 | quiet, [c]\n"
     "        SEROUT 0, BAUD9600, [c]\n        Continue\nquiet:\n        SEROUT 0, BAUD9600, [\"-\"]\n"
     "    Loop\nEnd Sub\n"},
    {"the display: commands readably, text up to the next command as one print",
     "' input adc 1: 400\n"
     "' host: lcd 2: clear\n' host: lcd 2: locate 0 1\n' host: lcd 2: print \"T 400!\"\n"
     "' host: lcd 2: backlight 1\n"
     "Peripheral lcd As Lcd @ 2\nDim raw As Word\nSub Main()\n    lcd.Clear()\n    lcd.Locate(0, 1)\n"
     "    raw = ADCREAD(AN1)\n    lcd.Print(\"T \")\n    lcd.PrintNum(raw)\n    lcd.displayChar(\"!\"c)\n"
     "    lcd.Backlight(1)\nEnd Sub\n"},
    {"the display shows a number by its type: floats signed and rounded, unsigned types unsigned, "
     "hexadecimal and binary in the digits of the type's width",
     "' host: lcd 3: print \"-0.50 2.00 -3.14\"\n' host: lcd 3: locate 0 1\n"
     "' host: lcd 3: print \"200 40000 -5 100000 3000000000\"\n' host: lcd 3: locate 0 2\n"
     "' host: lcd 3: print \"FF FFFB 11001000 FFFFFFFE\"\n"
     "Peripheral lcd As Lcd @ 3\nDim f As Float\nDim b As Byte, w As Word, i As Integer\n"
     "Dim l As Long, d As DWord, s As Short\nSub Main()\n"
     "    f = -0.5\n    lcd.PrintFloat(f)\n    lcd.displayChar(\" \"c)\n    f = 1.996\n    lcd.PrintFloat(f)\n"
     "    lcd.displayChar(\" \"c)\n    f = -3.14159\n    lcd.PrintFloat(f)\n    lcd.Locate(0, 1)\n"
     "    b = 200\n    w = 40000\n    i = -5\n    l = 100000\n    d = 3000000000\n"
     "    lcd.PrintNum(b)\n    lcd.displayChar(\" \"c)\n    lcd.PrintNum(w)\n    lcd.displayChar(\" \"c)\n"
     "    lcd.PrintNum(i)\n    lcd.displayChar(\" \"c)\n    lcd.PrintNum(l)\n    lcd.displayChar(\" \"c)\n"
     "    lcd.PrintNum(d)\n    lcd.Locate(0, 2)\n    s = -1\n    l = -2\n"
     "    lcd.displayhex(s)\n    lcd.displayChar(\" \"c)\n    lcd.displayhex(i)\n    lcd.displayChar(\" \"c)\n"
     "    lcd.displaybin(b)\n    lcd.displayChar(\" \"c)\n    lcd.displayhex(l)\nEnd Sub\n"},
    {"an event raised on the clock runs its procedure; ports changed are written at the end",
     "' event 150: lcd.Touch\n' time: 400\n"
     "' host: debug: 1 1\n' host: portb = 1\n"
     "Peripheral lcd As Lcd @ 1\nDim touched As Byte\nSub Main()\n    Do\n"
     "        If touched = 1 Then\n            PORTB = 1\n            debugout %dec touched\n"
     "            touched = 2\n        End If\n        PAUSE 100\n    Loop\nEnd Sub\n"
     "Event lcd.Touch()\n    touched = 1\nEnd Event\n"},
    {"a string read from the I2C bus ends after its bytes, wherever it starts",
     "' input i2c 2: \"HI\" \"OK\"\n"
     "' host: serial 0: \"HI\" 13 \"xOK\"\n"
     "Dim s As String * 6\nDim t As String * 6\nSub Main()\n    s = \"HELLO\"\n    t = \"xyzzy\"\n"
     "    I2CIN 2, 80 | 1, [s | 2]\n    I2CIN 2, 80 | 1, [t | 2 | 1]\n"
     "    SEROUT 0, BAUD9600, [s, 13, t]\nEnd Sub\n"},
    {"a debug input is as long as the terminal sends it, whatever the statement before sent",
     "' input debug: 5\n' input debug: 2 1\n' input debug: \"B\"\n"
     "' host: debug: 1\n' host: debug: 2 5\n' host: debug: 3\n' host: debug: 4 2 1\n"
     "' host: debug: 5\n' host: debug: 6 \"B\"\n"
     "Dim b As Byte, w As Word, k As Byte\nSub Main()\n    debugin b\n    debugout %dec b\n"
     "    debugin %dec w\n    debugout %dec w\n    keyin k\n    debugout %dec k\nEnd Sub\n"},
    {"EEWRITE sends each value in as many bytes as its size, low byte first; EEREAD fills a Word",
     "' input i2c 160: 4 1\n"
     "' host: i2c 160: 160 1 2 \"ok\" 5 1\n' host: debug: 1 4 1\n"
     "Dim w As Word, b As Byte\nSub Main()\n    w = 513\n    b = 1\n    EEWRITE 160, [w, \"ok\", 5, b]\n"
     "    EEREAD 160, [w]\n    debugout %dec w\nEnd Sub\n"},
    {"POKE writes data memory and BEEP the buzzer",
     "' host: poke 64: 7\n' host: beep: 440 200\n' host: serial 1: 7\n"
     "Sub Main()\n    POKE &H40, 7\n    BEEP 440, 200\n    SEROUT 1, BAUD9600, [PEEK(&H40)]\nEnd Sub\n"},
};

// A test per program, so that each runs beside the others.
class HostRunPrograms : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostRunPrograms, RecordIsWhatTheProgramDid) {
  const HostCase& c = GetParam();
  std::string cText;
  const hostrun::Record r = HostRecord(c.source, cText);
  EXPECT_EQ(hostrun::CompareRecord(hostrun::ScenarioOf(c.source).expected, r), "") << c.what << "\n" << cText;
}

INSTANTIATE_TEST_SUITE_P(Each, HostRunPrograms, ::testing::ValuesIn(kHostCases));

// The System functions give on the 16-bit-int chip what the program asks of
// them, whatever the type of their operand.
TEST(HostRunPrograms, SystemFunctionsKeepTheirOperandsWidth) {
  const char* source =
      "' host: serial 0: 0 1 17 \"p\" 1 \",\" 0 1 17 \"p\"\n"
      "Dim a As Long, b As Long, gap As Long, back As Long\nDim n As Integer\n"
      "Sub Main()\n    a = 30000\n    b = 100000\n    gap = ABS(a - b)\n    back = ABS(b - a)\n"
      "    n = -300\n    n = ABS(n)\n"
      "    SEROUT TX, BAUD9600, [gap >> 24, (gap >> 16) And 255, (gap >> 8) And 255, gap And 255, "
      "n >> 8, n And 255, back >> 24, (back >> 16) And 255, (back >> 8) And 255, back And 255]\nEnd Sub\n";
  std::string cText;
  const hostrun::Record r = HostRecord(source, cText);
  EXPECT_EQ(hostrun::CompareRecord(hostrun::ScenarioOf(source).expected, r), "") << cText;
}

// The harness fails a program whose C computes something else than it states:
// the same program, its expectation wrong in one byte, in the count of lines,
// and in a port's final value.
TEST(HostRunPrograms, AWrongExpectationFails) {
  const std::string program =
      "Dim w As Word\nSub Main()\n    w = 65535\n    w = w + 2\n    PORTA = 3\n"
      "    SEROUT 1, BAUD9600, [w, 13]\nEnd Sub\n";
  std::string cText;
  const hostrun::Record r = HostRecord(program, cText);
  EXPECT_EQ(hostrun::CompareRecord({"serial 1: 1 13", "porta = 3"}, r), "") << cText;
  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{"serial 1: 2 13", "porta = 3"}, std::vector<std::string>{"serial 1: 1 13"},
        std::vector<std::string>{"serial 1: 1 13", "porta = 3", "serial 1: 1 13"},
        std::vector<std::string>{"serial 1: 1 13", "porta = 4"}})
    EXPECT_NE(hostrun::CompareRecord(wrong, r), "") << wrong[0];
}

// The strict compile refuses the C faults that the C compiler stand-in's own
// check lets through.
TEST(HostRunStrictCompile, RefusesPointerAndDeclarationFaults) {
  EXPECT_EQ(hostrun::StrictCompileErrors("unsigned int w[4];\nvoid main() { _COPY_A((const unsigned char*)w, "
                                         "(unsigned char*)w, 8); _M3_Clear(); }\n"),
            "");
  for (const char* c : {"unsigned int w[4];\nvoid f(unsigned int* p);\nvoid main() { f(&w); }\n",
                        "void main() { unsigned char* p = 5; }\n", "void main() { undeclared(); }\n",
                        "unsigned char* f() { unsigned char s[4]; return s; }\n",
                        // module routines as the product declares them
                        "void main() { _M3_Print(0, 5); }\n", "void main() { _M30_Locate(1); }\n",
                        "void main() { unsigned char t[4]; _M0_ShowHex(t, 2); }\n"})
    EXPECT_NE(hostrun::StrictCompileErrors(c), "") << c;
}

}  // namespace
}  // namespace brisbc_test
