/*
 * Builds an archive from the System definition shipped with the sources in the fixture, then
 * expands calls through ExpandCall and compares the C text or the result code. Plain functions map
 * one to one, while SEROUT, SERIN, I2CIN, I2COUT, EEWRITE and EEREAD expand their bracketed items
 * one by one between begin and end calls; malformed lists each expect their own code.
 */
#include <gtest/gtest.h>

#include <optional>

#include "call_driver.h"
#include "catalog/expand_call.h"
#include "catalog/module.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;
using catalog_test::ExpandCall;

namespace {

// The "System" definition that ships in data/Def, built into an archive.
class ShippedSystem : public ::testing::Test {
 protected:
  // A failed ASSERT here ends the test before its body, so every case runs against an archive
  // built from the shipped text.
  void SetUp() override {
    CModule module;
    ASSERT_EQ(module.ReadDefinitionFile(std::string(CATALOG_DEF_DIR) + "/System.txt"), 1u);
    ASSERT_EQ(module.WriteArchive(def_.File("Def/System.arf")), 1u);
  }
  DefFolder def_;
};

TEST_F(ShippedSystem, ExpandsCallsOfEveryKind) {
  const struct {
    std::u16string_view call;
    std::vector<std::int32_t> types;
    std::u16string_view out;
  } cases[] = {
      {u"PAUSE(100)", {}, u"_PAUSE(100);"},
      {u"DELAY(5)", {}, u"_DELAY(5);"},
      {u"ABS(-5)", {}, u"_ABS(-5);"},
      {u"RANDOMIZE(7)", {}, u"_RANDOMIZE(7);"},
      {u"SEROUT(1,BAUD9600,[x, \"hi\", %REP c\\5, buf\\3])", {0, 2, 0, 6, 0, 10},
       u"_SER_OUT_BEGIN(1,BAUD9600);_SER_OUT_BYTE(x);_SER_OUT_BYTE('h');_SER_OUT_BYTE('i');"
       u"_SER_OUT_REPEAT(c,5);_SER_OUT_ARRAY(buf,3);_SER_OUT_END(1);"},
      {u"SERIN(1,BAUD9600,500\\timeout,[n, s\\8])", {0, 2, 2, 3, 6},
       u"_SER_IN_BEGIN(1,BAUD9600); _SER_IN_TIMEOUT(500,timeout);n=_SER_IN_VALUE();_SER_IN_STRING(s,8);"
       u"_SER_IN_END(1);"},
      {u"I2CIN(1,0xA0\\1,[buf\\8\\2, %SKIP 2, b])", {0, 2, 10, 0, 0},
       u"_I2C_START(1);_I2C_SEND_ADDR(0xA0,1);_I2C_READ_ARRAY(buf,8,2,1);_I2C_INTERN_SEND_ACK();_I2C_SKIP(2);"
       u"b=_I2C_IN_VALUE();_I2C_INTERN_SEND_NO_ACK();_I2C_STOP(1);"},
      {u"I2COUT(1,0xA0,[\"ok\", v])", {0, 2, 6, 0},
       u"_I2C_START(1);_I2C_SEND_ADDR(0xA0,0);_I2C_WRITE_BYTE('o');_I2C_WRITE_BYTE('k');_I2C_WRITE_BYTE(v);"
       u"_I2C_STOP(1);"},
      {u"EEWRITE(0xA0,[x\\w, 1])", {}, u"_I2C_START(0xA0);_I2C_SEND_ADDR(0xA0,0);_I2C_WRITE_VALUE(x, 2);_I2C_WRITE_VALUE(1, 1);_I2C_STOP(0xA0);"},
      {u"EEREAD(0xA0,[v ,w ])", {},
       u"_I2C_START(0xA0);_I2C_SEND_ADDR(0xA0,1);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_ACK();_I2C_READ_VALUE(&w, sizeof(w));"
       u"_I2C_SEND_NO_ACK();_I2C_STOP(0xA0);"},
      {u"PEEK(adr)", {}, u"_PEEK(adr,1);"},
      {u"EEWRITE(0xA0,x)", {}, u"_I2C_START(0xA0);_I2C_SEND_ADDR(0xA0,0);_I2C_WRITE_VALUE(x, sizeof(x));_I2C_STOP(0xA0);"},
      {u"EEREAD(0xA0,v)", {}, u"_I2C_START(0xA0);_I2C_SEND_ADDR(0xA0,1);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_NO_ACK();_I2C_STOP(0xA0);"},
      {u"POKE(adr,5)", {}, u"_POKE(adr,5,1);"},
      {u"ADCREAD(AN2)", {}, u"_ADC_READ(AN2);"},
      {u"BEEP(440,20)", {}, u"_BEEP(440);_BEEP_TIME(20);"},
      {u"BEEP(440)", {}, u"_BEEP(440);"},
  };
  // In the lists a quoted string becomes one byte call per character, %REP c\5 a repeat of c five
  // times and buf\3 an array of 3. EEREAD acknowledges after each item but the last, and BEEP adds
  // _BEEP_TIME only when given a second argument.
  for (const auto& c : cases) {
    const CallText r = ExpandCall(c.call, c.types);
    EXPECT_EQ(r.result, 1) << std::string(c.call.begin(), c.call.end());
    EXPECT_EQ(r.out, std::optional<std::u16string>(c.out)) << std::string(c.call.begin(), c.call.end());
  }
}

TEST_F(ShippedSystem, MalformedCallsGiveTheirCodes) {
  const struct {
    std::u16string_view call;
    std::vector<std::int32_t> types;
    std::int32_t result;
  } cases[] = {
      {u"SEROUT(1,BAUD9600,[x,])", {0, 2, 0}, 2021},
      {u"SEROUT(1,BAUD9600,[%REP])", {0, 2, 0}, 2026},
      {u"SERIN(1,BAUD9600,[%SKIP])", {0, 2, 0}, 2039},
      {u"I2COUT(1,0xA0\\,[x])", {0, 2, 0}, 2028},
      {u"EEWRITE(0xA0,[x,])", {}, 2021},
      {u"EEWRITE(0xA0,[REPEAT x])", {}, 2029},
      {u"EEWRITE(0xA0,[DEC0 x])", {}, 2033},
      {u"EEREAD(0xA0,[5])", {}, 2032},
      {u"EEREAD(0xA0,[%a+b])", {}, 2031},
      {u"FLY(1)", {}, 2023},
  };
  // FLY is no System entry and gives 2023.
  for (const auto& c : cases)
    EXPECT_EQ(ExpandCall(c.call, c.types).result, c.result) << std::string(c.call.begin(), c.call.end());
}

}  // namespace
