/*
 * Tests that read definition texts into a CModule. One test reads a text touching every section
 * and checks each parsed list. Others cover the lookups by name, the type-word table, the result
 * code for each missing or oversized field, the rules for joining and ending lines, and a second
 * read appending to the first until FreeModuleObject empties it. Each test first writes its text
 * into a TempFolder, because ReadDefinitionFile takes a path.
 */
#include <gtest/gtest.h>

#include "catalog/module.h"
#include "catalog/result_codes.h"
#include "temp_folder.h"

using namespace catalog;
using catalog_test::TempFolder;

namespace {

// A small definition touching every section and the line rules.
constexpr const char* kDefinition =
    "; a comment\r\n"
    "[Peripheral]\r\n"
    "Name=Servo\r\n"
    "Version=3\r\n"
    "[Event]\r\n"
    "EventGroup=2\r\n"
    "Total=4\r\n"
    "Arrived=12\r\n"
    "Stopped=1\r\n"
    "TotalReached=3\r\n"
    "eventgroupx=5\r\n"
    "[Return Type]\n"
    "  GetPos =\tInteger \n"
    "[Method]\n"
    "GetPos=%FUNC%=_M%MID%_GetPos();\n"
    "Move=_M%MID%_Move(%ARG1%,%ARG2%); ; not a comment\n"
    "Late=_M%MID%_Late();\n"
    "   ' an indented comment\n"
    "Speed=_M%MID%_Speed(\\\n"
    "%ARG1%);\n"
    "[RETURN TYPE]\n"
    "Late=byte\n"
    "[Head]\n"
    "Ignored=1\n"
    "[Event alias]\n"
    "Done=Stopped\n"
    "[Arg Define]\n"
    "Move=pos,speed\n"
    "[Motor Function]\n"
    "Brake=_brake(%1%)\n"
    "[Two Words Function]\n"
    "Lost=1\n"
    "[I2CIN Function]\n"
    "INT= _i2c_in_int(%DATA1%) \n"
    "[SEROUT Function]\n"
    "STRING= _ser_out_str(%DATA1%)\n"
    "[Param Type]\n"
    " SIZE = -12x\n"
    "[Param Check]\n"
    "Move=typeofbyte,typeofword\n"
    "[Type]\n"
    "Orphan=1\n"
    "[Method]\n"
    "Last=_M%MID%_Last();";  // no line end: the line is kept

}  // namespace

TEST(DefinitionText, ReadsEverySection) {
  TempFolder tmp;
  tmp.Write("Servo.txt", kDefinition);
  CModule m;
  // kDefinition mixes CR LF and LF line ends and opens with a comment before any section, so a
  // successful read shows that both are accepted.
  ASSERT_EQ(m.ReadDefinitionFile(tmp.File("Servo.txt")), kResultOk);
  EXPECT_EQ(m.peripheralName, u"Servo");
  // EventGroup=2 and Total=4 set these fields. The later "eventgroupx=5" and "TotalReached=3"
  // change neither.
  EXPECT_EQ(m.eventGroup, 2);
  EXPECT_EQ(m.eventTotal, 4);

  // Five methods: GetPos, Move, Late, Speed (its backslash line end joined with the next line),
  // and Last from the second [Method] header, which adds to the list rather than starting it over.
  // The indented "'" line inside [Method] is skipped.
  ASSERT_EQ(m.methods.size(), 5u);
  const struct {
    const char* head;
    const char* templ;
    std::int32_t type;
  } methods[] = {
      {"GetPos", "%FUNC%=_M%MID%_GetPos();", 5},
      {"Move", "_M%MID%_Move(%ARG1%,%ARG2%); ; not a comment", -1},
      {"Late", "_M%MID%_Late();", -1},  // its return type comes later in the file
      {"Speed", "_M%MID%_Speed(%ARG1%);", -1},
      {"Last", "_M%MID%_Last();", -1},
  };
  // GetPos gets 5, the id of "Integer" (see TypeWords), because its [Return Type] entry comes
  // before the method. Move's template keeps " ; not a comment", so a semicolon after the "="
  // starts no comment.
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(methods[i].head);
    // Every method carries the Name given under [Peripheral].
    EXPECT_EQ(m.methods[i].moduleName, "Servo");
    EXPECT_EQ(m.methods[i].head, methods[i].head);
    EXPECT_EQ(m.methods[i].templateText, methods[i].templ);
    EXPECT_EQ(m.methods[i].returnTypeId, methods[i].type);
  }

  // "Total..." and "EventGroup..." lines are not events; numbers are single digits.
  ASSERT_EQ(m.events.size(), 2u);
  // Arrived=12 splits into event number 1 and group 2. A record read from text carries module id
  // 255.
  EXPECT_EQ(m.events[0].eventName, "Arrived");
  EXPECT_EQ(m.events[0].eventNumber, 1);
  EXPECT_EQ(m.events[0].eventGroup, 2);
  EXPECT_EQ(m.events[0].moduleId, 255);
  // Stopped=1 has a single digit and gives number 1 and group 1.
  EXPECT_EQ(m.events[1].eventNumber, 1);
  EXPECT_EQ(m.events[1].eventGroup, 1);

  // Both header spellings, [Return Type] and [RETURN TYPE], fill this list. Names and type words
  // are trimmed, so "  GetPos =\tInteger " gives "GetPos" and "Integer".
  ASSERT_EQ(m.returnTypes.size(), 2u);
  EXPECT_EQ(m.returnTypes[0].name, u"GetPos");
  EXPECT_EQ(m.returnTypes[0].typeName, u"Integer");
  ASSERT_EQ(m.eventAliases.size(), 1u);
  EXPECT_EQ(m.eventAliases[0].alias, "Done");
  EXPECT_EQ(m.eventAliases[0].eventName, "Stopped");
  ASSERT_EQ(m.argDefines.size(), 1u);
  EXPECT_EQ(m.argDefines[0].text, "pos,speed");

  // Only the one-word kind is kept; the two-word header's entries are ignored.
  ASSERT_EQ(m.otherFunctions.size(), 1u);
  // The kind is the header's word before "Function", here from "[Motor Function]".
  EXPECT_EQ(m.otherFunctions[0].kind, "Motor");
  EXPECT_EQ(m.otherFunctions[0].name, "Brake");
  ASSERT_EQ(m.i2cInFunctions.size(), 1u);
  // The blanks around " _i2c_in_int(%DATA1%) " are trimmed off.
  EXPECT_EQ(m.i2cInFunctions[0].text, "_i2c_in_int(%DATA1%)");
  ASSERT_EQ(m.serOutFunctions.size(), 1u);
  EXPECT_EQ(m.serOutFunctions[0].name, "STRING");

  ASSERT_EQ(m.paramTypes.size(), 1u);
  // The owner is "System" even though this definition's Name is Servo. " SIZE = -12x" gives the
  // name SIZE and the value -12, and the trailing x is ignored.
  EXPECT_EQ(m.paramTypes[0].owner, "System");
  EXPECT_EQ(m.paramTypes[0].name, "SIZE");
  EXPECT_EQ(m.paramTypes[0].value, -12);
  ASSERT_EQ(m.paramChecks.size(), 1u);
  EXPECT_EQ(m.paramChecks[0].checkText, "typeofbyte,typeofword");
}

// A CModule built from a path reads the file. Name lookups ignore letter case and return an empty
// text when nothing matches. "Two" finds nothing because entries under the two-word header were
// not kept, and a name that is no alias passes through unchanged.
TEST(DefinitionText, LookUps) {
  TempFolder tmp;
  tmp.Write("Servo.txt", kDefinition);
  CModule m(tmp.File("Servo.txt"));
  EXPECT_EQ(m.GetTypeFromList(u"getpos"), u"Integer");
  EXPECT_EQ(m.GetTypeFromList(u"Nothing"), u"");
  EXPECT_EQ(m.EventAliasNameCheck(u"DONE"), u"Stopped");
  EXPECT_EQ(m.EventAliasNameCheck(u"Arrived"), u"Arrived");
  EXPECT_EQ(m.GetFormatterFunction(u"brake", u"MOTOR"), u"_brake(%1%)");
  EXPECT_EQ(m.GetFormatterFunction(u"Brake", u"Two"), u"");
  EXPECT_EQ(m.GetFormatIOInfo(u"anything"), u"");
  EXPECT_EQ(m.GetARFVersion(), 10);
}

// Type words match without regard to letter case. "Int" is only a prefix of "Integer" and, like
// the empty word, gives -1. GetTypeString returns the upper-case word, and any id outside 0 to 10
// gives "Not Define".
TEST(DefinitionText, TypeWords) {
  const std::pair<std::u16string_view, std::int32_t> words[] = {
      {u"boolean", 0}, {u"BIT", 1},  {u"byte", 2},   {u"short", 3},  {u"word", 4},  {u"Integer", 5},
      {u"dword", 6},   {u"long", 7}, {u"float", 8},  {u"real", 9},   {u"String", 10}, {u"Int", -1}, {u"", -1},
  };
  for (const auto& [word, id] : words) EXPECT_EQ(CModule::GetTypeID(word), id) << std::string(word.begin(), word.end());
  EXPECT_EQ(CModule::GetTypeString(5), u"INTEGER");
  EXPECT_EQ(CModule::GetTypeString(0), u"BOOLEAN");
  EXPECT_EQ(CModule::GetTypeString(11), u"Not Define");
  EXPECT_EQ(CModule::GetTypeString(-1), u"Not Define");
}

// Each case checks the returned code and how many methods were stored before reading stopped.
TEST(DefinitionText, ResultCodes) {
  TempFolder tmp;
  const std::string longName(128, 'N');
  const std::string longEntry(4096, 'x');
  const struct {
    const char* what;
    std::string text;
    std::uint32_t code;
    std::size_t methodsKept;
  } cases[] = {
      {"no Name", "[Peripheral]\nOther=1\n[Method]\nA=a();\n", kNoPeripheralName, 0},
      {"Name of 128 characters is refused", "[Peripheral]\nName=" + longName + "\n", kNoPeripheralName, 0},
      {"Name of 127 characters fits", "[Peripheral]\nName=" + longName.substr(1) + "\n[Method]\nA=a();\n",
       kResultOk, 1},
      {"method head too long", "[Peripheral]\nName=M\n[Method]\nA=a();\n" + longEntry + "=b();\nC=c();\n",
       kMethodRecordFailed, 1},
      {"method template too long", "[Peripheral]\nName=M\n[Method]\nA=" + longEntry + "\n", kMethodRecordFailed, 0},
      {"event name too long", "[Peripheral]\nName=M\n[Event]\n" + std::string(256, 'e') + "=1\n", kEventRecordFailed, 0},
      {"event alias too long", "[Peripheral]\nName=M\n[Event alias]\nA=" + std::string(256, 'e') + "\n",
       kEventAliasRecordFailed, 0},
      {"argument definition too long", "[Peripheral]\nName=M\n[Arg Define]\nA=" + longEntry + "\n",
       kArgDefineRecordFailed, 0},
      {"I2C formatter too long", "[Peripheral]\nName=M\n[I2COUT Function]\nA=" + longEntry + "\n", kEmptyExpansion, 0},
      {"serial formatter too long", "[Peripheral]\nName=M\n[SERIN Function]\nA=" + longEntry + "\n",
       kConstantToVariable, 0},
      {"other-function name of 32 characters", "[Peripheral]\nName=M\n[Motor Function]\n" + std::string(32, 'f') + "=x\n",
       kOtherFunctionRecordFailed, 0},
      {"return type name beyond what the archive keeps",
       "[Peripheral]\nName=M\n[Return Type]\n" + std::string(33, 'r') + "=byte\n", kMethodRecordFailed, 0},
      {"parameter check text too long", "[Peripheral]\nName=M\n[Param Check]\nA=" + std::string(8192, 'c') + "\n",
       kParamRecordFailed, 0},
  };
  // Each case reads into a new CModule, so no counts carry over. In "method head too long", A is
  // stored, the 4096-character head fails, and C after it is never stored, which leaves 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("def.txt", c.text);
    CModule m;
    EXPECT_EQ(m.ReadDefinitionFile(tmp.File("def.txt")), c.code);
    EXPECT_EQ(m.methods.size(), c.methodsKept);
  }

  // An empty path gives kNoDefinitionPath.
  CModule none;
  EXPECT_EQ(none.ReadDefinitionFile({}), kNoDefinitionPath);
}

// A backslash joins lines only when a LF or CR LF follows it, and both the backslash and the line
// end are removed. A lone CR ends a line, and a backslash at the very end of the file is dropped.
TEST(DefinitionText, LineJoiningAndLineEnds) {
  TempFolder tmp;
  const struct {
    const char* what;
    std::string body;
    std::vector<std::string> templates;
  } cases[] = {
      {"backslash before LF joins", "A=a(\\\nb);\n", {"a(b);"}},
      {"backslash before CR LF joins", "A=a(\\\r\nb);\r\n", {"a(b);"}},
      {"other backslashes stay", "A=a(\"\\n\");\n", {"a(\"\\n\");"}},
      {"a final backslash is dropped", "A=a();\\", {"a();"}},
      {"lone CR ends a line", "A=a();\rB=b();\r", {"a();", "b();"}},
      {"last line without a line end", "A=a();\nB=b();", {"a();", "b();"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tmp.Write("def.txt", "[Peripheral]\nName=M\n[Method]\n" + c.body);
    CModule m;
    ASSERT_EQ(m.ReadDefinitionFile(tmp.File("def.txt")), kResultOk);
    std::vector<std::string> templates;
    for (const auto& r : m.methods) templates.push_back(r.templateText);
    EXPECT_EQ(templates, c.templates);
  }
}

// ReadDefinitionFile does not clear earlier results, so B's method follows A's. FreeModuleObject
// empties the methods list.
TEST(DefinitionText, SecondReadAppends) {
  TempFolder tmp;
  tmp.Write("a.txt", "[Peripheral]\nName=A\n[Method]\nOne=1;\n");
  tmp.Write("b.txt", "[Peripheral]\nName=B\n[Method]\nTwo=2;\n");
  CModule m;
  ASSERT_EQ(m.ReadDefinitionFile(tmp.File("a.txt")), kResultOk);
  ASSERT_EQ(m.ReadDefinitionFile(tmp.File("b.txt")), kResultOk);
  ASSERT_EQ(m.methods.size(), 2u);
  EXPECT_EQ(m.methods[1].moduleName, "B");
  m.FreeModuleObject();
  EXPECT_TRUE(m.methods.empty());
}
