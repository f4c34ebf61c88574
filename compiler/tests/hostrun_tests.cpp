// The host run's own parts: the run-time without the routines the host layer
// takes over, the scenario lines, the record read from the simulator, and
// small programs whose record shows what the harness sees, a wrong expectation
// among them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "compiler_process.h"
#include "hostrun/direct_run.h"
#include "hostrun/event_dispatch.h"
#include "hostrun/host_run.h"
#include "hostrun/runtime_sources.h"
#include "hostrun/scenario.h"
#include "hostrun/strict_compile.h"
#include "hostrun/tool_folder.h"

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
// leaves a program calling it unlinked.
TEST(HostRunRuntime, TheHostLayerDefinesEveryRoutineDroppedFromTheRunTime) {
  std::ifstream f(BRISBC_HOST_LAYER, std::ios::binary);
  std::ostringstream layer;
  layer << f.rdbuf();
  ASSERT_FALSE(layer.str().empty());
  for (const auto& [file, routines] : hostrun::HostLayerRoutines())
    for (const std::string& routine : routines) {
      std::set<std::string> dropped;
      hostrun::WithoutDefinitions(layer.str(), {routine}, &dropped);
      EXPECT_EQ(dropped.count(routine), 1u) << file << ": " << routine;
    }
}

// The final C file as the chip builds it: the board's assembly goes, and
// Main's closing wait for events becomes the host layer's; a final C file
// without that wait is refused.
TEST(HostRunRuntime, TheFinalCFileLosesTheBoardsAssemblyAndWaitsForEvents) {
  const std::string final =
      "void _event_os()\r\n{\r\n#asm\r\n\tORG 0000H\r\n\tDW 00800H\r\n#endasm\r\n}\r\n"
      "void _user_main()\r\n{\r\n    _EIDI(); x=1;\r\n\r\n#asm\r\njmp $\r\n#endasm\r\n_PAUSE(1);\r\n}\r\n";
  std::string error;
  EXPECT_EQ(hostrun::ChipFinalC(final, error),
            "void _event_os()\r\n{\r\n}\r\nvoid _user_main()\r\n{\r\n    _EIDI(); x=1;\r\n\r\n"
            "{ void _host_main_ended(void); _host_main_ended(); }\n_PAUSE(1);\r\n}\r\n");
  EXPECT_EQ(error, "");
  std::string noWait = final;
  noWait.replace(noWait.find("jmp $"), 5, "jmp 0");
  hostrun::ChipFinalC(noWait, error);
  EXPECT_NE(error, "");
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
      "' input key 4: 9\n"
      "' input adc 2: 100 65535\n"
      "' input load 4 15: 120 -5\n"
      "' absent 31\n"
      "' time: 5000\n"
      "' event 250: lcd.Touch\n"
      "' reset 300\n"
      "Sub Main()\nEnd Sub\n");
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.expected, (std::vector<std::string>{"serial 1: \"A\" 13 10", "debug: 1 2"}));
  ASSERT_EQ(s.serial.size(), 1u);
  EXPECT_EQ(s.serial[0].bytes, (std::vector<unsigned char>{'a', 'b', 0, 255}));
  ASSERT_EQ(s.i2c.size(), 1u);
  EXPECT_EQ(s.i2c[0].pin, 4);
  EXPECT_EQ(s.debug, (std::vector<unsigned char>{1, '7'}));  // an input's byte count, then its bytes
  ASSERT_EQ(s.keys.size(), 2u);
  EXPECT_EQ(s.keys[0].id, -1);
  EXPECT_EQ(s.keys[0].keys, (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(s.keys[1].id, 4);
  EXPECT_EQ(s.keys[1].keys, std::vector<unsigned char>{9});
  ASSERT_EQ(s.adc.size(), 1u);
  EXPECT_EQ(s.adc[0].values, (std::vector<unsigned>{100, 65535}));
  ASSERT_EQ(s.loads.size(), 1u);
  EXPECT_EQ(s.loads[0].id, 4);
  EXPECT_EQ(s.loads[0].channel, 15);
  EXPECT_EQ(s.loads[0].values, (std::vector<int>{120, -5}));
  EXPECT_EQ(s.absent, std::set<int>{31});
  EXPECT_EQ(s.timeLimitMs, 5000);
  ASSERT_EQ(s.events.size(), 1u);
  EXPECT_EQ(s.events[0].ms, 250);
  EXPECT_EQ(s.events[0].name, "lcd.Touch");
  EXPECT_EQ(s.resets, std::vector<long>{300});
}

TEST(HostRunScenario, RefusesLinesItCannotRead) {
  for (const char* line : {"' input serial: 1", "' input debug 3: 1", "' input debug: ", "' input serial 1: 256", "' input serial 1: \"ab",
                           "' input adc 1: x", "' time: soon", "' time: 0", "' event 100 lcd.Touch", "' reset 0",
                           "' reset 5 ms", "' input serial 1 2: 5", "' input load 4: 1", "' input load 4 16: 1",
                           "' input load 32 0: 1", "' input load 4 0: 32768", "' input load 4 0: -32769",
                           "' input load 4 0: ", "' input load 4 0: 1-", "' absent 32", "' absent 3 4",
                           "' input key 32: 1", "' input key 1 2: 1"}) {
    const hostrun::Scenario s = hostrun::ScenarioOf(std::string("' host: debug: 1\n") + line + "\n");
    EXPECT_EQ(s.error.rfind("line 2: ", 0), 0u) << line << ": " << s.error;
  }
  // Comments of the program that hold scenario words further on.
  const hostrun::Scenario plain =
      hostrun::ScenarioOf("' the name is input first\n' procedures of events below\n' (in ms) time is kept\n");
  EXPECT_EQ(plain.error, "");
  EXPECT_TRUE(plain.events.empty());
}

// A scenario line in another letter case or spacing would leave the program
// built and never run.
TEST(HostRunScenario, RefusesScenarioLinesWrittenOtherwise) {
  for (const char* line : {"' Host: serial 1: 5", "'host: serial 1: 5", "' HOST : debug: 1", "'  host: debug: 1",
                           "' host:serial 1: \"ok\"", "'' host: debug: 1", "' host:", "' Input serial 1: 5",
                           "' input Serial 1: 5", "' Time: 100", "' time : 100", "' time:1000", "' time 1000",
                           "' Event 100: lcd.Touch", "'event 100: lcd.Touch", "' Reset 100", "' reset:100",
                           "' expect c: w=1;", "' Expect C: w=1;", "' expect C:w=1;", "' expect: 3 never",
                           "' expected: 3 never", "    w = 1 ' host: debug: 1", "    w = 1 ' expect C: w=1;",
                           // A scenario word, then a mark, a number or a head that ends in a colon.
                           "' host serial 1: \"more\"", "' hosts:", "' Hosts: two", "' host-",
                           "' host- serial 1: 5", "' inputs serial 1: 5", "' input keys: 5",
                           "' Reset 100 times", "' events 100: lcd.Touch", "' time- 100", "' Absent 3",
                           "' absent: 3", "' absents 3", "' absent-3", "' inputs load 4 0: 5", "' input Load 4 0: 5",
                           "' input loads 4 0: 5",
                           // A scenario word joined to the line's own words, or those words and then a mark.
                           "' expect C; x", "' expectC: x", "' expect_C: x", "' expect-C: x", "' expect C. x",
                           "' expect C, x", "' expect C= x", "' input serial 1 \"ok\"", "' input serial 1 5",
                           "' input-serial 1: 5", "' input_key: 5", "' input key \"a\"", "' time; 500",
                           "' host; serial 1: 5", "' input adc 2; 7", "' Expectc: x"}) {
    const hostrun::Scenario s = hostrun::ScenarioOf(std::string("Sub Main()\n") + line + "\nEnd Sub\n");
    EXPECT_EQ(s.error.rfind("line 2: ", 0), 0u) << line << ": " << s.error;
  }
  // Comments that hold the same words further on, and an apostrophe in a text.
  const hostrun::Scenario plain = hostrun::ScenarioOf(
      "' low expectations\n' the name is input first\n' Loads of time\n' a timer: none\n' 'TIME' is a word\n"
      "' see the host: below\n'\n' \n' 2 keys reset the count\n' (the timer: none)\n'\u00A0the host waits\n"
      "' \u201Cexpect\u201D is a word\n' \u6642\u9593 time\n"
      "' \u0432\u0440\u0435\u043C\u044F time\n' \u03B5\u03BD\u03B1 host\n' the host\u00ADname\n"
      "    SEROUT 1, BAUD9600, [\"' host: \"]\n    x = 1 ' the count is reset\n");
  EXPECT_EQ(plain.error, "");
}

// A comment that begins with a scenario word, in any letter case, with any
// ending and followed by anything, is read as a scenario line or fails:
// written otherwise it would leave its check undone.
TEST(HostRunScenario, RefusesEveryCommentThatBeginsWithAScenarioWordAndIsNoScenarioLine) {
  for (const char* line :
       {"' expect C x", "' expect C - x", "' expect C! x", "' expect C? x", "' expect C) x", "' expect C> x",
        "' expect C| x", "' expect C/ x", "' expect C \u2014 x", "' expect C\uFF1A x", "' expect c x",
        "' expect C (x)", "' expecting C: x", "' input serial1: 5", "' event at 100: lcd.Touch", "' reset at 100",
        "' time limit: 500", "' absent module 3", "' expectations are low", "' input the name first",
        "' Event procedures below", "' Reset the count when full", "' Hosted by the board", "' timer: none",
        "' Time-out of the reply", "' InputHistory: samples the inputs", "' absent friends are missed",
        "' EXPECT C: w=1;", "'\thost: debug: 1", "''' reset 100", "    w = 1 ' reset the count",
        // After a list's number or bullet, a bracket, a dash, or a space that looks like ASCII's.
        "' 1. expect C: x", "' -expect C: x", "' (expect C: x)", "'\u00A0expect C: x", "'\u3000expect C: x",
        "' \u2022 host: debug: 1", "'2 reset 100", "' [time: 500]", "    w = 1 '\u00A0reset 100",
        // A character that shows nothing inside the word, or a letter of another script that looks Latin.
        "' ex\u200Bpect C: x", "' ho\u00ADst: debug: 1", "' re\u2060set 100", "' ti\u200Dme: 500",
        "' expec\uFEFFt C: x", "' \u0435xpect C: x", "' \uFF45xpect C: x", "' \uFF25XPECT C: x",
        "' exp\u0435ct C: x", "' \u0422ime: 500", "' \u0397ost: debug: 1", "' \u0430bsent 3", "' \u0456nput serial 1: 5"}) {
    const hostrun::Scenario s = hostrun::ScenarioOf(std::string("Sub Main()\n") + line + "\nEnd Sub\n");
    EXPECT_EQ(s.error.rfind("line 2: ", 0), 0u) << line << ": " << s.error;
  }
}

// The lines of what brisbc must do: a refusal on the first line, pieces of C anywhere.
TEST(HostRunScenario, ReadsTheRefusalAndThePiecesOfC) {
  hostrun::Scenario s = hostrun::ScenarioOf("' expect: 3 cannot be\n' expect C: w=1;\nSub Main()\n");
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.refusalLine, 3);
  EXPECT_EQ(s.refusalText, "cannot be");
  EXPECT_EQ(s.cPieces, std::vector<std::string>{"w=1;"});
  s = hostrun::ScenarioOf("' expect: soon\n");
  EXPECT_EQ(s.error.rfind("line 1: ", 0), 0u) << s.error;
}

// An event the run cannot reach fails the program's test.
TEST(HostRunScenario, RefusesAnEventOrResetAfterTheTimeLimit) {
  hostrun::Scenario s = hostrun::ScenarioOf("' time: 500\n' event 600: lcd.Touch\n' host: debug: 1\n");
  EXPECT_NE(s.error.find("lcd.Touch at 600 ms"), std::string::npos) << s.error;
  s = hostrun::ScenarioOf("' time: 500\n' reset 501\n' host: debug: 1\n");
  EXPECT_NE(s.error.find("reset at 501 ms"), std::string::npos) << s.error;
}

// A module stated absent or a load stated for a channel must be one the
// program declares, or the line would state nothing.
TEST(HostRunScenario, RefusesModulesThatTheProgramDoesNotDeclare) {
  const struct {
    const char* lines;
    const char* error;  // "" when the scenario is taken
  } cases[] = {
      {"' absent 2\n' input load 5 0: 7\n", ""},
      {"' absent 3\n", "the module stated absent at id 3 is not declared"},
      {"' input load 4 0: 7\n", "the load at id 4 is not a declared Servo16's"},
      {"' input load 2 0: 7\n", "the load at id 2 is not a declared Servo16's"},
      {"' input key 2: 7\n' input key: 8\n", ""},
      {"' input key 5: 7\n", "the keys at id 5 are not a declared display's"},
      {"' input key 3: 7\n", "the keys at id 3 are not a declared display's"},
  };
  const std::string program = "Peripheral panel As Lcd @ 2\nPeripheral arm As servo16 @ 5\nSub Main()\nEnd Sub\n";
  for (const auto& c : cases) {
    const std::string source = c.lines + program;
    std::string error;
    hostrun::ScenarioC(hostrun::ScenarioOf(source), hostrun::DeclaredModulesOf(source), {}, error);
    EXPECT_EQ(error, c.error) << c.lines;
  }
}

// A module that is not plugged in raises no event: a scenario that asks one
// of it states what the board cannot do.
TEST(HostRunScenario, RefusesAnEventOfAnAbsentModule) {
  const std::string program = "Peripheral panel As Lcd @ 2\nPeripheral arm As servo16 @ 5\nSub Main()\nEnd Sub\n";
  hostrun::EventOs eventOs;
  eventOs.events["panel.touch"] = {2, 0, 0};
  eventOs.events["arm.arrived"] = {5, 0, 0};
  const std::string refused =
      "the event arm.Arrived is raised by the module at id 5, which is stated absent: an absent module raises no event";
  const struct {
    const char* lines;
    std::string error;  // "" when the scenario is taken
  } cases[] = {
      {"' absent 5\n' event 100: panel.Touch\n", ""},
      {"' event 100: arm.Arrived\n", ""},
      {"' absent 5\n' event 100: arm.Arrived\n", refused},
      {"' event 100: arm.Arrived\n' absent 5\n' event 200: panel.Touch\n", refused},
  };
  for (const auto& c : cases) {
    const std::string source = c.lines + program;
    std::string error;
    hostrun::ScenarioC(hostrun::ScenarioOf(source), hostrun::DeclaredModulesOf(source), eventOs, error);
    EXPECT_EQ(error, c.error) << c.lines;
  }
}

// A dispatcher of the final C file: the group bits tested in `bits` order,
// each followed by the call of `calls`' procedure for it or a NOP.
std::string Dispatcher(const std::string& label, const std::map<int, std::string>& calls,
                       const std::vector<int>& bits = {0, 1, 2, 3, 4, 5, 6, 7}) {
  std::string text = "void _event_" + label + "()\r\n{\r\n#asm\r\n" + label + ":\r\n";
  for (int bit : bits) {
    const auto call = calls.find(bit);
    text += "\tSZ [28H]." + std::to_string(bit) + "\r\n" +
            (call == calls.end() ? "\tNOP\r\n\r\n" : "\tCALL " + call->second + "\r\n\r\n");
  }
  return text + "\tjmp 0007H\r\n\r\n#endasm\r\n}\r\n\r\n";
}

// The dispatch read from the final C file as the generator writes it: the
// table, the jump entries (to a dispatcher or back to the event OS) and the
// function each dispatcher calls per group bit; a C label of the program is
// no dispatcher, and a jump to a label no dispatcher has is an error.
TEST(HostRunEventDispatch, ReadsTheTableEntriesAndDispatchers) {
  const std::string head =
      "void _event_os()\r\n{\r\n#asm\r\n// ---\r\n\tORG 0000H\r\n\tDW 00800H\r\n\tDW 02801H\r\n// ---\r\n"
      "\tORG 0020H\r\n\tJMP __user_main\r\n// ---\r\n\tORG 0021H\r\n\tADDM A,[06H]\r\n\tjmp 0007H\r\n"
      "\tjmp _M1E2\r\n\tjmp _M5E1\r\n\r\n#endasm\r\n}\r\n"
      "void _user_main()\r\n{\r\nquiet:\r\n    x=1;\r\n}\r\n";
  const std::string last = Dispatcher("_M5E1", {{0, "___M5E_1_A"}});
  const std::string final = head + Dispatcher("_M1E2", {{1, "___M1E_2_B"}}) + last;
  hostrun::EventDispatch d = hostrun::ReadEventDispatch(final);
  EXPECT_EQ(d.error, "");
  EXPECT_EQ(d.table, (std::vector<unsigned>{0x0800, 0x2801}));
  EXPECT_EQ(d.jumps, (std::vector<int>{-1, 0, 1}));
  ASSERT_EQ(d.dispatchers.size(), 2u);
  EXPECT_EQ(d.dispatchers[0][1], "__M1E_2_B");
  EXPECT_EQ(d.dispatchers[0][0], "");
  EXPECT_EQ(d.dispatchers[1][0], "__M5E_1_A");

  std::string wrong = final;
  wrong.replace(wrong.find("\tjmp _M1E2"), 10, "\tjmp _M1E3");
  d = hostrun::ReadEventDispatch(wrong);
  EXPECT_NE(d.error.find("_M1E3"), std::string::npos) << d.error;

  // Dispatchers the board's event OS does not run as its groups say: a group
  // bit whose event has no procedure reaching another's procedure (of another
  // group or another event: the event would count as run), and the group bits
  // tested in another order than 0 to 7, or not all of them.
  const std::string faulty[] = {
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}, {0, "___M1E_2_B"}}),
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}, {0, "___M1E_3_A"}}),
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}, {0, "___M5E_2_A"}}),
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}}, {7, 6, 5, 4, 3, 2, 1, 0}),
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}}, {1, 0, 2, 3, 4, 5, 6, 7}),
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}}, {0, 1, 2, 3, 4, 5, 6}),
      Dispatcher("_M1E2", {{1, "___M1E_2_B"}}, {0, 1, 2, 3, 4, 5, 6, 7, 7}),
  };
  for (const std::string& dispatcher : faulty) {
    d = hostrun::ReadEventDispatch(head + dispatcher + last);
    EXPECT_NE(d.error.find("_M1E2"), std::string::npos) << dispatcher << ": " << d.error;
  }

  const auto events = hostrun::ReadBoardEvents("lcd Touched 1 1 1\nlcd Touch 1 1 1\nArm Done 7 0 0\n");
  ASSERT_EQ(events.count("arm.done"), 1u);
  EXPECT_EQ(events.at("arm.done").id, 7u);
  EXPECT_EQ(events.at("lcd.touch").number, 1u);
  EXPECT_EQ(events.at("lcd.touch").group, 1u);
}

TEST(HostRunRecord, JoinsPiecesAndDropsTheBoardsOwnLines) {
  const hostrun::Record r = hostrun::ReadRecord(
      "Loaded 1492 .text at address 0x0\n+serial 1: \"ab.\n=cd\" 13.\n"
      "!i2c 2: a fault\n\nl serial 1: 5\n"
      "=portb = 4\n#time\n");
  EXPECT_EQ(r.lines, (std::vector<std::string>{"serial 1: \"ab.cd\" 13.", "portb = 4"}));
  EXPECT_EQ(r.faults, (std::vector<std::string>{"i2c 2: a fault"}));
  EXPECT_EQ(r.stop, "time");
  // A fault fails the run even where the lines are as stated.
  EXPECT_NE(hostrun::CompareRecord(r.lines, r), "");
}

// brisbc's C of `source`, run on the host with the scenario of its comment
// lines; `alterFinal`, when given, changes the final C file before it is built.
hostrun::Record HostRecord(const std::string& source, std::string& cText,
                           const std::function<void(std::string&)>& alterFinal = {}) {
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
  hostrun::FinalC finalC = hostrun::GenerateFinalC(cText, s.Dir());
  if (alterFinal) alterFinal(finalC.text);
  return hostrun::RunOnHost(source, cText, finalC, hostrun::ScenarioOf(source));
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
     "' host: serial 0: \"h\"\n' host: serial 0: \"i\"\n' host: serial 0: \"-\"\n' host: serial 0: \"-\"\n"
     "' host: serial 0: \"-\"\n"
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
    {"keys go to the display their line names, the old form's to the display of the lowest id; each "
     "display reads its own in its event",
     "' input key 2: 7 8\n' input key: 5\n' input key 1: 6\n"
     "' event 100: desk1.KeyPressed\n' event 200: desk2.KeyPressed\n' event 300: desk2.KeyPressed\n"
     "' event 400: desk1.KeyPressed\n' time: 500\n"
     "' host: serial 0: 5\n' host: serial 0: 7\n' host: serial 0: 8\n' host: serial 0: 6\n"
     "Peripheral desk1 As Lcd @ 1\nPeripheral desk2 As Lcd @ 2\nDim k As Byte, j As Byte\n"
     "Sub Main()\n    Do\n        PAUSE 100\n    Loop\nEnd Sub\n"
     "Event desk1.KeyPressed()\n    k = desk1.GetKey()\n    SEROUT 0, BAUD9600, [k]\nEnd Event\n"
     "Event desk2.KeyPressed()\n    j = desk2.GetKey()\n    SEROUT 0, BAUD9600, [j]\nEnd Event\n"},
    {"a read that ends with a skip leaves the bus free for the next",
     "' input i2c 2: 1 2 3 4\n"
     "' host: serial 0: 1 4\n"
     "Dim t As Byte, n As Byte\nSub Main()\n    I2CIN 2, 80 | 1, [t, %SKIP 2]\n    I2CIN 2, 80 | 1, [n]\n"
     "    SEROUT 0, BAUD9600, [t, n]\nEnd Sub\n"},
    {"EEWRITE sends each value in as many bytes as its size, low byte first; EEREAD fills a Word",
     "' input i2c 160: 4 1\n"
     "' host: i2c 160: 160 1 2 \"ok\" 5 1\n' host: debug: 1 4 1\n"
     "Dim w As Word, b As Byte\nSub Main()\n    w = 513\n    b = 1\n    EEWRITE 160, [w, \"ok\", 5, b]\n"
     "    EEREAD 160, [w]\n    debugout %dec w\nEnd Sub\n"},
    {"a reset runs the reset entry, which leaves data memory as it is (also at the first start, after the "
     "IDE wrote the persistent values): persistent Bytes at 0 and at 20H keep their values across the reset; "
     "the program starts again",
     "' reset 100\n' time: 300\n"
     "' host: debug: 1 5 7\n' host: poke 0: 6\n' host: poke 32: 8\n"
     "' host: debug: 1 6 8\n' host: poke 0: 7\n' host: poke 32: 9\n"
     "Dim count As PersistentByte = 5\nDim pad(30) As PersistentByte\nDim inside As PersistentByte = 7\n"
     "Dim b As Byte, c As Byte\n"
     "Sub Main()\n    b = count\n    c = inside\n    debugout %dec b, %dec c\n    count = b + 1\n"
     "    inside = c + 1\n    PAUSE 1000\nEnd Sub\n"},
    {"an event whose procedure a reset cuts short has run: it is not raised again after the reset",
     "' event 50: lcd.Touch\n' reset 100\n' time: 300\n"
     "' host: debug: 1 1\n' host: debug: 2 2\n' host: debug: 1 1\n"
     "Peripheral lcd As Lcd @ 1\nDim b As Byte, c As Byte\n"
     "Sub Main()\n    b = 1\n    debugout %dec b\n    PAUSE 1000\nEnd Sub\n"
     "Event lcd.Touch()\n    c = 2\n    debugout %dec c\n    PAUSE 100\nEnd Event\n"},
    {"POKE writes data memory and BEEP the buzzer",
     "' host: poke 64: 7\n' host: beep: 440 200\n' host: serial 1: 7\n"
     "Sub Main()\n    POKE &H40, 7\n    BEEP 440, 200\n    SEROUT 1, BAUD9600, [PEEK(&H40)]\nEnd Sub\n"},
    {"PEEK and POKE reach the data memory at any address, each byte written a line; the persistent variables, "
     "at the same addresses of the persistent memory, keep their values",
     "' host: poke 600: 50\n' host: poke 0: 9\n' host: poke 255: 7\n' host: poke 256: 8\n"
     "' host: serial 1: \"2\" 9 7 8 5 6\n"
     "Dim count As PersistentByte = 5\nDim pad(253) As PersistentByte\nDim last As PersistentByte = 6\n"
     "Dim a As Byte, b As Byte\n"
     "Sub Main()\n    POKE 600, 50\n    POKE 0, 9\n    POKE 255, 7\n    POKE 256, 8\n    a = count\n    b = last\n"
     "    SEROUT 1, BAUD9600, [PEEK(600), PEEK(0), PEEK(255), PEEK(256), a, b]\nEnd Sub\n"},
    {"an event runs while SERIN waits for its second byte",
     "' input serial 1: 5\n' event 100: lcd.Touch\n' time: 300\n' host: debug: 1\n"
     "Peripheral lcd As Lcd @ 1\nDim a As Byte, b As Byte\n"
     "Sub Main()\n    SERIN RX, BAUD9600, 500 | done, [a, b]\ndone:\nEnd Sub\n"
     "Event lcd.Touch()\n    debugout \"touched\"\nEnd Event\n"},
    {"an event runs while a debug input waits for the terminal",
     "' event 100: lcd.Touch\n' time: 300\n' host: debug: 1\n' host: debug: 2\n"
     "Peripheral lcd As Lcd @ 1\nDim c As Byte\n"
     "Sub Main()\n    debugin c\nEnd Sub\n"
     "Event lcd.Touch()\n    debugout \"touched\"\nEnd Event\n"},
    {"a SERIN time-out lasts its milliseconds by TIMER, however long",
     "' time: 5000\n' host: serial 0: 10\n"
     "Dim c As Byte\nSub Main()\n    SERIN RX, BAUD9600, 1000 | quiet, [c]\nquiet:\n"
     "    SEROUT TX, BAUD9600, [TIMER / 100]\nEnd Sub\n"},
    {"a tone and TIMER go on while the bytes of a SEROUT go out (42 ms: \"*\")",
     "' host: serial 0 at 2400: \"0123456789\"\n' host: beep: 440 42\n' host: serial 0: \"*\"\n"
     "Dim t As Word\nSub Main()\n    BEEP 440\n    t = TIMER\n    SEROUT TX, BAUD2400, [\"0123456789\"]\n"
     "    t = TIMER - t\n    BEEP 0\n    SEROUT TX, BAUD9600, [t]\nEnd Sub\n"},
    {"the clock goes on past 65535 ms: a tone across it, and an event after it",
     "' time: 66000\n' event 65600: lcd.Touch\n' host: beep: 440 100\n' host: debug: 1\n"
     "Peripheral lcd As Lcd @ 1\nSub Main()\n    PAUSE 65500\n    BEEP 440, 100\n    PAUSE 1000\nEnd Sub\n"
     "Event lcd.Touch()\n    debugout \"touched\"\nEnd Event\n"},
    {"a BEEP without a time sounds until the next tone, the last one until the run ends; the byte sent "
     "meanwhile takes its time",
     "' host: beep: 440 30\n' host: serial 1: 1\n' host: beep: 660 21\n"
     "Sub Main()\n    BEEP 440\n    DELAY 30\n    BEEP 660\n    SEROUT 1, BAUD9600, [1]\n    DELAY 20\nEnd Sub\n"},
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

// What the run did beyond its statement fails it: a line after the stated
// ones, the bytes of a long line past the first few hundred, an event that
// never ran. Each a test of its own, as each is a build and a simulated run.
TEST(HostRunPrograms, TheWholeRunIsComparedALineAfterTheStatedOnes) {
  std::string cText;
  const char* extraLine =
      "' host: serial 1: \"ok\"\n"
      "Sub Main()\n    SEROUT 1, BAUD9600, [\"ok\"]\n    DELAY 10\n    SEROUT 1, BAUD9600, [\"WRONG\"]\nEnd Sub\n";
  const hostrun::Record r = HostRecord(extraLine, cText);
  EXPECT_EQ(r.lines, (std::vector<std::string>{"serial 1: \"ok\"", "serial 1: \"WRONG\""})) << r.failure;
  EXPECT_NE(hostrun::CompareRecord(hostrun::ScenarioOf(extraLine).expected, r), "");
}

TEST(HostRunPrograms, TheWholeRunIsComparedEveryByteOfALongLine) {
  std::string cText;
  // 300 bytes of one SEROUT: "x" then 299 times 7.
  const char* longLine =
      "Dim a(99) As Byte, b(99) As Byte, c(99) As Byte\nDim i As Byte\nSub Main()\n    For i = 0 To 99\n"
      "        a(i) = 7\n        b(i) = 7\n        c(i) = 7\n    Next\n    a(0) = 120\n"
      "    SEROUT 1, BAUD9600, [a | 100, b | 100, c | 100]\nEnd Sub\n";
  const hostrun::Record r = HostRecord(longLine, cText);
  std::string whole = "serial 1: \"x\"";
  for (int i = 0; i < 299; ++i) whole += " 7";
  EXPECT_EQ(r.lines, std::vector<std::string>{whole}) << r.failure << cText;
}

TEST(HostRunPrograms, TheWholeRunIsComparedEveryByteOfALongI2CWrite) {
  std::string cText;
  // One I2COUT of the address byte and 300 bytes: 299 times 7, then "x", past a one-byte count.
  const char* longWrite =
      "Dim a(99) As Byte, b(99) As Byte, c(99) As Byte\nDim i As Byte\nSub Main()\n    For i = 0 To 99\n"
      "        a(i) = 7\n        b(i) = 7\n        c(i) = 7\n    Next\n    c(99) = 120\n"
      "    I2COUT 3, 80, [a | 100, b | 100, c | 100]\nEnd Sub\n";
  const hostrun::Record r = HostRecord(longWrite, cText);
  std::string whole = "i2c 3: \"P\"";
  for (int i = 0; i < 299; ++i) whole += " 7";
  EXPECT_EQ(r.lines, std::vector<std::string>{whole + " \"x\""}) << r.failure << cText;
}

TEST(HostRunPrograms, TheWholeRunIsComparedAnEventThatNeverRan) {
  std::string cText;
  const char* eventNeverRuns =
      "' time: 500\n' event 100: lcd.Touch\n' host: debug: 1\n"
      "Peripheral lcd As Lcd @ 1\nSub Main()\n    debugout \"start\"\n    DELAY 1000\nEnd Sub\n"
      "Event lcd.Touch()\n    debugout \"touched\"\nEnd Event\n";
  hostrun::Record r = HostRecord(eventNeverRuns, cText);
  ASSERT_EQ(r.faults.size(), 1u) << r.failure << cText;
  EXPECT_EQ(r.faults[0], "the event lcd.Touch at 100 ms never ran");

  // An event OS whose dispatcher calls, for a group bit without a procedure,
  // another group's: an event of that group would count as run.
  const char* eventRuns =
      "' time: 500\n' event 100: lcd.Touch\n' host: debug: 1\n' host: debug: 2\n"
      "Peripheral lcd As Lcd @ 1\nSub Main()\n    debugout \"start\"\n    PAUSE 1000\nEnd Sub\n"
      "Event lcd.Touch()\n    debugout \"touched\"\nEnd Event\n";
  r = HostRecord(eventRuns, cText);
  EXPECT_EQ(hostrun::CompareRecord(hostrun::ScenarioOf(eventRuns).expected, r), "");
  r = HostRecord(eventRuns, cText, [](std::string& final) {
    const std::string nop = "\tSZ [28H].0\r\n\tNOP\r\n", call = "\tSZ [28H].1\r\n\tCALL ";
    const std::size_t zero = final.find(nop), one = final.find(call);
    ASSERT_NE(zero, std::string::npos);
    ASSERT_NE(one, std::string::npos);
    const std::string procedure = final.substr(one + call.size(), final.find('\r', one + call.size()) - one - call.size());
    final.replace(zero, nop.size(), "\tSZ [28H].0\r\n\tCALL " + procedure + "\r\n");
  });
  EXPECT_NE(hostrun::CompareRecord(hostrun::ScenarioOf(eventRuns).expected, r), "") << cText;
}

// The host layer checks each I2C transaction's direction against the read
// flag of its address byte; the record stays as it is.
TEST(HostRunPrograms, AnI2CByteAgainstItsAddressByteFails) {
  struct Case {
    const char* statement;
    const char* fault;  // empty: none
    std::vector<std::string> lines;
  };
  for (const Case& c :
       {Case{"I2CIN 2, 80 | 1, [b]", "", {}}, Case{"I2COUT 2, 80, [b]", "", {"i2c 2: \"P\" 0"}},
        // The device takes what the clocks carry while the program reads: a 255.
        Case{"I2CIN 2, 80, [b]", "", {"i2c 2: \"P\" 255"}},
        Case{"I2COUT 2, 80 | 1, [b]", "i2c 2: the data line was held low while the device at 81 sent a 1", {}}}) {
    const std::string source = std::string("' input i2c 2: 9\nDim b As Byte\nSub Main()\n    ") + c.statement +
                               "\nEnd Sub\n";
    std::string cText;
    const hostrun::Record r = HostRecord(source, cText);
    EXPECT_EQ(r.failure, "") << c.statement;
    if (*c.fault)
      EXPECT_EQ(r.faults, std::vector<std::string>{c.fault}) << c.statement << "\n" << cText;
    else
      EXPECT_TRUE(r.faults.empty()) << c.statement << ": " << ::testing::PrintToString(r.faults);
    EXPECT_EQ(r.lines, c.lines) << c.statement;
  }
}

// A read no device answers at its address fails the run: a scenario's device
// on a pin is read at one address, the first the program reads there; the
// board's own bus has its EEPROM at 160 and the devices the scenario states
// at their addresses.
struct UnansweredRead {
  const char* lines;  // the scenario's and the statements
  const char* fault;  // empty: none
  std::vector<std::string> record;
};
const UnansweredRead kUnansweredReads[] = {
    {"' input i2c 4: 7 8\n    I2CIN 4, 66 | 1, [a]\n    I2CIN 4, 66 | 1, [b]\n", "", {"serial 0: 7 8"}},
    {"' input i2c 4: 7 8\n    I2CIN 4, 66 | 1, [a]\n    I2CIN 4, 94 | 1, [b]\n",
     "i2c 4: no device answers a read at 94", {"serial 0: 7 255"}},
    {"' input i2c 4: 7 8\n    I2COUT 4, 40, [1]\n    I2CIN 4, 94 | 1, [a, b]\n", "",
     {"i2c 4: \"(\" 1", "serial 0: 7 8"}},
    {"    I2CIN 3, 80 | 1, [a]\n", "i2c 3: no device answers a read at 80", {"serial 0: 255 0"}},
    {"    EEREAD 162, [a]\n", "i2c 162: no device answers a read at 162", {"serial 0: 255 0"}},
    {"' input i2c 162: 5\n    EEREAD 162, [a]\n    EEREAD 160, [b]\n", "", {"serial 0: 5 255"}},
};

// Each read is a test of its own: a host run is a build and a simulated run.
class AReadThatNoDeviceAnswersFailsTheRun : public ::testing::TestWithParam<UnansweredRead> {};

TEST_P(AReadThatNoDeviceAnswersFailsTheRun, Case) {
  const UnansweredRead& c = GetParam();
  std::string scenario, statements;
  std::istringstream lines(c.lines);
  for (std::string line; std::getline(lines, line);) (line[0] == '\'' ? scenario : statements) += line + "\n";
  const std::string source = scenario + "Dim a As Byte, b As Byte\nSub Main()\n" + statements +
                             "    SEROUT 0, BAUD9600, [a, b]\nEnd Sub\n";
  std::string cText;
  const hostrun::Record r = HostRecord(source, cText);
  EXPECT_EQ(r.failure, "") << c.lines;
  EXPECT_EQ(r.faults, *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{}) << c.lines;
  EXPECT_EQ(r.lines, c.record) << c.lines;
}

INSTANTIATE_TEST_SUITE_P(HostRunPrograms, AReadThatNoDeviceAnswersFailsTheRun, ::testing::ValuesIn(kUnansweredReads));

// An address past the persistent memory's 256 bytes fails the run; what
// the program stored lands nowhere else.
TEST(HostRunPrograms, AnAddressPastThePersistentMemoryFailsTheRun) {
  for (const auto& [statement, fault] :
       {std::pair{"p(i) = 1", "poke 300: past the 256 bytes of the persistent memory"},
        std::pair{"b = p(i)", "peek 300: past the 256 bytes of the persistent memory"}}) {
    const std::string source = std::string("Dim p(3) As PersistentByte\nDim i As Word\nDim b As Byte\n"
                                           "Sub Main()\n    i = 300\n    ") +
                               statement + "\n    i = 0\n    b = p(i)\n    SEROUT 1, BAUD9600, [b]\nEnd Sub\n";
    std::string cText;
    const hostrun::Record r = HostRecord(source, cText);
    EXPECT_EQ(r.failure, "") << statement;
    EXPECT_EQ(r.faults, std::vector<std::string>{fault}) << statement << "\n" << cText;
    EXPECT_EQ(r.lines, std::vector<std::string>{"serial 1: 0"}) << statement;
  }
}

// What the target's compiler warns of fails the chip build: a constant that
// does not fit its C type on the 16-bit-int chip, an integer made a pointer,
// a call to a function that is not declared.
TEST(HostRunPrograms, WhatTheTargetsCompilerWarnsOfFailsTheBuild) {
  const std::string source = "' host: serial 1: 1\n";
  const hostrun::Scenario scenario = hostrun::ScenarioOf(source);
  const auto run = [&](const std::string& statement) {
    return hostrun::RunCOnHost("unsigned int w;\nvoid main() {\n    _EIDI(); " + statement +
                                   "\n    _EIDI(); _SER_OUT_BEGIN(1,baud9600);_SER_OUT_BYTE(w);_SER_OUT_END(1);\n}\n",
                               scenario);
  };
  EXPECT_EQ(hostrun::CompareRecord(scenario.expected, run("w=1;")), "");
  for (const auto& [statement, warning] :
       {std::pair{"w=70000;", "overflow"}, std::pair{"w=1; { unsigned char *p = w; }", "int-conversion"},
        std::pair{"w=1; _bus_begin(1, 2);", "implicit declaration of function"}}) {
    const hostrun::Record r = run(statement);
    EXPECT_NE(r.failure.find(warning), std::string::npos) << statement << ": " << r.failure;
  }
}

// A SEROUT that ends on another pin than it sent on fails the run.
TEST(HostRunPrograms, ASerialStatementEndsOnItsPin) {
  const std::string source = "' host: serial 1: 5\n";
  const auto run = [&](int endPin) {
    return hostrun::RunCOnHost("void main() {\n    _EIDI(); _SER_OUT_BEGIN(1,baud9600);_SER_OUT_BYTE(5);_SER_OUT_END(" +
                                   std::to_string(endPin) + ");\n}\n",
                               hostrun::ScenarioOf(source));
  };
  EXPECT_EQ(hostrun::CompareRecord(hostrun::ScenarioOf(source).expected, run(1)), "");
  EXPECT_EQ(run(2).faults, std::vector<std::string>{"serial 1: the statement ends on pin 2"}) << run(2).failure;
}

// What a device of the board refuses fails the run, named: an analog input
// the board lacks, a frame a serial peer read without its stop bit (the pin
// held low through it).
TEST(HostRunPrograms, WhatADeviceRefusesFailsTheRun) {
  for (const auto& [statements, fault] :
       {std::pair{"w = _ADC_READ(6);", "adc 6: the board has no analog input of this number"},
        std::pair{"_SER_OUT_BEGIN(1,baud9600); _serial_port &= (unsigned char)~2; _DELAY(2); _serial_port |= 2;"
                  "_SER_OUT_END(1);",
                  "serial 1: a frame without its stop bit"}}) {
    const hostrun::Record r = hostrun::RunCOnHost(
        std::string("extern volatile unsigned char _serial_port;\nunsigned int w;\nvoid main() {\n    _EIDI(); ") +
            statements + "\n    _EIDI();\n}\n",
        hostrun::ScenarioOf("' host: x\n"));
    EXPECT_EQ(r.failure, "") << statements;
    EXPECT_EQ(r.faults, std::vector<std::string>{fault}) << statements;
  }
}

// A program started straight from the test gets the settings given over the
// inherited ones, its folder and its output files, and ends with its status.
TEST(HostRunDirect, RunsWithItsSettingsFolderAndOutputs) {
  hostrun::Folder folder;
  hostrun::DirectRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", "echo \"$HOME|$DIRECT_SET|$(pwd)\"; echo wrong >&2; exit 3"};
  run.environment = {"HOME=/nowhere", "DIRECT_SET=a=b"};
  run.folder = folder.path().string();
  run.output = (folder.path() / "out").string();
  run.errors = (folder.path() / "err").string();
  const hostrun::DirectEnd end = hostrun::RunDirect(run);
  EXPECT_EQ(end.Told(run), "exit 3");
  EXPECT_EQ(hostrun::FileText(folder.path() / "out"), "/nowhere|a=b|" + folder.path().string() + "\n");
  EXPECT_EQ(hostrun::FileText(folder.path() / "err"), "wrong\n");
}

// A program past its time limit is ended with all it started in its session,
// and the end says what was waited for.
TEST(HostRunDirect, AProgramPastItsTimeLimitIsEndedAndToldAsSuch) {
  hostrun::Folder folder;
  hostrun::DirectRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", "sleep 600 & echo $! $$; exec sleep 600"};
  run.folder = folder.path().string();
  run.output = run.errors = (folder.path() / "out").string();
  run.timeLimit = std::chrono::seconds(3);
  const hostrun::DirectEnd end = hostrun::RunDirect(run);
  EXPECT_EQ(end.Told(run), "no end within 3 s");
  std::istringstream pids(hostrun::FileText(folder.path() / "out"));
  int started = 0;
  for (pid_t pid = 0; pids >> pid; ++started) {
    // Ended, whoever reaps it: its descriptor turns readable, or it is gone already.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (ended < 0) continue;
    pollfd watch{ended, POLLIN, 0};
    EXPECT_EQ(::poll(&watch, 1, 10000), 1) << "still running: " << pid;
    ::close(ended);
  }
  EXPECT_EQ(started, 2);
}

// Without the simulator the run says so, not that the program never ended.
TEST(HostRunPrograms, AMissingSimulatorIsNamed) {
  hostrun::Folder folder;
  const hostrun::ChipRun run = hostrun::RunImage(folder.path() / "program.elf", (folder.path() / "simavr").string());
  EXPECT_NE(run.failure.find("simavr"), std::string::npos) << run.failure;
  EXPECT_NE(run.failure.find("is missing"), std::string::npos) << run.failure;
}

// The run-time's string and array routines at their limits, on the chip: a
// String copied into one shorter than itself, an exact fit, a size of 1 and 0,
// a concatenation into a full String; the bytes after the target stay.
TEST(HostRunRuntime, StringRoutinesStopAtTheirSizes) {
  const std::string c =
      "struct { unsigned char s[4]; unsigned char after[2]; } t;\n"
      "static void fill(const char *s) { unsigned char i; for (i = 0; i < 4; i++) t.s[i] = s[i];"
      " t.after[0] = 170; t.after[1] = 170; }\n"
      "static void show(void) { _SER_OUT_BEGIN(1,baud9600); _SER_OUT_ARRAY(&t, 6); _SER_OUT_END(1); }\n"
      "void main() {\n"
      "    fill(\"UUUU\"); _COPY_S((const unsigned char *)\"HELLO\", t.s, 4); show();\n"
      "    fill(\"UUUU\"); _COPY_S((const unsigned char *)\"HEL\", t.s, 4); show();\n"
      "    fill(\"UUUU\"); _COPY_S((const unsigned char *)\"HI\", t.s, 4); show();\n"
      "    fill(\"UUUU\"); _COPY_S((const unsigned char *)\"HELLO\", t.s, 1); show();\n"
      "    fill(\"UUUU\"); _COPY_S((const unsigned char *)\"HELLO\", t.s, 0); show();\n"
      "    fill(\"AB\\0U\"); _CONCATE(t.s, (const unsigned char *)\"CDE\", 4); show();\n"
      "    fill(\"ABC\\0\"); _CONCATE(t.s, (const unsigned char *)\"D\", 4); show();\n"
      "    fill(\"UUUU\"); _COPY_A(\"WXYZ!\", t.s, 4); show();\n"
      "    t.s[0] = (unsigned char)_COMPARE((const unsigned char *)\"AB\", (const unsigned char *)\"ABC\");\n"
      "    t.s[1] = (unsigned char)_COMPARE((const unsigned char *)\"ABC\", (const unsigned char *)\"AB\");\n"
      "    t.s[2] = (unsigned char)_COMPARE((const unsigned char *)\"ABC\", (const unsigned char *)\"ABC\");\n"
      "    t.s[3] = (unsigned char)_COMPARE((const unsigned char *)\"\", (const unsigned char *)\"\");\n"
      "    show();\n"
      "}\n";
  const std::vector<std::string> expected = {
      "serial 1: \"HEL\" 0 170 170",   "serial 1: \"HEL\" 0 170 170", "serial 1: \"HI\" 0 \"U\" 170 170",
      "serial 1: 0 \"UUU\" 170 170",   "serial 1: \"UUUU\" 170 170",  "serial 1: \"ABC\" 0 170 170",
      "serial 1: \"ABC\" 0 170 170",   "serial 1: \"WXYZ\" 170 170",  "serial 1: 0 0 1 1 170 170"};
  const std::string source = "Sub Main()\nEnd Sub\n";
  EXPECT_EQ(hostrun::CompareRecord(expected, hostrun::RunCOnHost(c, hostrun::ScenarioOf(source))), "");
}

// The run-time's routines of a signed value beside a DWord, on the chip, at
// their edges: equal values, zero, the ends of both ranges, negative
// quotients and remainders (C truncates towards zero). A case that fails
// sends its number.
TEST(HostRunRuntime, MixedSignRoutinesAtTheirEdges) {
  struct Case {
    const char* routine;
    long long a, b;
  };
  const Case cases[] = {
      {"_CMP_SU", 5, 5},           {"_CMP_SU", 0, 0},           {"_CMP_SU", 2147483647, 2147483647},
      {"_CMP_SU", 2147483647, 2147483648LL}, {"_CMP_SU", -1, 4294967295LL}, {"_CMP_SU", -2147483648LL, 0},
      {"_CMP_SU", 3, 2},           {"_CMP_SU", 0, 1},           {"_DIV_SU", -7, 2},
      {"_DIV_SU", 7, 2},           {"_DIV_SU", -1, 4294967295LL}, {"_DIV_SU", -2147483648LL, 1},
      {"_DIV_SU", -7, 7},          {"_MOD_SU", -7, 2},          {"_MOD_SU", 7, 2},
      {"_MOD_SU", -1, 4294967295LL}, {"_MOD_SU", -2147483648LL, 3}, {"_DIV_US", 7, -2},
      {"_DIV_US", 4294967295LL, 2}, {"_DIV_US", 6, -3},          {"_DIV_US", 0, -5},
      {"_MOD_US", 7, -2},          {"_MOD_US", 4294967295LL, -2}, {"_MOD_US", 4294967295LL, 10},
  };
  std::ostringstream c;
  c << "static void check(unsigned char n, unsigned char holds) {\n"
       "    if (!holds) { _SER_OUT_BEGIN(1,baud9600); _SER_OUT_BYTE(n); _SER_OUT_END(1); }\n}\n"
       "void main() {\n";
  int n = 0;
  for (const Case& k : cases) {
    const std::string routine = k.routine;
    long long expected = 0;
    if (routine == "_CMP_SU") expected = k.a < k.b ? -1 : k.a > k.b;
    else if (routine.rfind("_DIV", 0) == 0) expected = k.a / k.b;
    else expected = k.a % k.b;
    const bool signedFirst = routine.substr(5) == "SU";
    const auto literal = [](long long v, bool isSigned) {
      return std::string(isSigned ? "(long)(" : "(unsigned long)(") + std::to_string(v) + "LL)";
    };
    c << "    check(" << ++n << ", " << routine << "(" << literal(k.a, signedFirst) << ", " << literal(k.b, !signedFirst)
      << ") == " << literal(expected, true) << ");\n";
  }
  c << "    _SER_OUT_BEGIN(1,baud9600); _SER_OUT_BYTE(" << n << "); _SER_OUT_END(1);\n}\n";
  const std::string source = "Sub Main()\nEnd Sub\n";
  EXPECT_EQ(hostrun::CompareRecord({"serial 1: " + std::to_string(n)},
                                   hostrun::RunCOnHost(c.str(), hostrun::ScenarioOf(source))),
            "")
      << c.str();
}

// The run-time's routines of a signed value beside a DWord at their limits,
// on the chip: products near 2 to the 63rd of either sign, sums and
// differences past both 32-bit ranges, compared with signed and unsigned
// numbers (as -1, 0, 1 plus one), their floats and their 32 bits.
TEST(HostRunRuntime, MixedSignRoutinesTakeTheWholeValue) {
  const std::string c =
      "unsigned char r[25];\n"
      "static void put(unsigned char at, const void *p) { unsigned char i; for (i = 0; i < 4; i++)"
      " r[at + i] = ((const unsigned char *)p)[i]; }\n"
      "void main() {\n"
      "    float f; unsigned long bits;\n"
      "    r[0] = (unsigned char)(_MX_CMPS(3, -2147483647L - 1, 4294967295UL, -2147483647L - 1) + 1);\n"
      "    r[1] = (unsigned char)(_MX_CMPS(3, 2147483647L, 4294967295UL, 2147483647L) + 1);\n"
      "    r[2] = (unsigned char)(_MX_CMPS(0, -1L, 1UL, 0L) + 1);\n"
      "    r[3] = (unsigned char)(_MX_CMPS(1, -2147483647L - 1, 4294967295UL, -2147483647L - 1) + 1);\n"
      "    r[4] = (unsigned char)(_MX_CMPS(2, -2147483647L - 1, 4294967295UL, 0L) + 1);\n"
      "    r[5] = (unsigned char)(_MX_CMPS(2, 5L, 3UL, -2L) + 1);\n"
      "    r[6] = (unsigned char)(_MX_CMPU(0, 2147483647L, 4294967295UL, 4294967295UL) + 1);\n"
      "    r[7] = (unsigned char)(_MX_CMPU(1, 0L, 1UL, 0UL) + 1);\n"
      "    r[8] = (unsigned char)(_MX_CMPU(3, -1L, 0UL, 0UL) + 1);\n"
      "    f = _MX_FLOAT(3, -2147483647L - 1, 4294967295UL); put(9, &f);\n"
      "    f = _MX_FLOAT(2, 5L, 3UL); put(13, &f);\n"
      "    f = _MX_FLOAT(0, 2147483647L, 4294967295UL); put(17, &f);\n"
      "    bits = _MX(3, -1L, 5UL); put(21, &bits);\n"
      "    _SER_OUT_BEGIN(1,baud9600); _SER_OUT_ARRAY(r, 25); _SER_OUT_END(1);\n"
      "}\n";
  const std::vector<std::string> expected = {
      "serial 1: 0 2 1 0 2 1 2 0 1 0 0 0 223 0 0 0 192 0 0 192 \"O\" 251 255 255 255"};
  EXPECT_EQ(hostrun::CompareRecord(expected, hostrun::RunCOnHost(c, hostrun::ScenarioOf(""))), "");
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
