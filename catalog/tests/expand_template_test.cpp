/*
 * Tests the argument-expansion layer under ExpandCall. MarkerToCode maps "~~" marker texts to
 * result codes, and CharConstant writes one character as a C character constant.
 * ExpandSerialArguments, ExpandI2CArguments and ExpandSystemArguments fill one template from
 * argument texts and the argument definitions of an in-memory SystemModule. Each expander returns
 * either the filled template or a marker text that MarkerToCode turns into a code.
 */
#include <gtest/gtest.h>

#include "catalog/expand_template.h"
#include "system_module.h"

using namespace catalog;
using catalog_test::SystemModule;

namespace {

using Args = std::vector<std::u16string>;

TEST(Markers, MarkerToCodeComparesWholeTextsWithoutCase) {
  const struct {
    std::u16string_view text;
    std::uint32_t code;
  } cases[] = {
      {u"", 2030},
      {u"~~Address Flag", 2028},
      {u"~~Incorrect Formatter", 2029},
      {u"~~Incorrect REP Arg", 2026},
      {u"~~Incorrect SKIP Arg", 2039},
      {u"~~Incorrect DEF", 2014},
      {u"~~INCORRECT arg", 2021},
      {u"~~Cannot convert constant to variable", 2031},
      {u"~~Constant value not except", 2032},
      {u"~~ICCOF", 2033},
      {u"Incorrect Arg", 1},        // without the tildes it is text
      {u"~~Incorrect Arg;", 1},     // not the whole text
      {u"_PAUSE(1);", 1},
  };
  // Matching ignores letter case ("~~INCORRECT arg" gives 2021), an empty text gives 2030, and any
  // other text is plain output with code 1.
  for (const auto& c : cases) EXPECT_EQ(MarkerToCode(c.text), c.code) << std::string(c.text.begin(), c.text.end());
}

TEST(Markers, CharConstantEscapesQuoteAndBackslash) {
  // Only the single quote and the backslash are escaped; a double quote is written as is.
  EXPECT_EQ(CharConstant(u'a'), u"'a'");
  EXPECT_EQ(CharConstant(u'\''), u"'\\''");
  EXPECT_EQ(CharConstant(u'\\'), u"'\\\\'");
  EXPECT_EQ(CharConstant(u'"'), u"'\"'");
  // A control or high byte goes by its code (a widened byte arrives sign-extended).
  EXPECT_EQ(CharConstant(u'\t'), u"'\\x09'");
  // Only the low byte counts, so 0xFFE9 gives E9.
  EXPECT_EQ(CharConstant(static_cast<char16_t>(0xFFE9)), u"'\\xE9'");
  // DEL is written by its code as well, in upper-case hex.
  EXPECT_EQ(CharConstant(u'\x7F'), u"'\\x7F'");
}

struct SerialSystem : SystemModule {
  // SEROUT has three plain parameters and then a list whose STRING entry takes a length flag.
  // SERIN's third parameter takes a flag after a backslash, and SERX lists one parameter plus a
  // parameter check.
  SerialSystem() {
    ArgDefine("SEROUT", "PIN,BAUD,MODE,[INT # STRING {\\LEN}]")
        .ArgDefine("SERIN", "PIN,BAUD,{TIMEOUT{LABEL}},[INT]")
        .ArgDefine("SERX", "PIN")
        .ParamCheck("SERX", "typeofbyte,typeofword");
  }
};

struct BusCase {
  const char* what;
  std::u16string_view statement;
  std::u16string_view templ;
  Args args;
  std::u16string_view expected;
};

TEST(SerialArguments, FillsTemplateTokens) {
  const SerialSystem m;
  const auto defs = m.BusDefs(BusFamily::kSerial);
  const BusCase cases[] = {
      {"no parenthesis, before any argument", u"SEROUT", u"_OUT %ARG9%;", {}, u"~~Incorrect DEF"},
      {"plain parameters", u"SEROUT", u"_B(%ARG1%,%ARG2%);", {u"1", u" 2"}, u"_B(1, 2);"},
      {"a repeated token is replaced everywhere", u"SEROUT", u"_B(%ARG1%,%ARG1%);", {u"p"}, u"_B(p,p);"},
      {"%FUNC% and %FLAGn% stay", u"SEROUT", u"%FUNC%=_B(%ARG1%,%FLAG1%);", {u"p"}, u"%FUNC%=_B(p,%FLAG1%);"},
      {"a bracketed list becomes 0, and so does %FLAG%", u"SEROUT", u"_L(%ARG3%,%FLAG%);", {u"1", u"2", u"[x, y]"},
       u"_L(0,0);"},
      {"the third plain argument sets %FLAG% to 2", u"SEROUT", u"_M(%ARG3%,%FLAG%);", {u"1", u"2", u"7"}, u"_M(7,2);"},
      {"flag written after a backslash", u"SERIN", u"_T(%ARG3%,%FLAG%);", {u"1", u"2", u"[100\\lbl]"},
       u"_T(0,0);"},
      {"flag parameter with its flag", u"SERIN", u"_T(%ARG3%,%FLAG%);", {u"1", u"2", u" pin\\2 "}, u"_T(pin,2);"},
      {"flag parameter without a flag", u"SERIN", u"_T(%ARG3%,%FLAG%);", {u"1", u"2", u"pin"}, u"_T(pin,0);"},
      {"a backslash without its flag", u"SERIN", u"_T(%ARG3%,%FLAG%);", {u"1", u"2", u"pin\\"}, u"~~Address Flag"},
      {"a missing argument", u"SEROUT", u"_B(%ARG1%,%ARG2%);", {u"1"}, u"~~Incorrect Arg"},
      {"%ARG5% reads the fourth argument before the third is used", u"SEROUT", u"_X(%ARG5%);",
       {u"a", u"b", u"c", u"d", u"e"}, u"_X(d);"},
      {"and the fifth after it", u"SEROUT", u"_X(%ARG3%,%ARG5%);", {u"a", u"b", u"c", u"d", u"e"}, u"_X(c,e);"},
      {"a statement no definition names uses the first", u"SERZ", u"_Z(%ARG1%,%FLAG%);", {u"p"}, u"~~Incorrect Arg"},
      {"an unlisted position is trimmed and unbracketed", u"SERX", u"_X(%ARG1%,%ARG2%);", {u"1", u" [v "},
       u"_X(1,v);"},
  };
  for (const auto& c : cases) {
    // The shift starts at 0 for each case; IndexShiftOutlivesTheCall shows how it carries between
    // calls.
    std::int32_t shift = 0;
    EXPECT_EQ(ExpandSerialArguments(shift, m, c.statement, c.templ, c.args, defs, nullptr), c.expected) << c.what;
  }
}

// Filling %ARG3% sets the shift to 1. Before that, %ARG5% reads d (the fourth argument);
// afterwards, with the shift carried in the same variable, it reads e.
TEST(SerialArguments, IndexShiftOutlivesTheCall) {
  const SerialSystem m;
  const auto defs = m.BusDefs(BusFamily::kSerial);
  const Args args = {u"a", u"b", u"c", u"d", u"e"};
  std::int32_t shift = 0;
  EXPECT_EQ(ExpandSerialArguments(shift, m, u"SEROUT", u"_X(%ARG5%);", args, defs, nullptr), u"_X(d);");
  EXPECT_EQ(shift, 0);
  EXPECT_EQ(ExpandSerialArguments(shift, m, u"SEROUT", u"_B(%ARG3%);", args, defs, nullptr), u"_B(c);");
  EXPECT_EQ(shift, 1);
  EXPECT_EQ(ExpandSerialArguments(shift, m, u"SEROUT", u"_X(%ARG5%);", args, defs, nullptr), u"_X(e);");
}

TEST(SerialArguments, UnlistedPositionsAreCheckedAgainstParamCheck) {
  const SerialSystem m;
  const auto defs = m.BusDefs(BusFamily::kSerial);
  const Args args = {u"1", u"v"};
  // The check reads [Param Check] at the count of unlisted arguments used so far.
  const std::int32_t fits[15] = {0, 3, 255};
  const std::int32_t wrong[15] = {2, 0, 255};
  // SERX lists only PIN, so argument 2 is unlisted and checked. The same call passes with fits and
  // gives "~~Incorrect Arg" with wrong, the type arrays being the only difference.
  std::int32_t shift = 0;
  EXPECT_EQ(ExpandSerialArguments(shift, m, u"SERX", u"_X(%ARG1%,%ARG2%);", args, defs, fits), u"_X(1,v);");
  EXPECT_EQ(ExpandSerialArguments(shift, m, u"SERX", u"_X(%ARG1%,%ARG2%);", args, defs, wrong), u"~~Incorrect Arg");
}

TEST(SerialArguments, NoDefinitionIsAnIncorrectDefinition) {
  std::int32_t shift = 0;
  // With no definitions at all, both families give "~~Incorrect DEF".
  EXPECT_EQ(ExpandSerialArguments(shift, SystemModule(), u"SEROUT", u"_B(%ARG1%);", {u"1"}, {}, nullptr),
            u"~~Incorrect DEF");
  EXPECT_EQ(ExpandI2CArguments(SystemModule(), u"I2COUT", u"_B(%ARG1%);", {u"1"}, {}, nullptr), u"~~Incorrect DEF");
}

TEST(I2CArguments, DifferFromSerialOnly) {
  SystemModule m;
  m.ArgDefine("I2COUT", "PIN,{ADDR{FLAG}},MODE,[INT]");
  const auto defs = m.BusDefs(BusFamily::kI2C);
  // Unlike serial, I2C has no index shift (%ARG5% reads e) and does not set %FLAG% to 2 for a
  // plain third argument. It also keeps only %FLAG% unfilled, so %FLAG1% gives "~~Incorrect Arg".
  const BusCase cases[] = {
      {"address with its flag", u"I2COUT", u"_A(%ARG2%,%FLAG%);", {u"1", u"0xA0\\1"}, u"_A(0xA0,1);"},
      {"no index shift", u"I2COUT", u"_X(%ARG5%);", {u"a", u"b", u"c", u"d", u"e"}, u"_X(e);"},
      {"no %FLAG% of 2 for the third argument", u"I2COUT", u"_M(%ARG3%,%FLAG%);", {u"1", u"2", u"7"},
       u"_M(7,%FLAG%);"},
      {"only %FLAG% itself stays", u"I2COUT", u"_M(%ARG1%,%FLAG1%);", {u"1"}, u"~~Incorrect Arg"},
      {"a bracketed list becomes 0", u"I2COUT", u"_L(%ARG4%,%FLAG%);", {u"1", u"2", u"3", u"[a]"}, u"_L(0,0);"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandI2CArguments(m, c.statement, c.templ, c.args, defs, nullptr), c.expected) << c.what;
}

TEST(SystemArguments, SizeSuffixesAndPlainArguments) {
  SystemModule m;
  m.ArgDefine("DELAY", "INT")
      .ArgDefine("ADCREAD", "[AN0|AN1]")
      .ArgDefine("PEEK", "{ADDR{\\W\\B}}")
      .ArgDefine("PEEKB", "{ADDR{\\B}}");
  const auto params = m.Params();
  const struct {
    std::u16string_view function;
    std::u16string_view templ;
    Args args;
    std::u16string_view expected;
  } cases[] = {
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr\\W"}, u"_P(adr,2);"},
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr\\w"}, u"_P(adr,2);"},
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr\\b"}, u"_P(adr,1);"},
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr"}, u"_P(adr,1);"},
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr\\x"}, u"~~Address Flag"},
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr\\ww"}, u"~~Address Flag"},
      {u"PEEK", u"_P(%ARG1%,%SIZE%);", {u"adr\\"}, u"~~Address Flag"},
      {u"PEEKB", u"_P(%ARG1%,%SIZE%);", {u"adr\\W"}, u"~~Address Flag"},  // W is not accepted here
      {u"DELAY", u"_D(%ARG1%);", {u" [10] "}, u"_D(10);"},
      {u"DELAY", u"_D(%ARG1%);", {u"[a, b]"}, u"_D(a, b);"},  // brackets are not special here
      {u"DELAY", u"_D(%ARG1%,%ARG1%);", {u"x"}, u"_D(x,x);"},
      {u"DELAY", u"%FUNC%=_D(%ARG1%,%SIZE%);", {u"x"}, u"%FUNC%=_D(x,%SIZE%);"},
      {u"DELAY", u"_D(%ARG2%);", {u"x"}, u"~~Incorrect Arg"},
      {u"DELAY", u"_D %ARG1%;", {u"x"}, u"~~Incorrect DEF"},
      // A function with only a choice item reads the first named record.
      {u"ADCREAD", u"_A(%ARG1%);", {u"AN1"}, u"_A(AN1);"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpandSystemArguments(c.function, c.templ, c.args, params), c.expected)
        << std::string(c.templ.begin(), c.templ.end());
}

TEST(SystemArguments, MissingOrUnnamedRecordIsAnIncorrectDefinition) {
  // Empty parameters give "~~Incorrect DEF". In the second module ADCREAD fails because the first
  // record is the choice placeholder, while in SizeSuffixesAndPlainArguments the first record is
  // DELAY's.
  EXPECT_EQ(ExpandSystemArguments(u"DELAY", u"_D(%ARG1%);", {u"1"}, {}), u"~~Incorrect DEF");
  SystemModule m;
  m.ArgDefine("ADCREAD", "[AN0|AN1]").ArgDefine("DELAY", "INT");
  // The first record is the choice placeholder, which names no function.
  EXPECT_EQ(ExpandSystemArguments(u"ADCREAD", u"_A(%ARG1%);", {u"AN0"}, m.Params()), u"~~Incorrect DEF");
  EXPECT_EQ(ExpandSystemArguments(u"DELAY", u"_D(%ARG1%);", {u"5"}, m.Params()), u"_D(5);");
}

}  // namespace
