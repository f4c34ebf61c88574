#include <gtest/gtest.h>

#include "catalog/formatter_option_list.h"
#include "system_module.h"

using namespace catalog;
using catalog_test::SystemModule;

namespace {

// EEWRITE writes, EEREAD reads ("End Function" in its own section); both
// take the option list as their second argument, where EEWRITE's choice item stands.
struct OptionSystem : SystemModule {
  OptionSystem() {
    ArgDefine("EEWRITE", "INT,[BYTES|TEXT]").ArgDefine("EEREAD", "INT,[BYTES]").ArgDefine("DELAY", "INT");
    Other("EEREAD", "End Function", "1").Other("EEWRITE", "Begin", "1");
  }
};

std::u16string Expand(std::u16string_view function, std::u16string_view list) {
  const OptionSystem m;
  return ExpandOptionFormatters(1, {u"0xA0", u"[" + std::u16string(list) + u" ]"}, m, function, m.Params());
}

TEST(OptionFormatterList, OutputFunctionWritesEachItem) {
  const struct {
    std::u16string_view list, expected;
  } cases[] = {
      {u"x, 5, \"ab\"",
       u"_I2C_WRITE_VALUE(x, sizeof(x));_I2C_WRITE_VALUE(5, 1);_I2C_WRITE_VALUE('a', 1);_I2C_WRITE_VALUE('b', 1);"},
      {u"x\\w", u"_I2C_WRITE_VALUE(x, 2);"},
      {u"x\\B", u"_I2C_WRITE_VALUE(x, 1);"},
      {u"x\\q", u"~~Incorrect Arg"},
      {u"a+b*2", u"_I2C_WRITE_VALUE(a+b*2, sizeof(a+b*2));"},
      {u"-1.5", u"_I2C_WRITE_VALUE(-1.5, 1);"},
      {u"2x", u"~~Incorrect Arg"},
      {u"%x", u"_I2C_WRITE_VALUE(x, sizeof(x));"},
      {u"? speed", u"_I2C_WRITE_VALUE('s', 1);_I2C_WRITE_VALUE('p', 1);_I2C_WRITE_VALUE('e', 1);_I2C_WRITE_VALUE('e', 1);"
                   u"_I2C_WRITE_VALUE('d', 1);_I2C_WRITE_VALUE('=', 1);_I2C_READ_VALUE(&speed, sizeof(speed));"},
      // Formatter items are checked and add nothing.
      {u"DEC4 x, y", u"_I2C_WRITE_VALUE(y, sizeof(y));"},
      {u"REPEAT x", u"~~Incorrect Formatter"},
      {u"REP x", u"~~Incorrect REP Arg"},
      {u"REP x\\0", u"~~ICCOF"},
      {u"REP x\\3, y", u"_I2C_WRITE_VALUE(y, sizeof(y));"},
      {u"DEC0 x", u"~~ICCOF"},
      {u"HEX x\\?", u"~~Incorrect Arg"},
      // A literal stays a literal with a space in it, and its characters stay valid C.
      {u"\"a b\"", u"_I2C_WRITE_VALUE('a', 1);_I2C_WRITE_VALUE(' ', 1);_I2C_WRITE_VALUE('b', 1);"},
      {u"\"'\"", u"_I2C_WRITE_VALUE('\\'', 1);"},
      // The compiler's C text of a literal escapes its backslashes and quotes.
      {u"\"c\\\\\"", u"_I2C_WRITE_VALUE('c', 1);_I2C_WRITE_VALUE('\\\\', 1);"},
      {u"\"C:\\\\t\\\"\"", u"_I2C_WRITE_VALUE('C', 1);_I2C_WRITE_VALUE(':', 1);_I2C_WRITE_VALUE('\\\\', 1);"
                             u"_I2C_WRITE_VALUE('t', 1);_I2C_WRITE_VALUE('\"', 1);"},
      // A name display without a name, or an empty item, would give no valid C.
      {u"?x", u"~~Incorrect Arg"},
      {u",x", u"~~Incorrect Arg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Expand(u"EEWRITE", c.list), c.expected) << std::string(c.list.begin(), c.list.end());
}

TEST(OptionFormatterList, InputFunctionReadsIntoVariables) {
  const struct {
    std::u16string_view list, expected;
  } cases[] = {
      {u"a,b", u"_I2C_READ_VALUE(&a, sizeof(a));_I2C_SEND_ACK();_I2C_READ_VALUE(&b, sizeof(b));_I2C_SEND_NO_ACK();"},
      {u"v", u"_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_NO_ACK();"},
      {u"x, 5, \"ab\"", u"~~Constant value not except"},  // refused before any item is written
      {u"\"ab\"", u"~~Constant value not except"},
      {u"12", u"~~Constant value not except"},
      {u"1a", u"~~Incorrect Arg"},
      {u"%a?", u"~~Incorrect Arg"},
      {u"%a+b", u"~~Cannot convert constant to variable"},
      {u"%\"ab\"", u"_I2C_SKIP(1);_I2C_SEND_ACK();_I2C_SKIP(1);_I2C_SEND_NO_ACK();"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Expand(u"EEREAD", c.list), c.expected) << std::string(c.list.begin(), c.list.end());
}

// The position counts within the called function's own records; the list
// stands in its brackets or without them.
TEST(OptionFormatterList, PositionMustHoldAChoiceRecordOfTheFunction) {
  const OptionSystem m;
  const auto params = m.Params();  // EEWRITE: INT, choice; EEREAD: INT, choice; DELAY: INT
  const std::vector<std::u16string> args = {u"x", u"[ y ]", u"z"};
  EXPECT_EQ(ExpandOptionFormatters(0, args, m, u"EEWRITE", params), u"");  // not a choice item
  EXPECT_EQ(ExpandOptionFormatters(1, args, m, u"EEWRITE", params), u"_I2C_WRITE_VALUE(y, sizeof(y));");
  EXPECT_EQ(ExpandOptionFormatters(1, args, m, u"EEREAD", params), u"_I2C_READ_VALUE(&y, sizeof(y));_I2C_SEND_NO_ACK();");
  EXPECT_EQ(ExpandOptionFormatters(0, args, m, u"DELAY", params), u"");
  EXPECT_EQ(ExpandOptionFormatters(2, args, m, u"EEWRITE", params), u"~~Incorrect DEF");  // no record there
  EXPECT_EQ(ExpandOptionFormatters(1, {u"x"}, m, u"EEWRITE", params), u"~~Incorrect Arg");  // no argument there
  const struct {
    std::u16string_view function, argument, expected;
  } bare[] = {
      {u"EEWRITE", u"y", u"_I2C_WRITE_VALUE(y, sizeof(y));"},
      {u"EEWRITE", u" y\\w ", u"_I2C_WRITE_VALUE(y, 2);"},
      {u"EEWRITE", u"5", u"_I2C_WRITE_VALUE(5, 1);"},
      {u"EEREAD", u"y", u"_I2C_READ_VALUE(&y, sizeof(y));_I2C_SEND_NO_ACK();"},
  };
  for (const auto& b : bare)
    EXPECT_EQ(ExpandOptionFormatters(1, {u"x", std::u16string(b.argument)}, m, b.function, params), b.expected)
        << std::string(b.argument.begin(), b.argument.end());
  for (std::u16string_view malformed : {u"[y", u"y]", u"[]", u"[y,]", u""})
    EXPECT_EQ(ExpandOptionFormatters(1, {u"x", std::u16string(malformed)}, m, u"EEWRITE", params), u"~~Incorrect Arg")
        << std::string(malformed.begin(), malformed.end());
}

}  // namespace
