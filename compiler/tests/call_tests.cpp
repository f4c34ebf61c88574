// Calls through the compiler and the shipped module definitions: method calls
// of peripherals, System functions checked and translated by the catalog,
// and calls of the program's own procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/module.h"
#include "compiled_program.h"
#include "hostrun/host_run.h"
#include "hostrun/scenario.h"

namespace brisbc_test {
namespace {

const std::string kNoTypes = " ff ff ff ff ff ff ff ff ff ff ff ff ff ff ";

TEST(PeripheralCalls, EachCallLeavesItsTraceAndOnlySuccessesWriteC) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Dim p As PersistentWord\n"
      "Sub Main()\n"
      "  servo.SetPosition(1, 500)\n"  // 5
      "  w = servo.GetPosition(1)\n"   // 6
      "  p = servo.GetPosition(2)\n"   // 7: no target in the EEPROM, still translated
      "  servo.Fly(1)\n"               // 8
      "  servo.SetPosition(1)\n"       // 9
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{7, "funtion not supported"},
                                   {8, "Unknown peripheral command 'fly'"},
                                   {9, "Incorrect arguments(m2c)"}}));
  const std::vector<std::string> c = {
      "unsigned int w;",
      "void main() {",
      "    //setposition(1,500)",
      "    //typeof:3 3" + kNoTypes.substr(3),
      "    //servo16,setposition(1,500),,typeoflist,3,func:_M3_SetPosition((1),(500));,type:-1,sign:0",
      "    _EIDI(); _M3_SetPosition((1),(500));",
      "    //typeof:3" + kNoTypes,
      "    //servo16,getposition(1),w,typeoflist,3,func:w=_M3_GetPosition((1));,type:4,sign:0",
      "    _EIDI(); w=w=_M3_GetPosition((1));",
      "    //typeof:3" + kNoTypes,
      "    //servo16,getposition(2),,typeoflist,3,func:_M3_GetPosition((2));,type:4,sign:0",
      "    _EIDI(); _POKEWORD(0,_M3_GetPosition((2)));",
      "    //fly(1)",
      "    //typeof:3" + kNoTypes,
      "    //servo16,fly(1),,typeoflist,3,func:,type:-1,sign:0",
      "    //setposition(1)",
      "    //typeof:3" + kNoTypes,
      "    //servo16,setposition(1),,typeoflist,3,func:,type:-1,sign:0",
      "}",
  };
  EXPECT_EQ(p.CLines(), c);
}

TEST(PeripheralCalls, AMethodInAnExpressionHasTheTypeItsModuleGivesIt) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Dim f As Float\n"
      "Sub Main()\n"
      "  if servo.GetAngle(2) > 1.5 then w = 1\n"  // 5: a float method compares as a float
      "  w = servo.Nope(1) + 1\n"                  // 6: a failed translation is reported
      "  debugout %dec servo.GetPosition(1)\n"     // 7: a word for the formatter
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{6, "Unknown peripheral command 'nope'"}}));
  const std::vector<std::string> c = p.CLines();
  ASSERT_GE(c.size(), 6u);
  EXPECT_EQ(c[5], "_FGT(_M3_GetAngle((2)),1.5)){");
}

// The assignment's target goes into a method's C only where the call begins
// the value: inside a larger expression "x=" would assign in its middle.
TEST(PeripheralCalls, AMethodInsideAnExpressionLeavesTheTargetOut) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Dim f As Float\n"
      "Sub Main()\n"
      "  w = servo.GetPosition(1)\n"
      "  w = servo.GetPosition(1) + 1\n"
      "  w = 1 + servo.GetPosition(1)\n"
      "  f = f / servo.GetAngle(0)\n"
      "  w = (servo.GetPosition(1))\n"
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> expected = {
      "w=w=_M3_GetPosition((1));",
      "w=w=_M3_GetPosition((1))+1;",
      "w=1+_M3_GetPosition((1));",
      "f=_DIV(f,_M3_GetAngle((0)));",
      "w=(_M3_GetPosition((1)));",
  };
  EXPECT_EQ(p.Statements(), expected);
  EXPECT_EQ(CSyntaxErrors("", p.c.cText()), "");
}

// A compound operator works on the target's old value: the method's C must
// not store its value into the target before the operator adds it.
TEST(PeripheralCalls, ACompoundAssignmentLeavesTheTargetOut) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Dim f As Float\n"
      "Sub Main()\n"
      "  w += servo.GetPosition(1)\n"
      "  w -= servo.GetPosition(1) + 1\n"
      "  w *= servo.GetPosition(1)\n"
      "  f += servo.GetAngle(0)\n"
      "  w += ADCREAD(AN1)\n"
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> expected = {
      "w+=_M3_GetPosition((1));",
      "w-=_M3_GetPosition((1))+1;",
      "w*=_M3_GetPosition((1));",
      "f=_ADD(f,_M3_GetAngle((0)));",
      "w+=_ADC_READ(an1);",
  };
  EXPECT_EQ(p.Statements(), expected);
}

// A method that fails, or gives no value, stops the operation it stands in:
// the C keeps only what came before it.
TEST(PeripheralCalls, AFailedOrValuelessMethodStopsItsExpression) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Dim b As Boolean\n"
      "Sub Main()\n"
      "  w = servo.Nope(1) + 1 * 2\n"               // 5
      "  w = 1 + servo.Nope(1) * 2 + 3\n"           // 6
      "  w = servo.SetPosition(1, 2) + 1 < 4 and 1\n"  // 7
      "  w = b < servo.Nope(1) * 2 + 1\n"           // 8
      "  w = b + servo.Nope(1) * 3 << 1\n"          // 9
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{5, "Unknown peripheral command 'nope'"},
                                   {6, "Unknown peripheral command 'nope'"},
                                   {7, "Elements of expression cannot be a module function."},
                                   {8, "Unknown peripheral command 'nope'"},
                                   {9, "Unknown peripheral command 'nope'"}}));
  const std::vector<std::string> expected = {"w=;", "w=1;", "w=_FLT(_M3_SetPosition((1),(2)),4.0)&&1;", "w=b<;",
                                             "w=b+;"};
  EXPECT_EQ(p.Statements(), expected);
}

TEST(PeripheralCalls, AModuleWithoutItsDefinitionIsNotAskedAgain) {
  CompiledProgram p(
      "Peripheral ghost As Missing @ 2\n"
      "Sub Main()\n"
      "  ghost.Go(1)\n"
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{1, "'missing.arf' doesn't exist!"}}));
  const std::vector<std::string> c = {"void main() {", "    //go(1)", "    //typeof:3" + kNoTypes, "}"};
  EXPECT_EQ(p.CLines(), c);
}

TEST(PeripheralCalls, OnlyPeripheralObjectsHaveMethods) {
  CompiledProgram p(
      "Dim w As Word\n"
      "Function Twice(ByVal v As Word) As Word\n"
      "  return v * 2\n"
      "End Function\n"
      "Sub Main()\n"
      "  w.Go(1)\n"           // 6
      "  w = w.Go\n"          // 7: read as an enumeration member
      "  debugout Twice(w)\n"  // 8: still compiled
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{6, "syntax error; found '.'"},
                                   {7, "syntax error; found '.'"},
                                   {8, "user function in debug command not supported yet"}}));
  const std::vector<std::string> c = p.CLines();
  ASSERT_GE(c.size(), 9u);
  EXPECT_EQ(c[5], "    _EIDI(); w=w_go;");
  EXPECT_EQ(c[9], "    _s=twice(w);");
}

// Where functions are refused (debug statements, events), a variable that
// has a function's name is refused as well; elsewhere it is the variable.
TEST(ProcedureCalls, AVariableWithAFunctionsNameIsRefusedWhereFunctionsAre) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Function Half(ByVal v As Word) As Word\n"
      "  return v \\ 2\n"
      "End Function\n"
      "Sub Main()\n"
      "  Dim half As Word\n"
      "  w = half + 1\n"        // 8
      "  debugout w + half\n"   // 9
      "End Sub\n"
      "Event servo.Arrived()\n"
      "  Dim half As Word\n"
      "  w = half\n"            // 13
      "End Event\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{9, "user function in debug command not supported yet"},
                                   {13, "The user function can't be called in EVENT command"}}));
  const std::vector<std::string> statements = p.Statements();
  EXPECT_NE(std::find(statements.begin(), statements.end(), "w=half+1;"), statements.end());
}

TEST(ProcedureCalls, UserProceduresParenthesesAndEvents) {
  CompiledProgram p(
      "Peripheral servo As Servo16 @ 3\n"
      "Dim w As Word\n"
      "Sub Nudge(ByRef v As Word, ByVal n As Byte)\n"
      "  v += n\n"
      "End Sub\n"
      "Sub Main()\n"
      "  Nudge(w, 2)\n"       // 7
      "  call Nudge(w, 3)\n"  // 8
      "  Nudge w, 4\n"        // 9: without call, no parentheses are needed
      "  call Nudge w, 5\n"   // 10
      "End Sub\n"
      "Event servo.Arrived()\n"
      "  Nudge(w, 1)\n"  // 13
      "End Event\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{10, "syntax error; '(' and ')' expected"},
                                   {13, "The user function can't be called in EVENT command"}}));
  const std::vector<std::string> c = {
      "unsigned int w;",
      "void nudge(unsigned int *v,unsigned char n) {",
      "    _EIDI(); (*v)+=n;",
      "}",
      "void main() {",
      "    _EIDI(); nudge(&w,2);",
      "    _EIDI(); nudge(&w,3);",
      "    _EIDI(); nudge(&w,4);",
      "    _EIDI(); nudge(&w,5);",
      "}",
      "void __M3E_1_A() {",
      "    _EIDI(); nudge(&w,1);",
      "}",
  };
  EXPECT_EQ(p.CLines(), c);
}

// A constant argument goes into its parameter as into a variable of the
// parameter's type, whoever declares it: a procedure's head, or the catalog
// for a peripheral's method and a System function. Each form takes the last
// value of the type and refuses one past it.
struct CallForm {
  const char* form;
  const char* call;  // "%" stands for the constant; "EVENT:" puts the call in an Event procedure
  const char* fits;
  const char* past;  // null: every whole number fits, as a truth value
};

const CallForm kCallForms[] = {
    {"a Sub", "PassB(%)", "255", "256"},
    {"a Function in an expression", "w = Twice(%)", "65535", "65536"},
    {"a method", "arm.SetPosition(0, %)", "65535", "70000"},
    {"a method's channel", "arm.SetPosition(%, 1500)", "15", "256"},
    {"a method's first argument", "arm.Move(%, 1000, 300)", "15", "300"},
    {"a method's second argument", "arm.Move(0, %, 300)", "65535", "70000"},
    {"a method's third argument", "arm.Move(0, 1000, %)", "65535", "65536"},
    {"a method with typed arguments", "arm.SetSpeed(0, %)", "255", "300"},
    {"a typed method's channel", "arm.SetSpeed(%, 5)", "15", "256"},
    {"a method in an expression", "w = arm.GetPosition(%)", "255", "256"},
    {"a truth query", "w = arm.IsMoving(%)", "15", "256"},
    {"a load query", "w = arm.GetLoad(%)", "15", "256"},
    {"an angle query", "w = arm.GetAngle(%)", "15", "256"},
    {"a method of one argument", "arm.Release(%)", "15", "256"},
    {"a display's method", "lcd.Locate(%, 0)", "19", "300"},
    {"a display's row", "lcd.Locate(0, %)", "3", "256"},
    {"a display's truth value", "lcd.Backlight(%)", "65536", nullptr},
    {"a display's bitmap", "lcd.DrawBitmap(3, %, pic)", "255", "256"},
    {"a display's bitmap column", "lcd.DrawBitmap(%, 0, pic)", "255", "256"},
    {"a System statement", "DELAY %", "65535", "70000"},
    {"a System statement that lets events run", "PAUSE %", "65535", "65536"},
    {"a System statement's first argument", "BEEP %, 10", "440", "70000"},
    {"a System statement's second argument", "BEEP 440, %", "10", "-1"},
    {"a method in an event", "EVENT:arm.SetPosition(0, %)", "2500", "70000"},
    {"a frame servo's method", "legs.LoadFrame(%)", "255", "256"},
    {"a frame servo's signed argument", "legs.SetPosOffset(0, %)", "-32768", "32768"},
    {"a frame servo's channel", "legs.SetPosOffset(%, 0)", "7", "256"},
    {"a second frame servo's method", "legsA.LoadFrame(%)", "255", "256"},
    {"a second frame servo's signed argument", "legsA.SetPosOffset(0, %)", "32767", "-32769"},
    {"a second frame servo's channel", "legsA.SetPosOffset(%, 0)", "7", "256"},
    {"a third frame servo's method", "strider.LoadFrame(%)", "255", "256"},
    {"a third frame servo's signed argument", "strider.SetPosOffset(0, %)", "-32768", "32768"},
    {"a third frame servo's channel", "strider.SetPosOffset(%, 0)", "7", "256"},
    {"a System function", "w = ADCREAD(%)", "255", "300"},
    {"a System function of a Word", "w = PEEK(%)", "65535", "70000"},
    {"a System statement of two Words", "POKE %, 1", "65535", "70000"},
    {"a System statement's value", "POKE 64, %", "0", "-1"},
    {"a seed", "RANDOMIZE %", "65535", "65536"},
    {"an option-list statement", "EEWRITE %, [w]", "255", "70000"},
    {"an option-list read", "EEREAD %, [w]", "160", "256"},
    {"a bus statement's pin", "I2COUT %, 160, [w]", "255", "256"},
    {"a bus statement's address", "I2COUT 2, %, [w]", "255", "300"},
    {"a bus read's pin", "I2CIN %, 161, [w]", "255", "256"},
    {"a bus address with its flag", "I2CIN 2, % | 1, [w]", "255", "300"},
    {"a serial output's pin", "SEROUT %, BAUD9600, [w]", "255", "256"},
    {"a serial output's rate", "SEROUT 1, %, [w]", "65535", "65536"},
    {"a serial input's pin", "SERIN %, BAUD9600, 100 | done, [w]", "255", "256"},
    {"a serial input's rate", "SERIN 1, %, 100 | done, [w]", "65535", "65536"},
    {"a serial input's time-out", "SERIN 1, BAUD9600, % | done, [w]", "65535", "65536"},
};

const char kCallFormProgram[] =
    "Peripheral arm As Servo16 @ 2\nPeripheral lcd As Lcd @ 1\nPeripheral legs As ServoStrider8 @ 3\n"
    "Peripheral legsA As ServoStrider8A @ 4\nPeripheral strider As ServoStriderA @ 5\n"
    "Dim w As Word\nDim pic(8) As Byte\n"
    "Sub PassB(ByVal b As Byte)\nEnd Sub\n"
    "Function Twice(ByVal v As Word) As Word\n  Return v\nEnd Function\n"
    "Sub Main()\n";

// All forms in one program, each at the last value of its type and then one
// past it on the next line: only the line past the type is refused.
TEST(Calls, AConstantPastItsParametersTypeIsRefusedInEveryCallForm) {
  struct Line {
    const CallForm* form;
    const char* value;
  };
  std::vector<Line> mainLines, eventLines;
  for (const CallForm& k : kCallForms) {
    const bool inEvent = std::string_view(k.call).rfind("EVENT:", 0) == 0;
    for (const char* value : {k.fits, k.past})
      if (value) (inEvent ? eventLines : mainLines).push_back({&k, value});
  }
  std::string source = kCallFormProgram;
  int number = static_cast<int>(std::count(source.begin(), source.end(), '\n'));
  std::vector<std::pair<int, std::string>> errors;
  std::string places;  // the form at each line, for a failure's message
  auto write = [&](const std::vector<Line>& lines) {
    for (const Line& l : lines) {
      std::string call = l.form->call;
      if (call.rfind("EVENT:", 0) == 0) call.erase(0, 6);
      call.replace(call.find('%'), 1, l.value);
      source += "  " + call + "\n";
      places += std::to_string(++number) + " " + l.form->form + ": " + call + "\n";
      if (l.value == l.form->past)
        errors.push_back({number, std::string("the argument is out of range (") + l.value + ")"});
    }
  };
  write(mainLines);
  source += "done:\nEnd Sub\nEvent arm.Arrived()\n";
  number += 3;
  write(eventLines);
  source += "End Event\n";
  CompiledProgram p(source);
  EXPECT_EQ(p.c.run.err, p.Errors(errors)) << places;
}

// The program compiles without a word and its run on the chip records
// `record`, line for line.
void ExpectRecordOnTheChip(const std::string& source, const std::vector<std::string>& record) {
  CompiledProgram p(source);
  ASSERT_EQ(p.c.run.err, p.Errors({}));
  hostrun::Scenario scenario;
  scenario.expected = record;
  EXPECT_EQ(hostrun::CompareRecord(record, hostrun::RunOnHost(source, p.c.cText(), scenario, p.c.scratch.Dir())), "")
      << p.c.cText();
}

// A truth value's parameter takes a constant as a Boolean or Bit variable
// stores it: on is 1, whatever its low byte.
TEST(Calls, AConstantGoesIntoATruthParameterAsATruthValue) {
  CompiledProgram p(
      "Peripheral lcd As Lcd @ 1\n"
      "Sub Light(ByVal on As Bit)\nEnd Sub\n"
      "Sub Main()\n  lcd.Backlight(256)\n  lcd.Backlight(0)\n  Light(2)\nEnd Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  EXPECT_EQ(p.Statements(), (std::vector<std::string>{"_M1_Backlight((1));", "_M1_Backlight((0));", "light(1);"}));
}

// A variable or expression for a module routine's truth parameter goes in
// as its truth value, as a Sub's Bit parameter takes it, not as the low byte
// the routine's C parameter would keep: 256 and 65536 are on.
TEST(Calls, AValueGoesIntoARoutinesTruthParameterAsATruthValue) {
  std::string body;
  std::vector<std::string> record;
  const auto light = [&](const std::string& statements, const std::string& argument, std::int64_t value) {
    body += statements + "    lcd.Backlight(" + argument + ")\n    Light(" + argument + ")\n";
    record.push_back(std::string("lcd 2: backlight ") + (value != 0 ? "1" : "0"));
    record.push_back(std::string("debug: 1 ") + (value != 0 ? "1" : "0"));
  };
  for (const std::int64_t v : {0, 1, 2, 255, 256, 65536}) {
    if (v <= 65535) light("    w = " + std::to_string(v) + "\n", "w", v);
    light("    k = " + std::to_string(v) + "\n", "k", v);
  }
  light("    w = 1\n", "w * 256", 256);
  light("    k = 16777216\n", "k + k", 33554432);
  const std::string source = "Peripheral lcd As Lcd @ 2\nDim w As Word, k As Long, lit As Bit\n"
                             "Sub Light(ByVal b As Bit)\n    lit = b\n    debugout lit\nEnd Sub\n"
                             "Sub Main()\n" + body + "End Sub\n";
  ExpectRecordOnTheChip(source, record);
}

// A System statement's argument goes to its run-time routine whole, as a
// method's and a System function's do: with m = 40000 and e = 30000,
// (m + e) \ 100 is 700 and m * 3 \ 160 750, not what their low 16 bits give
// (44 and 340). A wait is measured by TIMER and sent as its two bytes; a
// seed by the first number RANDOM gives after it.
TEST(Calls, AStatementTakesItsArgumentsWholeAsEveryRunTimeRoutine) {
  struct StatementArgument {
    const char* what;
    const char* statements;
    std::vector<std::string> record;
  };
  const StatementArgument kArguments[] = {
      {"BEEP's frequency", "BEEP((m + e) \\ 100, 50)", {"beep: 700 50"}},
      {"BEEP's time", "BEEP(440, (m + e) \\ 1000)", {"beep: 440 70"}},
      {"POKE's address, the same as PEEK's",
       "POKE((m + e) \\ 100, 9)\n    SEROUT 0, BAUD9600, [PEEK((m + e) \\ 100)]",
       {"poke 700: 9", "serial 0: 9"}},
      {"POKE's value", "POKE 600, m * 3 \\ 2000", {"poke 600: 60"}},
      {"PAUSE's milliseconds", "t = TIMER\n    PAUSE m * 3 \\ 160\n    t = TIMER - t\n    SEROUT 0, BAUD9600, [t >> 8, t]",
       {"serial 0: 2 238"}},
      {"DELAY's milliseconds", "t = TIMER\n    DELAY((m + e) \\ 100)\n    t = TIMER - t\n    SEROUT 0, BAUD9600, [t >> 8, t]",
       {"serial 0: 2 188"}},
      {"RANDOMIZE's seed",
       "RANDOMIZE m * 3 \\ 160\n    t = RANDOM\n    RANDOMIZE 750\n    SEROUT 0, BAUD9600, [t - RANDOM]",
       {"serial 0: 0"}},
  };
  std::string body;
  std::vector<std::string> record;
  for (const StatementArgument& k : kArguments) {
    body += "    " + std::string(k.statements) + "\n";
    record.insert(record.end(), k.record.begin(), k.record.end());
  }
  const std::string source = "Dim m As Word, e As Word, t As Word\n"
                             "Sub Main()\n    m = 40000\n    e = 30000\n" + body + "End Sub\n";
  ExpectRecordOnTheChip(source, record);
}

// An option list's item given without its brackets is no routine's argument:
// it is written in the bytes of its type, as within them (a Word's two).
TEST(Calls, AnOptionItemWithoutItsBracketsIsWrittenAsWithinThem) {
  CompiledProgram p("Dim m As Word, e As Word\nSub Main()\n  EEWRITE 160, m + e\n  EEWRITE 160, [m + e]\nEnd Sub\n");
  ASSERT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> statements = p.Statements();
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0], statements[1]);
}

std::string LowerText(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The checked parameter a call form's constant goes into, as
// "<definition>.<entry> <place>" in lower case ("servo16.move 1",
// "system.i2cin 1"); empty for the program's own procedures.
std::string CheckedParameterOf(const CallForm& form, const std::map<std::string, std::string>& moduleOfObject) {
  std::string call = form.call;
  if (call.rfind("EVENT:", 0) == 0) call.erase(0, 6);
  if (const std::size_t assigned = call.find(" = "); assigned != std::string::npos) call.erase(0, assigned + 3);
  const std::size_t constant = call.find('%');
  // Back from the constant to the list it stands in: its commas and the name before it.
  int depth = 0, place = 0;
  std::size_t at = constant;
  std::size_t nameEnd = std::string::npos;
  while (at-- > 0) {
    const char c = call[at];
    if (c == ')' || c == ']') ++depth;
    else if ((c == '(' || c == '[') && depth-- == 0) {
      nameEnd = at;
      break;
    } else if (c == ',' && depth == 0) ++place;
  }
  if (nameEnd == std::string::npos) nameEnd = call.find(' ');
  std::string name = call.substr(0, nameEnd);
  name.erase(name.find_last_not_of(' ') + 1);
  const std::size_t dot = name.find('.');
  std::string definition = "system";
  if (dot != std::string::npos) {
    const auto module = moduleOfObject.find(LowerText(name.substr(0, dot)));
    if (module == moduleOfObject.end()) return "";
    definition = module->second;
    name.erase(0, dot + 1);
  }
  return definition + "." + LowerText(name) + " " + std::to_string(place);
}

// Every parameter that a [Param Check] entry of a shipped definition (a
// module's or the System's) types has a call form above, so a check of any
// of them that lets a constant past its type through is caught.
TEST(Calls, EveryCheckedParameterOfTheShippedDefinitionsHasACallForm) {
  std::map<std::string, std::string> moduleOfObject;
  const std::regex peripheral(R"(Peripheral (\w+) As (\w+))");
  const std::string program = kCallFormProgram;
  for (std::sregex_iterator it(program.begin(), program.end(), peripheral), end; it != end; ++it)
    moduleOfObject[LowerText((*it)[1].str())] = LowerText((*it)[2].str());
  std::set<std::string> covered;
  for (const CallForm& form : kCallForms) covered.insert(CheckedParameterOf(form, moduleOfObject));

  std::vector<std::string> checked;
  for (const auto& entry : std::filesystem::directory_iterator(BRISBC_DEFINITIONS)) {
    if (entry.path().extension() != ".txt") continue;
    catalog::CModule definition(entry.path().string());
    const std::string module = LowerText(entry.path().stem().string());
    for (const catalog::ParamCheckRecord& check : definition.paramChecks) {
      const int places = static_cast<int>(std::count(check.checkText.begin(), check.checkText.end(), ',')) + 1;
      for (int place = 0; place < places; ++place)
        checked.push_back(module + "." + LowerText(check.name) + " " + std::to_string(place));
    }
  }
  // The System's and a module's entries at least, or the definitions were not read.
  ASSERT_GT(std::count_if(checked.begin(), checked.end(), [](const std::string& c) { return c.rfind("system.", 0) == 0; }),
            0);
  ASSERT_GT(std::count_if(checked.begin(), checked.end(), [](const std::string& c) { return c.rfind("servo16.", 0) == 0; }),
            0);
  for (const std::string& parameter : checked)
    EXPECT_TRUE(covered.count(parameter)) << "no call form puts a constant into " << parameter;
}

// What the board's C compiler would refuse (an index on a scalar, a pointer
// to another width, a constant cut to its parameter's byte or word, a value
// where a label goes, an assignment to a value) is refused at its own line
// with what to write instead; what it takes on each edge passes.
TEST(Calls, WhatTheBoardsCompilerWouldRefuseIsRefusedAtItsLine) {
  const std::string declarations =
      "Dim w As Word\nDim b As Byte\nDim l As Long\nDim f As Float\nDim a(3) As Word\nDim s As String * 8\n"
      "Dim p As PersistentWord\nPeripheral lcd As Lcd @ 1\nSub Grow(ByRef x As Long)\nEnd Sub\nSub GrowB(ByRef x As Byte)\nEnd Sub\n"
      "Sub Fill(ByRef q() As Word)\n    q = 1\n    q(0) = 1\nEnd Sub\n";
  const std::pair<const char*, const char*> cases[] = {
      {"w = RANDOM(70000)", "'random' is no array: write random without an index"},
      {"w = b(5)", "'b' is no array: write b without an index"},
      {"b(0) = 1", "'b' is no array: write b without an index"},
      {"w = a(1, 2)", "'a' takes 1 index, not 2"},
      {"w = a(1)", nullptr},
      {"SEROUT 1, BAUD9600, [%REP 300 | 2]", "%REP 300 repeats one byte: give it a value of 0 to 255"},
      {"SEROUT 1, BAUD9600, [%REP 255 | 65535]", nullptr},
      {"I2COUT 2, 64 | 300, [1]", "the flag is out of range (300): it takes 0 to 255"},
      {"I2COUT 2, 64 | 255, [1]", nullptr},
      {"SEROUT 1, BAUD9600, [a | 70000]", "the count is out of range (70000): it takes 0 to 65535"},
      {"SEROUT 1, BAUD9600, [a | s]", "'s' is no number: after | give a number or a variable that holds one"},
      {"SEROUT 1, BAUD9600, [a | Done]", "'Done' is no number: after | give a number or a variable that holds one"},
      {"SERIN 1, BAUD9600, 100 | 5, [b]", "'5' is no label: the time-out goes to a label, as in 100 | Retry"},
      {"SERIN 1, BAUD9600, 100 | b, [b]", "'b' is no label: the time-out goes to a label, as in 100 | Retry"},
      {"SERIN 1, BAUD9600, 100 | Done, [w + 1]", "'w+1' cannot receive a byte: SERIN into a variable"},
      {"I2CIN 2, 64, [AN1]", "'an1' cannot receive a byte: I2CIN into a variable"},
      {"SERIN 1, BAUD9600, 100 | Done, [%SKIP 70000]", "the count is out of range (70000): it takes 0 to 65535"},
      {"SERIN 1, BAUD9600, 100 | Done, [a(1), s | 8, %SKIP 65535]", nullptr},
      {"EEWRITE 160, [4294967296]", "the item is out of range (4294967296): no variable holds it"},
      {"Grow(w)", "'w' is a Word and parameter 1 of grow a Long by reference: pass a Long variable"},
      {"Grow(f)", "'f' is a Float and parameter 1 of grow a Long by reference: pass a Long variable"},
      {"GrowB(a(1))", "'a[1]' is a Word and parameter 1 of growb a Byte by reference: pass a Byte variable"},
      {"Grow(p)", "'p' is kept in the EEPROM and has no address to pass by reference: copy it into a variable, "
                  "pass that and store it back"},
      {"Grow(AN1)", "'an1' Parameters called by reference cannot be a constant or an expression"},
      {"Grow(l)", nullptr},
      {"w = ABS(s)", "ABS takes a number: 's' is a String"},
      {"w = PEEK(a)", "PEEK takes a number: 'a' is an array"},
      {"w = ABS(-2147483649)", "the argument is out of range (-2147483649)"},
      {"l = ABS(4294967295)", nullptr},
      {"lcd.Locate(s, 1)", "argument 1 is a number: 's' is a String"},
      {"b = PEEK(\"ab\")", "PEEK takes a number: '\"ab\"' is a String"},
      {"lcd.Backlight(256)", nullptr},
      {"lcd.SetFont(256)", "the argument is out of range (256)"},
      {"lcd.SetFont(LARGE)", nullptr},
      {"lcd.PrintNum(-2147483649)", "the argument is out of range (-2147483649)"},
      {"lcd.PrintNum(4294967295)", nullptr},
  };
  std::string source = declarations + "Sub Main()\n";
  const int first = 1 + static_cast<int>(std::count(source.begin(), source.end(), '\n'));
  std::vector<std::pair<int, std::string>> expected = {{14, "'q' is an array: assign its elements, as in q(0) = ..."}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].second) expected.push_back({first + static_cast<int>(i), cases[i].second});
    source += std::string("    ") + cases[i].first + "\n";
  }
  CompiledProgram p(source + "Done:\nEnd Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors(expected));
}

TEST(SystemCalls, CheckedAndTranslatedByTheCatalog) {
  CompiledProgram p(
      "Dim w As Word\n"
      "Dim b As Byte\n"
      "Dim n As Integer\n"
      "Sub Main()\n"
      "  DELAY(100)\n"                      // 5
      "  I2COUT(1, 160|1, [w, n, \"AB\"])\n"  // 6: a backslash parameter, a signed item, a string
      "  SERIN(1, 2, 100|done, [b])\n"   // 7: a label may follow the call
      "  SEROUT(1, 2, [%DEC w])\n"       // 8: no formatter of that name
      "  BEEP(\"x\")\n"                  // 9
      "  I2COUT(1, 160|)\n"              // 10: reported, and the call goes on without it
      "done:\n"
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{8, "incorrect parameter 3"},
                                   {9, "incorrect parameter 1"},
                                   {10, "invalid backslash parameter"}}));
  const std::vector<std::string> c = {
      "unsigned int w;",
      "unsigned char b;",
      "int n;",
      "void main() {",
      "    //typeof:3" + kNoTypes,
      "    //(null),delay(100),,typeoflist,-1,func:_DELAY(100);,type:-1,sign:0",
      "    //delay(100)",
      "    _EIDI(); _DELAY(100);",
      "    //typeof:3 3 2 3 6" + kNoTypes.substr(12),
      "    //(null),i2cout(1,160 \\1,[w,n,\"AB\" ]),,typeoflist,-1,func:_I2C_START(1);_I2C_SEND_ADDR(160 ,1);"
      "_I2C_WRITE_BYTE(w);_I2C_WRITE_BYTE(n);_I2C_WRITE_BYTE('A');_I2C_WRITE_BYTE('B');_I2C_STOP(1);,type:-1,sign:2",
      "    //i2cout(1,160 \\1,[w,n,\"AB\" ])",
      "    _EIDI(); _I2C_START(1);_I2C_SEND_ADDR(160 ,1);_I2C_WRITE_BYTE(w);_I2C_WRITE_BYTE(n);_I2C_WRITE_BYTE('A');"
      "_I2C_WRITE_BYTE('B');_I2C_STOP(1);",
      "    //typeof:3 3 3 0" + kNoTypes.substr(9),
      "    //(null),serin(1,2,100 \\done,[b ]),,typeoflist,-1,func:_SER_IN_BEGIN(1,2); _SER_IN_TIMEOUT(100 ,done);"
      "b=_SER_IN_VALUE();_SER_IN_END(1);,type:-1,sign:0",
      "    //serin(1,2,100 \\done,[b ])",
      "    _EIDI(); _SER_IN_BEGIN(1,2); _SER_IN_TIMEOUT(100 ,done);b=_SER_IN_VALUE();_SER_IN_END(1);",
      "    //typeof:3 3" + kNoTypes.substr(3),
      "    //(null),i2cout(1,160),,typeoflist,-1,func:_I2C_START(1);_I2C_SEND_ADDR(160,0);_I2C_STOP(1);,type:-1,sign:0",
      "    //i2cout(1,160)",
      "    _EIDI(); _I2C_START(1);_I2C_SEND_ADDR(160,0);_I2C_STOP(1);",
      "done:",
      "    ;",
      "}",
  };
  EXPECT_EQ(p.CLines(), c);
}

TEST(SystemCalls, BracketedItemsAreCheckedBeforeTheCall) {
  CompiledProgram p(
      "Dim w As Word\n"
      "Dim s As String * 8\n"
      "Dim p As PersistentByte\n"
      "Sub Main()\n"
      "  I2COUT(1, 2, [%DEC ? 5])\n"  // 5
      "  I2COUT(1, 2, [p])\n"         // 6
      "  I2COUT(1, 2, [%STR w])\n"    // 7
      "  I2CIN(1, 2, [s|4|1])\n"      // 8: two backslash parameters
      "End Sub\n");
  EXPECT_EQ(p.c.run.err, p.Errors({{5, "%DEC ? cannot be followed by a constant"},
                                   {6, "EE-ROM data not supported"},
                                   {7, "'%STR w' type mismatched"}}));
  const std::vector<std::string> c = p.CLines();
  ASSERT_FALSE(c.empty());
  EXPECT_NE(std::find(c.begin(), c.end(), "    //i2cin(1,2,[s \\4\\1])"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(),
                      "    _EIDI(); _I2C_START(1);_I2C_SEND_ADDR(2,0);_I2C_READ_STRING(s,4,1,1);"
                      "_I2C_INTERN_SEND_NO_ACK();_I2C_STOP(1);"),
            c.end());
  // Only the call whose items passed is translated.
  EXPECT_EQ(std::count_if(c.begin(), c.end(), [](const std::string& l) { return l.rfind("    _EIDI();", 0) == 0; }), 1);
}

}  // namespace
}  // namespace brisbc_test
