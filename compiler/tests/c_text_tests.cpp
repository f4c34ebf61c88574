// What brisbc writes into C for constants, signs and names: the values the
// program means, C that the C compiler stand-in's host check takes, and the
// messages for what C cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "compiled_program.h"
#include "host_record.h"
#include "hostrun/strict_compile.h"
#include "host_check.h"

namespace brisbc_test {
namespace {

// The stand-in C compiler's verdict on a C text, one diagnostic a line; its
// cache of accepted texts goes to a scratch folder.
std::string HostCheck(const std::string& cText) {
  // The scratch folder is held until the function returns, so it is in place for the whole check
  // that writes its cache there.
  Scratch cache;
  // The last argument 1 replaces any XDG_CACHE_HOME already in the environment, so the check's
  // cache lands in this test's folder whatever the caller set.
  setenv("XDG_CACHE_HOME", cache.Dir().c_str(), 1);
  std::string out;
  // Each diagnostic is written as "line: text" plus a newline; with no diagnostics the result
  // stays empty, which is what the tests compare against.
  for (const crucible::CDiagnostic& d : crucible::CheckCSyntax(cText, BRISBC_TARGET_INCLUDE))
    out += std::to_string(d.line) + ": " + d.text + "\n";
  // The variable is removed again so later code in this process does not see the path of a folder
  // that goes away with `cache`.
  unsetenv("XDG_CACHE_HOME");
  return out;
}

// Every line, the last one included, gets "\r\n"; for example {"a", "b"} gives "a\r\nb\r\n". The
// tests hand the compiler source text in this form.
std::string CrLf(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Compiles `source`, expects no error, each of `expected` among the C lines
// and C that the host check takes.
void ExpectCleanC(const std::string& source, const std::vector<std::string>& expected) {
  // Compiling happens in the constructor; the C text and the error text are read from `p`
  // afterwards.
  CompiledProgram p(source);
  // `p.Errors({})` is the error text for an empty list of errors, so this asserts that the program
  // compiled with no message.
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  for (const std::string& e : expected) {
    bool found = false;
    // A match is a whole C line, leading spaces included: "    _EIDI(); k=65;" must carry its four
    // spaces. Once a line has matched, `found` stays true for the rest of the lines.
    for (const std::string& l : lines) found = found || l == e;
    EXPECT_TRUE(found) << "missing C line: " << e << "\nin:\n" << p.c.cText();
  }
  // The C must pass the host check as well, so a right-looking line in C that does not compile
  // still fails the test.
  EXPECT_EQ(HostCheck(p.c.cText()), "");
}

// A character constant such as "A"c stands as its code, 65, and the constants defined before it
// must not change that value. "'"c gives 39 and "\"c gives 92. In an initializer, a folded
// constant gives 66, while a character written directly stays the C character 'C'.
TEST(ConstantValues, CharacterConstantsTakeTheirCharacterCode) {
  const struct {
    const char* what;
    std::vector<std::string> source;
    std::vector<std::string> c;
  } cases[] = {
      {"after a byte constant",
       {"Const LED_PIN As Byte = 2", "Const KEY_A As Byte = \"A\"c", "Dim k As Byte", "Sub Main()", "  k = KEY_A",
        "  If k = KEY_A Then", "    k = LED_PIN", "  End If", "End Sub"},
       {"    _EIDI(); k=65;", "    _EIDI(); if(k==65){", "        _EIDI(); k=2;"}},
      {"as the first constant", {"Const KEY_A As Byte = \"A\"c", "Dim k As Byte", "Sub Main()", "  k = KEY_A", "End Sub"},
       {"    _EIDI(); k=65;"}},
      {"after a word constant out of a byte's range",
       {"Const SPEED As Word = 493", "Const KEY_A As Byte = \"A\"c", "Dim k As Byte", "Sub Main()", "  k = KEY_A",
        "End Sub"},
       {"    _EIDI(); k=65;"}},
      {"escaped characters by their own code",
       {"Const QUOTE As Byte = \"'\"c", "Const SLASH As Byte = \"\\\"c", "Dim k As Byte", "Sub Main()", "  k = QUOTE",
        "  k = SLASH", "End Sub"},
       {"    _EIDI(); k=39;", "    _EIDI(); k=92;"}},
      {"two cases of one select",
       {"Const KEY_A As Byte = \"A\"c", "Const KEY_B As Byte = \"B\"c", "Dim k As Byte", "Sub Main()",
        "  Select Case k", "    Case KEY_A", "      k = 0", "    Case KEY_B", "      k = 1", "  End Select", "End Sub"},
       {"        case 65: ", "        case 66: "}},
      {"folded with other constants and in an initializer",
       {"Const KEY_A As Byte = \"A\"c", "Const KEY_B As Byte = KEY_A + 1", "Dim k As Byte", "Sub Show()",
        "  Dim t(1) As Byte = {KEY_B, \"C\"c}", "  k = t(0)", "End Sub", "Sub Main()", "  k = KEY_B", "End Sub"},
       {"#define _C_key_b 66", "    unsigned char t[2]={66,'C'};", "    _EIDI(); k=66;"}},
  };
  // Each case is traced by its description, so a failure names which placement of the constant
  // broke.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ExpectCleanC(CrLf(k.source), k.c);
  }

  // The debug terminal is told the constant's value too.
  CompiledProgram p(CrLf({"Const LED_PIN As Byte = 2", "Const KEY_A As Byte = \"A\"c", "Sub Main()", "  debug KEY_A",
                          "End Sub"}));
  // The debug statement must also compile without error, apart from the cases above.
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  // The record carries 65, the value of KEY_A, rather than the constant's name.
  EXPECT_EQ(p.DebugRecords(), std::vector<std::string>{"1 1 65 | "});
}

// Wherever a named constant reaches C it stands as it is defined: an
// integer by its value, a float by its macro, a string by its text; the same
// holds for a by-reference parameter given as a count.
TEST(ConstantValues, NamedConstantsReachCAsDefinedWhereverTheyStand) {
  // For each case, `statements` go into Main and every one of `pieces` must appear somewhere in
  // the C text.
  const struct {
    const char* place;
    std::vector<std::string> statements;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a count of a bus list",
       {"SERIN 2, BAUD4800, 500 | lost, [block | BLOCK_LEN]"},
       {"_SER_IN_ARRAY(block,16);"}},
      {"the count of a repeat", {"SEROUT 3, BAUD4800, [%REP 32 | BLOCK_LEN]"}, {"_SER_OUT_REPEAT(32,16);"}},
      {"the count and start index of a read", {"I2CIN 4, 80, [s | BLOCK_LEN | FIRST]"},
       {"_I2C_READ_STRING(s,16,2,1);"}},
      {"a count of a by-reference parameter", {"Fill(k)"}, {"_SER_OUT_ARRAY(block,(*n));"}},
      {"an index", {"k = block(FIRST)"}, {"_EIDI(); k=block[2];"}},
      {"method arguments", {"lcd.Locate(ROW, FIRST)", "lcd.Print(GREETING)", "lcd.PrintFloat(RATE)"},
       {"_M1_Locate((1),(2));", "_M1_Print(0x61,(\"Hello\"));", "_M1_PrintFloat(0x44,(_C_rate));"}},
      {"System arguments", {"DELAY BLOCK_LEN", "SEROUT 3, BAUD4800, [GREETING]", "EEWRITE 160, [GREETING, KEY_A]"},
       {"_DELAY(16);",
        "_SER_OUT_BEGIN(3,baud4800);_SER_OUT_BYTE('H');_SER_OUT_BYTE('e');_SER_OUT_BYTE('l');_SER_OUT_BYTE('l');"
        "_SER_OUT_BYTE('o');_SER_OUT_END(3);",
        "_I2C_WRITE_VALUE('H', 1);_I2C_WRITE_VALUE('e', 1);_I2C_WRITE_VALUE('l', 1);_I2C_WRITE_VALUE('l', 1);"
        "_I2C_WRITE_VALUE('o', 1);_I2C_WRITE_VALUE(65, 1);"}},
      {"a debug statement", {"debugout GREETING, BLOCK_LEN, csrxy(ROW, FIRST), RATE"},
       {"//\"Hello\",16,csrxy(1,2),_s", "_s=_C_rate;"}},
      {"case labels", {"Select Case k", "  Case BLOCK_LEN", "    k = 1", "  Case KEY_A", "    k = 2", "End Select"},
       {"case 16: ", "case 65: "}},
  };
  // The cases share one prelude and differ only in the statements placed in Main.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.place);
    // These are the values the pieces expect: BLOCK_LEN is 16, FIRST is 2, ROW is 1 and KEY_A is
    // 65. `block(15)` has 16 elements, and Fill's by-reference `n` shows in C as (*n).
    std::vector<std::string> source = {"Peripheral lcd As Lcd @ 1",
                                       "Const BLOCK_LEN As Byte = 16",
                                       "Const FIRST As Byte = 2",
                                       "Const ROW As Byte = 1",
                                       "Const KEY_A As Byte = \"A\"c",
                                       "Const RATE As Float = 1.5",
                                       "Const GREETING As String * 5 = \"Hello\"",
                                       "Dim block(15) As Byte",
                                       "Dim s As String * 20",
                                       "Dim k As Byte",
                                       "Sub Fill(ByRef n As Byte)",
                                       "  SEROUT 3, BAUD4800, [block | n]",
                                       "End Sub",
                                       "Sub Main()"};
    for (const std::string& statement : k.statements) source.push_back("  " + statement);
    // Every case gets the label "lost:", which is the timeout target of the SERIN case, so the
    // label is declared in every source whether a case uses it or not.
    for (const char* l : {"lost:", "End Sub"}) source.push_back(l);
    CompiledProgram p(CrLf(source));
    EXPECT_EQ(p.c.run.err, p.Errors({}));
    const std::string c = p.c.cText();
    // A piece is looked for as a substring, not a whole line, because several pieces sit within
    // one longer C line.
    for (const std::string& piece : k.pieces) EXPECT_NE(c.find(piece), std::string::npos) << piece << " in:\n" << c;
    // The whole C text must also compile without errors under the strict host compile.
    EXPECT_EQ(hostrun::StrictCompileErrors(c), "");
  }
}

// Procedures and events end up below every #define line of the program: a
// #define of any kind reaches C as the definition in force at the line that
// uses it, never by its name, in a Sub and in an Event above a later one.
TEST(ConstantValues, DefinesReachCAsTheDefinitionInForceAtTheirLine) {
  // DEFX is defined with `first` for Early and the Event, then redefined with `second` before
  // Main, so a later definition leaking upward would show in the C above the #undef.
  const struct {
    const char* kind;
    const char* first;
    const char* second;
    std::vector<std::string> statements;
    std::vector<std::string> pieces;  // of the C of both procedures above the second definition
    std::string call;  // a call of the program's own (in the Sub alone: an Event calls none)
    std::string callC;
  } cases[] = {
      {"text", "\"ABC\"", "\"XYZ\"",
       {"lcd.Print(DEFX)", "s = DEFX", "s = DEFX + \"!\"", "SEROUT 3, BAUD4800, [DEFX]", "debugout DEFX"},
       {"_M1_Print(0x61,(\"ABC\"));", "s[0]='A'; s[1]='B'; s[2]='C';", "_SER_OUT_BYTE('A');"}, "", ""},
      {"character", "\"a\"c", "\"b\"c",
       {"lcd.displayChar(DEFX)", "k = DEFX", "SEROUT 3, BAUD4800, [DEFX]", "debugout DEFX"}, {"k='a';", "_s='a';"},
       "Take(DEFX)", "take('a');"},
      {"integer", "5", "7", {"lcd.PrintNum(DEFX)", "k = DEFX", "SEROUT 3, BAUD4800, [DEFX]", "debugout DEFX"},
       {"k=5;"}, "Take(DEFX)", "take(5);"},
      {"Float", "1.5", "2.5", {"lcd.PrintFloat(DEFX)", "f = DEFX", "debugout DEFX"},
       {"_M1_PrintFloat(0x44,(1.5));", "f=1.5;", "_s=1.5;"}, "Ratio(DEFX)", "ratio(1.5);"},
  };
  // The four kinds share one layout: a text, a character, an integer and a Float definition.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.kind);
    // Take and Ratio exist so that a Byte or Float argument built from DEFX has a procedure of the
    // program's own to go to.
    std::vector<std::string> source = {"Peripheral lcd As Lcd @ 1", std::string("#define DEFX ") + k.first,
                                       "Dim s As String * 20", "Dim k As Byte", "Dim f As Float",
                                       "Sub Take(ByVal b As Byte)", "End Sub", "Sub Ratio(ByVal r As Float)",
                                       "End Sub", "Sub Early()"};
    for (const std::string& statement : k.statements) source.push_back("  " + statement);
    // The call is added only in the Sub. The text case has an empty `callC` and so gets no call.
    if (!k.callC.empty()) source.push_back("  " + k.call);
    source.push_back("End Sub");
    // The Event repeats the Sub's statements, which is why each piece must be found twice above
    // the #undef.
    source.push_back("Event lcd.Touch()");
    for (const std::string& statement : k.statements) source.push_back("  " + statement);
    // Main calls Early, so the Sub above the redefinition is used by the program.
    for (const std::string& l : {std::string("End Event"), std::string("#undef DEFX"),
                                 std::string("#define DEFX ") + k.second, std::string("Sub Main()"),
                                 std::string("  Early()"), std::string("End Sub")})
      source.push_back(l);
    CompiledProgram p(CrLf(source));
    EXPECT_EQ(p.c.run.err, p.Errors({}));
    const std::string c = p.c.cText();
    // Lines that do not start with '#' must not name the macro, here spelt "defx" in C. Only the
    // #define and #undef lines may.
    for (const std::string& line : p.CLines())
      if (line.rfind("#", 0) != 0) EXPECT_EQ(line.find("defx"), std::string::npos) << line;
    // If "#undef defx" is missing, find returns npos and substr keeps the whole text. The checks
    // below then run on all of the C.
    const std::string above = c.substr(0, c.find("#undef defx"));
    for (const std::string& piece : k.pieces) {
      // The first match is one procedure's C. The search from just past it must find a second
      // match for the other procedure.
      const std::size_t first = above.find(piece);
      EXPECT_NE(first, std::string::npos) << piece << " in:\n" << c;
      // In the Event as well as in the Sub.
      if (first != std::string::npos) EXPECT_NE(above.find(piece, first + 1), std::string::npos) << piece;
    }
    // The call is looked for only above the #undef, so it must carry the first definition's value.
    if (!k.callC.empty()) EXPECT_NE(above.find(k.callC), std::string::npos) << k.callC << " in:\n" << c;
  }
}

// CAL is -15 and NEG folds to 15. Wherever a minus meets a negative operand, a space keeps C from
// reading "--" as decrement. For example, y - (2 - 5) folds the bracket to -3 and gives "y- -3",
// while - -1.5 folds fully to 1.5.
TEST(ConstantValues, NegativeOperandsNeverRunIntoTwoSigns) {
  const std::vector<std::pair<std::string, std::string>> statements = {
      {"x = y - CAL", "x=y- -15;"},
      {"x = -CAL", "x=- -15;"},
      {"x = y - -5", "x=y- -5;"},
      {"x = y + +y", "x=y+ +y;"},
      {"x = y - (2 - 5)", "x=y- -3;"},
      {"x = NEG", "x=15;"},
      {"x = y * -CAL", "x=y*- -15;"},
      {"f = - -1.5", "f=1.5;"},
      {"lcd.Locate(y - CAL, -CAL)", "_M1_Locate(((long)(y)- -15),(- -15));"},
  };
  // Both CAL and NEG are Integers, so the Locate arguments are reached through a long cast of y.
  std::vector<std::string> source = {"Peripheral lcd As Lcd @ 1", "Const CAL As Integer = -15",
                                     "Const NEG As Integer = -CAL", "Dim x As Integer, y As Integer",
                                     "Dim f As Float", "Sub Main()"};
  // Only the statements go into the source. The expected C text is used later when the lines are
  // searched.
  for (const auto& [statement, text] : statements) source.push_back("  " + statement);
  source.push_back("End Sub");
  CompiledProgram p(CrLf(source));
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  for (const auto& [statement, text] : statements) {
    bool found = false;
    // Each expected line is a whole line, prefixed as every statement of Main is in C.
    for (const std::string& l : lines) found = found || l == "    _EIDI(); " + text;
    EXPECT_TRUE(found) << statement << " gave no line with " << text << " in:\n" << p.c.cText();
  }
  // The C must also pass the host check.
  EXPECT_EQ(HostCheck(p.c.cText()), "");
}

// Names that clash with C words are written with a leading underscore, and every use takes the
// declared spelling whatever case it was written in. For example, SWITCH and swItch both become
// _Switch, STATIC becomes _STATIC, and the enum member DOUBLE becomes color__Double.
TEST(Names, RenamedCWordsAreSpeltAsDeclaredWhereverTheyAreUsed) {
  // The functions come first: C knows a function only after its head.
  ExpectCleanC(CrLf({"Dim Switch As Byte",
                     "Enum Color",
                     "  Double",
                     "End Enum",
                     "Function DEFAULT(Auto As Byte) As Byte",
                     "  Dim Register As Byte",
                     "  REGISTER = AUTO",
                     "  Return register",
                     "End Function",
                     "Sub Signed(Unsigned As Byte)",
                     "  Unsigned = UNSIGNED + 1",
                     "  signed(unsigned)",
                     "End Sub",
                     "Sub Main()",
                     "  switch = 1",
                     "  SWITCH = default(color.DOUBLE)",
                     "  For swItch = 1 To 2",
                     "  Next SWITCH",
                     "  goto Static",
                     "STATIC:",
                     "  SIGNED(2)",
                     "End Sub"}),
               {"unsigned char _Switch;", "color__Double", "unsigned char _DEFAULT(unsigned char _Auto) {",
                "    _EIDI(); _Register=_Auto;", "    _EIDI(); return _Register;",
                "void _Signed(unsigned char _Unsigned) {", "    _EIDI(); _Unsigned=_Unsigned+1;",
                "    _EIDI(); _Signed(_Unsigned);", "    _EIDI(); _Switch=1;",
                "    _EIDI(); _Switch=_DEFAULT(color__Double);",
                "    _EIDI(); for(_Switch=1;(_Switch>=1 && _Switch<=2);_Switch++) {", "    _EIDI(); goto _STATIC;",
                "_STATIC:", "    _EIDI(); _Signed(2);"});
}

// A bus statement's timeout label renamed like every C keyword: jumped to
// from before and after its line.
TEST(Names, TimeoutLabelsMayBeRenamedCWords) {
  // The label is written "Default" on one SERIN line and "default" on the other, and is declared
  // between them. One jump is therefore backward and one forward, and both must reach the same
  // renamed label.
  CompiledProgram p(CrLf({"Dim k As Byte", "Sub Main()", "  SERIN 2, BAUD4800, 500 | Default, [k]", "Default:",
                          "  SERIN 2, BAUD4800, 500 | default, [k]", "End Sub"}));
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  // Only the start of the line is compared, since the rest of the SERIN statement follows on the
  // same line.
  const auto jumpsThere = [](const std::string& l) {
    return l.rfind("    _EIDI(); _SER_IN_BEGIN(2,baud4800); _SER_IN_TIMEOUT(500 ,_Default);", 0) == 0;
  };
  // Both SERIN statements must time out to `_Default`, which shows the two spellings were read as
  // one name.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), jumpsThere), 2) << p.c.cText();
  // The label line is written once, so C sees a single `_Default:`.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "_Default:"), 1) << p.c.cText();
  EXPECT_EQ(HostCheck(p.c.cText()), "");
}

// Names of the run-time, such as tx, rx, Second, Hour and baud9600, are refused, and so are words
// of the C dialect, such as asm, typeof and inline. This holds whatever case they are written in,
// and for variables, locals, Subs and Functions alike.
TEST(Names, SystemNamesAndWordsOfTheCDialectAreRefused) {
  const struct {
    std::vector<std::string> source;
    int line;
    const char* error;
  } cases[] = {
      {{"Dim tx As Byte", "Sub Main()", "End Sub"}, 1, "'tx' is a name of C or of the run-time!"},
      {{"Dim Second As Byte", "Sub Main()", "End Sub"}, 1, "'Second' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Sub Tx()", "End Sub"}, 3, "'Tx' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Function rx() As Byte", "  Return 1", "End Function"}, 3,
       "'rx' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Sub Hour()", "End Sub"}, 3, "'Hour' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Dim baud9600 As Word"}, 3, "'baud9600' is a name of C or of the run-time!"},
      {{"Dim asm As Byte", "Sub Main()", "End Sub"}, 1, "'asm' is a name of C or of the run-time!"},
      {{"Sub Main()", "  Dim typeof As Byte", "End Sub"}, 2, "'typeof' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Sub Asm()", "End Sub"}, 3, "'Asm' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Function TypeOf() As Byte", "  Return 1", "End Function"}, 3,
       "'TypeOf' is a name of C or of the run-time!"},
      {{"Sub Main()", "End Sub", "Function Inline() As Byte", "  Return 1", "End Function"}, 3,
       "'Inline' is a name of C or of the run-time!"},
  };
  for (const auto& k : cases) {
    // `line` counts from 1, so the trace shows the source line that holds the refused name.
    SCOPED_TRACE(k.source[k.line - 1]);
    CompiledProgram p(CrLf(k.source));
    // The error is expected at the declaring line alone and with the given text.
    EXPECT_EQ(p.c.run.err, p.Errors({{k.line, k.error}}));
  }
  // The System functions are called by other C names: theirs stay free.
  ExpectCleanC(CrLf({"Dim delay As Word", "Sub Main()", "  delay = 3", "End Sub"}), {"    _EIDI(); delay=3;"});
}

// A label is refused at its line when C reads its name as a word of its
// own; names that are only taken elsewhere in C remain labels.
// Inside a procedure a parameter or local shadows the run-time's variable
// of its name, as C scopes go: the procedure works on its own, and the
// run-time's variable is left alone there and read elsewhere.
TEST(Names, ParametersAndLocalsShadowTheSystemVariables) {
  // At 9 ms the clock's hour and second are 0 and its timer 9.
  const std::string source = CrLf({"' host: debug: 1 6 0 \"-\" 1 0 9 0",
                          "Dim shown As Byte, late As Byte, pin As Word",
                          "Sub Show(ByVal hour As Byte, ByVal Baud9600 As Word)",
                          "  Dim second As Byte",
                          "  second = hour + 1",
                          "  shown = second",
                          "  pin = Baud9600",
                          "End Sub",
                          "Sub Tick(ByRef Timer As Word)",
                          "  timer = timer + 1",
                          "End Sub",
                          "Sub Main()",
                          "  Dim RX As Byte",
                          "  RX = 5",
                          "  Show(RX, 300)",
                          "  Tick(pin)",
                          "  PAUSE 9",
                          "  late = hour",
                          "  debugout shown, late, pin, second, timer",
                          "End Sub"});
  // The first source line is a BASIC comment that holds the expected debug output. The host record
  // compares that output with a run of the C.
  CompiledProgram p(source);
  EXPECT_EQ(p.c.run.err, p.Errors({}));
  const std::vector<std::string> lines = p.CLines();
  // Inside Show and Tick, parameters and locals keep their plain lower-case C names, such as hour,
  // second and timer, with no underscore. They shadow the run-time's variables of those names only
  // within their procedure.
  for (const char* line : {"void show(unsigned char hour,unsigned int baud9600) {", "    unsigned char second=0;",
                           "    _EIDI(); second=hour+1;", "    _EIDI(); show(rx,300);",
                           "void tick(unsigned int *timer) {", "    _EIDI(); (*timer)=(*timer)+1;"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << " in:\n" << p.c.cText();
  // An empty result means the host run of the C gave the debug record that the first source line
  // expects.
  EXPECT_EQ(HostRecordDifferences(source, p.c.cText(), p.c.scratch.Dir()), "");
}

TEST(Names, LabelsNamedWithWordsOfCAreRefusedAtTheirLine) {
  // The words are written in mixed case, as in "Char" and "VOLATILE", to show the check ignores
  // case. Each label is jumped to from both before and after its line.
  for (const std::string word : {"Char", "void", "VOLATILE", "sizeof", "restrict", "inline", "asm", "typeof"}) {
    SCOPED_TRACE(word);
    CompiledProgram p(CrLf({"Dim k As Byte", "Sub Main()", "  goto " + word, "  k = 1", word + ":", "  k = 2",
                            "  goto " + word, "End Sub"}));
    EXPECT_EQ(p.c.run.err, p.Errors({{5, "'" + word + "' is a name of C or of the run-time!"}}));
  }
  // Words C's library gives a meaning are labels like any other (main is the
  // program's Main, a routine, which no label may be named after).
  CompiledProgram kept(CrLf({"Dim k As Byte", "Sub Main()", "  goto hour", "strlen:", "  k = 1", "hour:",
                             "  SERIN 2, BAUD4800, 500 | strlen, [k]", "End Sub"}));
  EXPECT_EQ(kept.c.run.err, kept.Errors({}));
  // The C with these labels must compile under the strict host compile.
  EXPECT_EQ(hostrun::StrictCompileErrors(kept.c.cText()), "");
}

// A label name marks one place of its procedure, whatever block holds it;
// each procedure has names of its own.
TEST(Names, ALabelNameIsOnePlaceOfItsProcedure) {
  // The two `skip:` labels sit in separate Do blocks of Main, yet they count as one name.
  CompiledProgram twice(CrLf({"Dim c As Byte", "Sub Main()", "  Do", "    SERIN 1, BAUD9600, 100 | skip, [c]",
                              "skip:", "  Loop", "  Do", "    SERIN 1, BAUD9600, 100 | skip, [c]", "skip:",
                              "  Loop", "End Sub"}));
  EXPECT_EQ(twice.c.run.err, twice.Errors({{9, "label 'skip' declared twice"}}));
  // The same label name in Main and in Other is accepted, because each procedure has names of its
  // own.
  CompiledProgram apart(CrLf({"Dim c As Byte", "Sub Main()", "  Do", "    SERIN 1, BAUD9600, 100 | skip, [c]",
                              "skip:", "  Loop", "End Sub", "Sub Other()", "  goto skip", "skip:", "  c = 1",
                              "End Sub"}));
  EXPECT_EQ(apart.c.run.err, apart.Errors({}));
  EXPECT_EQ(hostrun::StrictCompileErrors(apart.c.cText()), "");
}

TEST(Messages, DisplayCharNamesItsLimitOfFifteenCharacters) {
  // These are the character codes 65 to 79, fifteen in all.
  const std::string fifteen = "65,66,67,68,69,70,71,72,73,74,75,76,77,78,79";
  CompiledProgram over(CrLf({"Peripheral lcd As Lcd @ 1", "Sub Main()", "  lcd.displayChar(" + fifteen + ",80)",
                             "End Sub"}));
  EXPECT_EQ(over.c.run.err, over.Errors({{3, "displayChar takes at most 15 characters"}}));
  // Exactly fifteen characters are accepted.
  CompiledProgram atLimit(CrLf({"Peripheral lcd As Lcd @ 1", "Sub Main()", "  lcd.displayChar(" + fifteen + ")",
                                "End Sub"}));
  EXPECT_EQ(atLimit.c.run.err, atLimit.Errors({}));
}

// Each literal lies just outside the signed 64-bit range: 2^64 - 1, 2^63 and -(2^63) - 1. They are
// refused even for a Long variable or a Dword table.
TEST(ConstantValues, LiteralsPastTheSigned64BitRangeAreOutOfRange) {
  const struct {
    std::vector<std::string> lines;
    const char* error;
  } cases[] = {
      {{"  v = 18446744073709551615"}, "v is out of range (18446744073709551615)"},
      {{"  v = 9223372036854775808"}, "v is out of range (9223372036854775808)"},
      {{"  v = -9223372036854775809"}, "v is out of range (-9223372036854775809)"},
      {{"  For v = 0 To 18446744073709551615", "  Next"}, "v is out of range (18446744073709551615)"},
      {{"  Dim t(0) As Dword = {18446744073709551615}"}, "initializer is out of range(18446744073709551615)"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.lines[0]);
    std::vector<std::string> source = {"Dim v As Long", "Sub Show()"};
    source.insert(source.end(), k.lines.begin(), k.lines.end());
    for (const char* l : {"End Sub", "Sub Main()", "End Sub"}) source.push_back(l);
    CompiledProgram p(CrLf(source));
    EXPECT_EQ(p.c.run.err, p.Errors({{3, k.error}}));
  }
  // A constant's definition is checked the same way, and the message names the constant in lower
  // case.
  CompiledProgram constant(CrLf({"Const BIG As Dword = 18446744073709551615", "Sub Main()", "End Sub"}));
  EXPECT_EQ(constant.c.run.err, constant.Errors({{1, "big is out of range (18446744073709551615)"}}));
}

// A Return's constant goes into the Function's value as an assignment's into
// a variable of its type: both refused past the type's range, at their line.
TEST(ConstantValues, AReturnsConstantIsCheckedAsAnAssignmentsIs) {
  // For each type, `low` and `high` are its range. Each value appears once as a Function's Return
  // and once as an assignment to x.
  const struct {
    const char* type;
    std::int64_t low, high;
    std::vector<std::pair<std::string, std::int64_t>> values;  // as written, and their value
  } cases[] = {
      {"Byte", 0, 255, {{"255", 255}, {"256", 256}, {"300 - 1", 299}, {"0 - 1", -1}, {"&HFF", 255}}},
      {"Short", -128, 127, {{"200", 200}, {"127", 127}, {"-128", -128}, {"-129", -129}, {"100 + 28", 128}}},
      {"Integer", -32768, 32767, {{"32767", 32767}, {"32768", 32768}, {"-32768", -32768}, {"200 * 200", 40000}}},
      {"Word", 0, 65535, {{"70000", 70000}, {"65535", 65535}, {"&HFFFF + 1", 65536}, {"-1", -1}}},
      {"Long", -2147483648LL, 2147483647,
       {{"2147483648", 2147483648LL}, {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
        {"2147483647 + 1", 2147483648LL}}},
      {"DWord", 0, 4294967295LL, {{"4294967295", 4294967295LL}, {"4294967296", 4294967296LL}, {"0 - 1", -1}}},
  };
  for (const auto& k : cases) {
    // `n` is the number of values, and it sets where Main and its assignments start.
    const int n = static_cast<int>(k.values.size());
    std::vector<std::string> source = {std::string("Dim x As ") + k.type};
    std::vector<std::pair<int, std::string>> returns, assignments;
    for (int i = 0; i < n; ++i) {
      const auto& [text, value] = k.values[static_cast<std::size_t>(i)];
      source.push_back("Function Level" + std::to_string(i) + "() As " + k.type);
      source.push_back("    Return " + text);
      source.push_back("End Function");
      // Only values outside [low, high] expect errors. The check applies to folded values: "300 -
      // 1" is 299 and too large for a Byte, while "&HFF" is 255 and accepted.
      if (value < k.low || value > k.high) {
        const std::string range = " is out of range (" + std::to_string(value) + ")";
        returns.push_back({3 + 3 * i, "level" + std::to_string(i) + range});
        assignments.push_back({3 + 3 * n + i, "x" + range});
      }
    }
    source.push_back("Sub Main()");
    for (const auto& value : k.values) source.push_back("    x = " + value.first);
    source.push_back("End Sub");
    CompiledProgram p(CrLf(source));
    // All Returns come before Main, so the Return errors followed by the assignment errors are in
    // line order.
    returns.insert(returns.end(), assignments.begin(), assignments.end());
    // The type name is streamed after a failure to show which type's case differed.
    EXPECT_EQ(p.c.run.err, p.Errors(returns)) << k.type;
  }
}

}  // namespace
}  // namespace brisbc_test
