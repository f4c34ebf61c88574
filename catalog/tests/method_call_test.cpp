/*
 * Tests the method-call translators against definition folders that each test builds with
 * DefFolder. TranslateMethodCallEx2, TranslateMethodCallEx, TranslateMethodCall and
 * TranslateMethodArguments each turn a call text or an argument list into the C line of the
 * matching template. Each returns a CallText whose result is 1 on success or a numeric code, and
 * whose optional out holds the text; it is empty or left unset on refusal. The whole outputs are
 * compared, which fixes the exact rules for trimming, parentheses, %MID% and %FUNC%, typeof tags,
 * the length limit and how a call splits into arguments.
 */
#include <gtest/gtest.h>

#include "catalog/expansion_support.h"
#include "catalog/method_call.h"
#include "catalog/result_codes.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;

namespace {

// In these templates %ARG<n>% is the n-th argument and %MID% the module id. A typeof<name> word
// puts a tag computed from an argument's type before that argument. Text names its argument only
// after the tag, so its output holds the tag alone. Many has 16 placeholders, one more than the 15
// type slots.
constexpr const char* kServo =
    "[Return Type]\nGetPos=word\n"
    "[Method]\n"
    "GetPos=%FUNC%=_M%MID%_GetPos();\n"
    "Move=_M%MID%_Move(%ARG1%,%ARG2%);\n"
    "One=_M%MID%_One(%ARG1%);\n"
    "Speed=_M%MID%_Speed(%ARG1%,typeofbyte %ARG2%,%ARG2%);\n"
    "Wait=_M%MID%_Wait(typeoffloat %ARG1%,%ARG1%);\n"
    "Text=_M%MID%_Text(typeofstring %ARG1%);\n"
    "Last=_M%MID%_Last(%ARG1%,typeofword %ARG2%);\n"
    "Many=_M%MID%_Many(%ARG1%,%ARG2%,%ARG3%,%ARG4%,%ARG5%,%ARG6%,%ARG7%,%ARG8%,%ARG9%,%ARG10%,%ARG11%,"
    "%ARG12%,%ARG13%,%ARG14%,%ARG15%,%ARG16%);\n"
    "_Stop=_M%MID%_Stop();\n"
    "Serve=_M%MID%_Serve();\n"
    "I2Reset=_M%MID%_I2Reset();\n";

// One Ex2 case: the call text, the assignment target, the types of the first arguments, the module
// id, and the expected result code and text.
struct Ex2Case {
  const char* what;
  std::u16string call;
  std::u16string target;
  std::vector<std::int32_t> types;  // padded with 255 to 15 entries
  std::int32_t id;
  std::int32_t result;
  std::optional<std::u16string> out;  // none: left unchanged
};

// Copies the types and pads them to the 15 slots the translator reads, filling with 255, the value
// these cases use for an argument without a type.
CallText Ex2(const Ex2Case& c, std::int32_t* returnType = nullptr) {
  std::vector<std::int32_t> types = c.types;
  types.resize(15, 255);
  return TranslateMethodCallEx2("Servo", c.call, c.target, types.data(), c.id, returnType);
}

}  // namespace

TEST(MethodCall, Ex2TranslatesPeripheralCalls) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  def.AddModule("System", "[Method]\nDELAY=_DELAY(%ARG1%);\n");
  // By these expectations a method name the module lacks gives 2012. Argument and placeholder
  // counts that differ give 2021: too many leaves out unset, too few empties it. A typeof tag that
  // does not fit the type gives 2037. A head starting SER, or I2C in any letter case, gives 2023
  // even when the module defines it.
  const std::vector<Ex2Case> cases = {
      {"target and id", u"GetPos()", u"x", {}, 3, 1, u"x=_M3_GetPos();"},
      {"no target drops the assignment", u"GetPos()", u"", {}, 3, 1, u"_M3_GetPos();"},
      {"id -1 leaves %MID%", u"GetPos", u"", {}, -1, 1, u"_M%MID%_GetPos();"},
      {"arguments trimmed and in parentheses", u"Move( x , y+1 )", u"", {0, 3}, 2, 1, u"_M2_Move((x),(y+1));"},
      {"leading underscores of heads are dropped", u"Stop", u"", {}, 1, 1, u"_M1_Stop();"},
      {"the caller's underscore is kept", u"_Stop", u"", {}, 1, 2012, u""},
      {"a space before the parenthesis is part of the name", u"Move (a,b)", u"", {0, 0}, 1, 2012, u""},
      {"unknown method", u"Fly(1)", u"", {0}, 1, 2012, u""},
      {"more arguments than placeholders", u"One(a,b)", u"", {0, 0}, 1, 2021, std::nullopt},
      {"fewer arguments than placeholders", u"Move(a)", u"", {0}, 1, 2021, u""},
      {"an argument of type 255 stays unsubstituted", u"Move(a,b)", u"", {0, 255}, 1, 2021, u""},
      {"typeofbyte before an integer", u"Speed(c,s)", u"", {0, 3}, 4, 1, u"_M4_Speed((c),0x03,(s));"},
      {"typeoffloat before a float", u"Wait(t)", u"", {68}, 4, 1, u"_M4_Wait(0x44,(t));"},
      {"typeoffloat before a dword", u"Wait(t)", u"", {4}, 4, 1, u"_M4_Wait(0x44,(t));"},
      {"typeoffloat before an integer", u"Wait(t)", u"", {3}, 4, 2037, std::nullopt},
      {"typeofstring before a string of 5", u"Text(s)", u"", {0x65}, 4, 1, u"_M4_Text(0x65);"},
      {"typeof as the last argument", u"Last(a,b)", u"", {0, 68}, 4, 1, u"_M4_Last((a),0x24);"},
      {"arguments beyond the 15 types read as 255", u"Many(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", u"",
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 2021, u""},
      {"empty call text", u"", u"", {}, 1, 2012, u""},
      {"I2 followed by another letter is a method", u"I2Reset()", u"", {}, 1, 1, u"_M1_I2Reset();"},
      {"SER dispatches to System even for a module method", u"Serve()", u"", {}, 1, 2023, u""},
      {"I2C in other letter case dispatches to System", u"i2cout(1,2,[x])", u"", {}, 1, 2023, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CallText t = Ex2(c);
    EXPECT_EQ(t.result, c.result);
    EXPECT_EQ(t.out, c.out);
  }
  // Starts at -5 so the check proves it was written: GetPos is listed as word under [Return Type],
  // and 4 is expected.
  std::int32_t type = -5;
  Ex2({"", u"GetPos()", u"v", {}, 0, 1, {}}, &type);
  EXPECT_EQ(type, 4);
}

TEST(MethodCall, ResultsThatDoNotFitAreRefused) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  // Only the first argument has a type; the other 14 slots are 255.
  const std::int32_t types[15] = {0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  // 4095 minus the 12 characters of _M1_One(()); leaves 4083 letters, so the output is exactly
  // 4095 long. One more letter makes 4096, which is refused with 2021 and an empty text.
  const std::u16string fits(4095 - std::u16string(u"_M1_One(());").size(), u'a');
  const CallText ok = TranslateMethodCallEx2("Servo", u"One(" + fits + u")", u"", types, 1, nullptr);
  EXPECT_EQ(ok.result, 1);
  EXPECT_EQ(ok.out->size(), 4095u);
  const CallText tooLong = TranslateMethodCallEx2("Servo", u"One(" + fits + u"a)", u"", types, 1, nullptr);
  EXPECT_EQ(tooLong.result, 2021);
  EXPECT_EQ(tooLong.out, u"");
}

TEST(MethodCall, SystemAndMissingModules) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  // Without a System archive, system functions and bus statements fail as a missing archive.
  EXPECT_EQ(TranslateMethodCallEx2("", u"DELAY(10)", u"", nullptr, -1, nullptr).result, 2000);
  EXPECT_EQ(TranslateMethodCallEx2("Servo", u"SEROUT(1,2,[x])", u"", nullptr, 1, nullptr).result, 2000);
  const CallText missing = TranslateMethodCallEx2("Lcd", u"Clear()", u"", nullptr, 1, nullptr);
  EXPECT_EQ(missing.result, 2000);
  EXPECT_EQ(missing.out, u"");
  // A module name with a ../ part gives the same 2000 as the unknown Lcd.
  EXPECT_EQ(TranslateMethodCallEx2("../Servo", u"Stop()", u"", nullptr, 1, nullptr).result, 2000);
}

TEST(MethodCall, OlderEntries) {
  DefFolder def;
  def.AddModule("Servo", kServo);
  // TranslateMethodCallEx matches the head exactly as written, leaves argument text unwrapped and
  // has no SER dispatch. TranslateMethodCall takes no target or types, needs a parenthesis, and
  // substitutes %MID% even for -1 while leaving %FUNC% in the text.
  const struct {
    const char* what;
    CallText got;
    std::int32_t result;
    std::optional<std::u16string> out;
  } cases[] = {
      {"Ex compares heads whole", TranslateMethodCallEx("Servo", u"Stop()", u"", 1, nullptr), 2012, u""},
      {"Ex finds _Stop as written", TranslateMethodCallEx("Servo", u"_Stop()", u"", 1, nullptr), 1, u"_M1_Stop();"},
      {"Ex substitutes arguments unchanged", TranslateMethodCallEx("Servo", u"Move( a ,b)", u"", 1, nullptr), 1,
       u"_M1_Move(a ,b);"},
      {"Ex has no bus dispatch", TranslateMethodCallEx("Servo", u"Serve()", u"", 2, nullptr), 1, u"_M2_Serve();"},
      {"no parenthesis", TranslateMethodCall("Servo", u"GetPos", 1), 2015, u""},
      {"%MID% replaced also for -1, %FUNC% kept", TranslateMethodCall("Servo", u"GetPos()", -1), 1,
       u"%FUNC%=_M-1_GetPos();"},
      {"quoted item keeps its comma and quotes", TranslateMethodCall("Servo", u"One(\"a,b\")", 1), 1,
       u"_M1_One(\"a,b\");"},
      {"count mismatch empties the text", TranslateMethodCall("Servo", u"One(a,b)", 1), 2021, u""},
      {"missing module", TranslateMethodCall("Nope", u"One(a)", 1), 2000, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.result, c.result);
    EXPECT_EQ(c.got.out, c.out);
  }
}

// Arguments handed over one by one reach the template whole, whatever
// commas, parentheses or quotes their C text holds.
TEST(MethodCall, ArgumentsGivenApartReachTheTemplateWhole) {
  DefFolder def;
  // Adds Font, whose argument may be one of the words listed for it under [Arg Define] with values
  // under [Font Function]. Also adds Print, which tags its argument and then repeats it.
  def.AddModule("Servo", std::string(kServo) +
                             "Font=_M%MID%_Font(%ARG1%);\nPrint=_M%MID%_Print(typeofstring %ARG1%,%ARG1%);\n"
                             "[Arg Define]\nFont=[SMALL|LARGE]\n[Font Function]\nSMALL=0\nLARGE=1\n");
  const struct {
    const char* what;
    std::u16string method;
    std::vector<std::u16string> arguments;
    std::vector<std::int32_t> types;
    std::int32_t result;
    std::u16string out;
  } cases[] = {
      {"closing parentheses of the last argument", u"Move", {u"0", u"(m-(p))"}, {3, 3}, 1, u"_M4_Move((0),((m-(p))));"},
      {"a call with two arguments", u"Move", {u"_PEEK(3,1)", u"5"}, {0, 3}, 1, u"_M4_Move((_PEEK(3,1)),(5));"},
      {"a call in a sum stays a call", u"Move", {u"1", u"twice(p)+100"}, {3, 3}, 1, u"_M4_Move((1),(twice(p)+100));"},
      {"a comma in a string", u"Print", {u"\"Hello, world\""}, {0x61}, 1, u"_M4_Print(0x61,(\"Hello, world\"));"},
      {"typeof before a float expression", u"Wait", {u"_MUL(v,2.0)"}, {0x44}, 1, u"_M4_Wait(0x44,(_MUL(v,2.0)));"},
      {"typeof that does not fit", u"Wait", {u"n"}, {3}, 2037, u""},
      {"a choice word takes its value", u"Font", {u"large"}, {3}, 1, u"_M4_Font((1));"},
      {"another word stays as it is", u"Font", {u"size"}, {3}, 1, u"_M4_Font((size));"},
      {"too many arguments", u"One", {u"a", u"b"}, {0, 0}, 2021, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> types = c.types;
    types.resize(15, 255);
    // The arguments come already separated, with id 4 and no target, so only parentheses, typeof
    // tags and choice words apply. The choice word matches in any letter case: large becomes 1.
    const CallText r = TranslateMethodArguments("Servo", c.method, c.arguments, u"", types.data(), 4, nullptr);
    EXPECT_EQ(r.result, c.result);
    // value_or turns an unset out into empty, so refusals compare alike.
    EXPECT_EQ(r.out.value_or(u""), c.out);
  }
}

// A call given as one text is translated by all three entries alike: every
// well-formed call becomes C, and one that does not split into whole
// arguments (a blank argument, parentheses that do not pair, a quote left
// open, text after the list) is refused rather than handed back as C that
// does not compile. Commas and parentheses inside quotes, parentheses and
// brackets belong to their argument.
TEST(MethodCall, EveryEntrySplitsACallIntoWholeArgumentsOrRefusesIt) {
  DefFolder def;
  // Locate has two placeholders and Print one, so every accepted case splits into one or two
  // items.
  def.AddModule("Lcd", "[Method]\nLocate=_M%MID%_Locate(%ARG1%,%ARG2%);\n"
                       "Print=_M%MID%_Print(%ARG1%);\n");
  const struct {
    std::u16string call;
    std::u16string arguments;  // as the entries without type tags put them in; empty when refused
  } cases[] = {
      {u"Locate(1,2)", u"1,2"},
      {u"Locate(1, 2) ;", u"1,2"},
      {u"Locate(a(1),2)", u"a(1),2"},
      {u"Locate(a(1), b(2))", u"a(1),b(2)"},
      {u"Locate(1,(2))", u"1,(2)"},
      {u"Locate(x, Abs(y))", u"x,Abs(y)"},
      {u"Locate(_PEEK(3,1), t[2,1])", u"_PEEK(3,1),t[2,1]"},
      {u"Locate(',', 2)", u"',',2"},
      {u"Locate('\\'', 2)", u"'\\'',2"},
      {u"Print(\"a,b)\")", u"\"a,b)\""},
      {u"Print(\"a(b\")", u"\"a(b\""},
      {u"Locate(1,)", u""},
      {u"Locate(,2)", u""},
      {u"Locate(1, )", u""},
      {u"Locate(1,(2)", u""},
      {u"Locate(1,2))", u""},
      {u"Locate(1),(2)", u""},
      {u"Print(\"a,b)", u""},
      {u"Print('a)", u""},
  };
  // Every argument gets type 2; the Lcd templates hold no typeof tag, so the Ex2 output depends
  // only on the split.
  const std::vector<std::int32_t> types(15, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.call.begin(), c.call.end()));
    const bool locate = c.call.starts_with(u"Locate");
    std::u16string plain = c.arguments, grouped;
    if (!c.arguments.empty()) {
      std::vector<std::u16string> items;
      // The Ex2 expectation is built from SplitCallArguments itself, each item in parentheses:
      // a(1),b(2) gives (a(1)),(b(2)).
      ASSERT_TRUE(SplitCallArguments(c.arguments, items));
      grouped = u"(" + items[0] + u")";
      if (items.size() > 1) grouped += u",(" + items[1] + u")";
    }
    const std::u16string head = locate ? u"_M0_Locate(" : u"_M0_Print(";
    const CallText ex2 = TranslateMethodCallEx2("Lcd", c.call, u"", types.data(), 0, nullptr);
    const CallText ex = TranslateMethodCallEx("Lcd", c.call, u"", 0, nullptr);
    const CallText one = TranslateMethodCall("Lcd", c.call, 0);
    // A call that does not split gives 2021 from all three entries and no text.
    if (c.arguments.empty()) {
      for (const CallText* t : {&ex2, &ex, &one}) {
        EXPECT_EQ(t->result, 2021);
        EXPECT_EQ(t->out.value_or(u""), u"");
      }
      continue;
    }
    EXPECT_EQ(ex2.result, 1);
    EXPECT_EQ(ex2.out, head + grouped + u");");
    EXPECT_EQ(ex.result, 1);
    EXPECT_EQ(one.result, 1);
    // The older entries put each argument in as it stands, blanks aside.
    std::u16string exOut = ex.out.value_or(u""), oneOut = one.out.value_or(u"");
    // Blanks are removed on both sides because the older entries keep spaces of the call text, as
    // in Locate(1, 2) ;, so only the other characters are compared.
    std::erase(exOut, u' ');
    std::erase(oneOut, u' ');
    std::u16string expected = head + plain + u");";
    std::erase(expected, u' ');
    EXPECT_EQ(exOut, expected);
    EXPECT_EQ(oneOut, expected);
  }
}
