/*
 * Checks how ParseBusCallDefs and ParseSystemParamDefs turn argument-definition text from a
 * SystemModule into records: parameter names and flags, formatter types and codes, choices and
 * running argument numbers. Each test builds its module by chaining ArgDefine calls, parses it,
 * and compares the fields against tables. A parse returns 1 when it accepts the text; the refusal
 * tests show that any other code leaves the output empty.
 */
#include <gtest/gtest.h>

#include "catalog/call_definitions.h"
#include "system_module.h"

using namespace catalog;
using catalog_test::SystemModule;

namespace {

TEST(BusCallDefs, ParametersAndFormatterTypes) {
  SystemModule m;
  // Only I2Cin belongs to the I2C family here, so SEROUT and DELAY are passed over and exactly one
  // definition results.
  m.ArgDefine("I2Cin", "pin, {Addr{flag}}, {MODE}, [int # string {\\len\\start} # ARRAY{\\LEN} # %rep int]")
      .ArgDefine("SEROUT", "PIN")
      .ArgDefine("DELAY", "INT");
  std::vector<BusCallDef> defs;
  ASSERT_EQ(ParseBusCallDefs(m, BusFamily::kI2C, defs), 1u);
  ASSERT_EQ(defs.size(), 1u);
  const BusCallDef& d = defs[0];
  EXPECT_EQ(d.name, u"I2Cin");  // as written; the text is read in upper case
  // The three positions before the bracketed formatter list are counted; of these, only the
  // unbraced pin is plain.
  EXPECT_EQ(d.plainParamCount, 3);

  const struct {
    std::int32_t isPlain, hasFlagSpec;
    std::u16string_view name, flagSpec;
  } params[] = {{1, 0, u"PIN", u""}, {0, 1, u"ADDR", u"FLAG"}, {0, 0, u"MODE", u""}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.params[i].isDefined, 1) << i;
    EXPECT_EQ(d.params[i].isPlain, params[i].isPlain) << i;
    EXPECT_EQ(d.params[i].hasFlagSpec, params[i].hasFlagSpec) << i;
    EXPECT_EQ(d.params[i].paramName, params[i].name) << i;
    EXPECT_EQ(d.params[i].flagSpec, params[i].flagSpec) << i;
  }
  EXPECT_EQ(d.params[3].isDefined, 0);  // the formatter list's position stays clear

  // Formatter items are split on '#'. "int" and "%rep int" get code 5, "string" gets 10 and the
  // array type gets -1. A braced count spec is upper-cased and loses its first backslash.
  const struct {
    std::u16string_view typeName, countSpec;
    std::int32_t braced, typeCode;
  } formatters[] = {
      {u"INT", u"", 0, 5},
      {u"STRING", u"LEN\\START", 1, 10},
      {u"ARRAY{\\LEN}", u"LEN", 1, -1},  // without a space the braces belong to the type name
      {u"%REP", u"INT", 0, 5},           // an I2C repeat item takes its code from its operand
  };
  for (std::size_t j = 0; j < 4; ++j) {
    EXPECT_EQ(d.formatters[j].typeName, formatters[j].typeName) << j;
    EXPECT_EQ(d.formatters[j].countSpec, formatters[j].countSpec) << j;
    EXPECT_EQ(d.formatters[j].braced, formatters[j].braced) << j;
    EXPECT_EQ(d.formatters[j].typeCode, formatters[j].typeCode) << j;
    EXPECT_EQ(d.formatters[j].filled, 1) << j;
  }
  EXPECT_EQ(d.formatters[4].typeCode, 0);
}

TEST(BusCallDefs, SerialFormatterTypes) {
  SystemModule m;
  // Each serial repeat or skip spelling is paired with INT, so its code shows whether it inherits
  // INT's 5.
  m.ArgDefine("SERIN", "PIN,[STRING {|\\LEN} # %REP INT # %SKIP% INT # %SKIP INT]").ArgDefine("I2COUT", "PIN");
  std::vector<BusCallDef> defs;
  ASSERT_EQ(ParseBusCallDefs(m, BusFamily::kSerial, defs), 1u);
  ASSERT_EQ(defs.size(), 1u);
  const auto& f = defs[0].formatters;
  EXPECT_EQ(f[0].countSpec, u"\\LEN");  // the serial brace strip keeps backslashes
  EXPECT_EQ(f[1].typeCode, -1);         // only "%SKIP%" takes its code from its operand
  EXPECT_EQ(f[2].typeCode, 5);
  EXPECT_EQ(f[3].typeCode, -1);
}

// Ten plain parameters and ten formatter items are accepted, and an eleventh of either is refused
// with 2014. The bracketed list's own position does not count toward the ten.
TEST(BusCallDefs, RefusesWhatDoesNotFitTheRecord) {
  const struct {
    const char* text;
    std::uint32_t code;
  } cases[] = {
      {"A,B,C,D,E,F,G,H,I,J", 1},
      {"A,B,C,D,E,F,G,H,I,J,K", 2014},
      {"A,B,C,D,E,F,G,H,I,[INT]", 1},  // the list's own position needs no slot
      {"A,[T1#T2#T3#T4#T5#T6#T7#T8#T9#T10]", 1},
      {"A,[T1#T2#T3#T4#T5#T6#T7#T8#T9#T10#T11]", 2014},
  };
  for (const auto& c : cases) {
    SystemModule m;
    m.ArgDefine("SEROUT", c.text);
    std::vector<BusCallDef> defs;
    EXPECT_EQ(ParseBusCallDefs(m, BusFamily::kSerial, defs), c.code) << c.text;
    // A refusal leaves defs empty rather than holding a partial record.
    EXPECT_EQ(defs.empty(), c.code != 1) << c.text;
  }
}

TEST(SystemParamDefs, ItemsChoicesAndRunningNumbers) {
  SystemModule m;
  // The bus statements I2COUT and SEROUT add no parameters, so argNumber runs from 1 to 5 across
  // the remaining functions and does not restart for each function.
  m.ArgDefine("EEWRITE", "int,[bytes | words]")
      .ArgDefine("I2COUT", "PIN")
      .ArgDefine("SEROUT", "PIN")
      .ArgDefine("SERVO", "INT")  // not a bus statement
      .ArgDefine("POKE", "{ADDR{\\w\\B}},{VALUE}");
  SystemParamLists lists;
  ASSERT_EQ(ParseSystemParamDefs(m, lists), 1u);

  // Type words come out upper-cased. Only INT gets typeId 5 and the rest get -1. isBare marks an
  // unbraced item, and the upper-cased letters after backslashes in a nested brace fill
  // sizeLetters.
  const struct {
    std::u16string_view name, typeWord;
    std::int32_t fromChoice, hasSizeSuffix, isBare, argNumber, typeId;
    const char* letters;
  } params[] = {
      {u"EEWRITE", u"INT", 0, 0, 1, 1, 5, ""},
      {u"", u"", 1, 0, 0, 2, -1, ""},  // the choice item's placeholder
      {u"SERVO", u"INT", 0, 0, 1, 3, 5, ""},
      {u"POKE", u"ADDR", 0, 1, 0, 4, -1, "WB"},
      {u"POKE", u"VALUE", 0, 0, 0, 5, -1, ""},
  };
  ASSERT_EQ(lists.params.size(), std::size(params));
  for (std::size_t i = 0; i < std::size(params); ++i) {
    const SystemParamDef& r = lists.params[i];
    EXPECT_EQ(r.name, params[i].name) << i;
    EXPECT_EQ(r.typeWord, params[i].typeWord) << i;
    EXPECT_EQ(r.fromChoice, params[i].fromChoice) << i;
    EXPECT_EQ(r.hasSizeSuffix, params[i].hasSizeSuffix) << i;
    EXPECT_EQ(r.isBare, params[i].isBare) << i;
    EXPECT_EQ(r.argNumber, params[i].argNumber) << i;
    EXPECT_EQ(r.typeId, params[i].typeId) << i;
    EXPECT_EQ(std::string(r.sizeLetters.data()), params[i].letters) << i;
  }
  // The choice words go to their own list under the function's name, while params keeps a single
  // placeholder for them.
  ASSERT_EQ(lists.choices.size(), 2u);
  EXPECT_EQ(lists.choices[0].typeWord, u"BYTES");
  EXPECT_EQ(lists.choices[1].typeWord, u"WORDS");
  EXPECT_EQ(lists.choices[1].name, u"EEWRITE");
}

TEST(SystemParamDefs, RefusesTwoWordChoicesAndTooManyLetters) {
  const struct {
    const char* text;
    std::uint32_t code;
  } cases[] = {
      {"[ONE|TWO WORDS]", 2027},
      {"{ADDR{\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J}}", 1},
      {"{ADDR{\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J\\K}}", 2014},
  };
  for (const auto& c : cases) {
    SystemModule m;
    // DELAY parses first, so an empty params afterwards shows that a refusal drops entries already
    // read, not only the failing one.
    m.ArgDefine("DELAY", "INT").ArgDefine("F", c.text);
    SystemParamLists lists;
    EXPECT_EQ(ParseSystemParamDefs(m, lists), c.code) << c.text;
    EXPECT_EQ(lists.params.empty(), c.code != 1) << c.text;
  }
}

}  // namespace
