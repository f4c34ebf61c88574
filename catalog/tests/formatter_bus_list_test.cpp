/*
 * Checks how the bracketed item list of a serial or I2C bus statement expands into C calls.
 * BusSystem gives each statement an argument grammar and, for each item kind, a call template. In
 * a template, %DATA1% takes the item and %FLAG% (or %FLAG1% to %FLAG3%) the counts written after
 * backslashes. Expand puts the item types into a 15-entry table and hands the list to
 * ExpandI2CFormatters or ExpandSerialFormatters according to the statement's name. Each case
 * compares the whole output, and errors come back as texts starting with "~~".
 */
#include "catalog/formatter_bus_list.h"

#include <gtest/gtest.h>

#include "system_module.h"

using namespace catalog;
using catalog_test::SystemModule;

namespace {

// Kinds of the compiler's list for bus statements: 0 to 5 integers, 6 string, 10 array.
constexpr std::int32_t kInt = 3, kStr = 6, kArr = 10, kBit = 8, kNone = 255;

struct BusSystem : SystemModule {
  BusSystem() {
    // Inside the brackets, '#' separates the item kinds a slot accepts and {\\LEN} marks the
    // counts an item may carry; I2CIN's STRING takes up to three.
    ArgDefine("SEROUT", "PIN,BAUD,[INT # STRING {\\LEN} # ARRAY {\\LEN} # %REP INT]")
        .ArgDefine("SERIN", "PIN,BAUD,[INT # STRING {\\LEN} # %SKIP INT]")
        .ArgDefine("I2CIN", "PIN,ADDR,[INT # STRING {\\LEN\\START\\STEP} # %SKIP INT]")
        .ArgDefine("I2COUT", "PIN,ADDR,[INT {\\N} # STRING]");
    // Each row pairs a module, an item kind and its C text; the %REP and %SKIP rows serve items
    // that begin with those words, in any letter case.
    serOutFunctions = {{"System", "INT", "_SO_B(%DATA1%,%FLAG%);"},
                       {"System", "STRING", "_SO_S(%DATA1%,%FLAG%);"},
                       {"System", "ARRAY", "_SO_A(%DATA1%,%FLAG%);"},
                       {"System", "%REP", "_SO_R(%DATA1%,%FLAG%);"}};
    serInFunctions = {{"System", "INT", "_SI_B(&%DATA1%,%FLAG%);"},
                      {"System", "STRING", "_SI_S(%DATA1%,%FLAG%);"},
                      {"System", "%SKIP", "_SI_K(%DATA1%);"}};
    i2cInFunctions = {{"System", "INT", "_II_B(&%DATA1%);"},
                      {"System", "STRING", "_II_S(%DATA1%,%FLAG1%,%FLAG2%,%FLAG3%);"},
                      {"System", "%SKIP", "_II_K(%DATA1%);"}};
    i2cOutFunctions = {{"System", "INT", "_IO_B(%DATA1%,%FLAG%);"}, {"System", "STRING", "_IO_S(%DATA1%);"}};
  }
};

struct Case {
  const char* what;
  std::u16string_view statement;
  std::u16string_view list;
  std::vector<std::int32_t> types;  // from the list's first item
  std::u16string_view expected;
};

std::u16string Expand(const SystemModule& m, const Case& c) {
  // The list stands at argument 3: its types follow two others.
  std::int32_t types[15];
  // Unused entries read as kNone, so an item past the given types has no type.
  std::fill(std::begin(types), std::end(types), kNone);
  for (std::size_t i = 0; i < c.types.size(); ++i) types[i + 2] = c.types[i];
  // Statements starting with I2C use the I2C definitions; all others, including SERVO, which no
  // grammar names, go to the serial expander.
  const bool i2c = c.statement.starts_with(u"I2C");
  return i2c ? ExpandI2CFormatters(m.BusDefs(BusFamily::kI2C), m, 2, c.statement, c.list, types)
             : ExpandSerialFormatters(m.BusDefs(BusFamily::kSerial), m, 2, c.statement, c.list, types);
}

TEST(BusFormatterList, ItemsPickTheirFunctions) {
  const BusSystem m;
  // Read together: a count on an item whose slot declares none is dropped (x\\4 gives _SO_B(x,0)),
  // and a missing count writes 0. A string literal becomes one INT call per character; SEROUT
  // keeps a space in it, I2COUT drops spaces. I2CIN fills its three flags as 5,0,0 for one count,
  // 5,2,1 for two and 5,2,7 for three.
  const Case cases[] = {
      {"an integer item", u"SEROUT", u"[x]", {kInt}, u"_SO_B(x,0);"},
      {"a count on a type without one", u"SEROUT", u"[x\\4]", {kInt}, u"_SO_B(x,0);"},
      {"a string with its count", u"SEROUT", u"[ s\\4 ]", {kStr}, u"_SO_S(s,4);"},
      {"an array", u"SEROUT", u"[a\\3]", {kArr}, u"_SO_A(a,3);"},
      {"each item appends its own text", u"SEROUT", u"[x, s]", {kInt, kStr}, u"_SO_B(x,0);_SO_S(s,0);"},
      {"a literal goes out by character", u"SEROUT", u"[\"ab\"]", {kStr}, u"_SO_B('a',0);_SO_B('b',0);"},
      {"a quote in a literal is escaped",
       u"SEROUT",
       u"[\"it's\"]",
       {kStr},
       u"_SO_B('i',0);_SO_B('t',0);_SO_B('\\'',0);_SO_B('s',0);"},
      {"a literal holding a space", u"SEROUT", u"[\"a b\"]", {kStr}, u"_SO_B('a',0);_SO_B(' ',0);_SO_B('b',0);"},
      // The compiler writes a literal's backslash as "\\" and its quote as "\"" in C.
      {"a backslash in a literal is a character", u"SEROUT", u"[\"C:\\\\tmp\"]", {kStr},
       u"_SO_B('C',0);_SO_B(':',0);_SO_B('\\\\',0);_SO_B('t',0);_SO_B('m',0);_SO_B('p',0);"},
      {"a literal ending in a backslash", u"I2COUT", u"[\"x\\\\\"]", {kStr}, u"_IO_B('x',0);_IO_B('\\\\',0);"},
      {"a count after a literal holding a backslash", u"SEROUT", u"[\"a\\\\b\"\\2]", {kStr},
       u"_SO_B('a',0);_SO_B('\\\\',0);_SO_B('b',0);"},
      {"a quote in a literal", u"SEROUT", u"[\"a\\\"b\"]", {kStr}, u"_SO_B('a',0);_SO_B('\"',0);_SO_B('b',0);"},
      // A comma splits items only outside literals and brackets.
      {"a comma inside a literal is a character", u"SEROUT", u"[\"a,b\", x]", {kStr, kInt},
       u"_SO_B('a',0);_SO_B(',',0);_SO_B('b',0);_SO_B(x,0);"},
      {"brackets inside a literal are characters", u"SEROUT", u"[\"]\", x, \"[\"]", {kStr, kInt, kStr},
       u"_SO_B(']',0);_SO_B(x,0);_SO_B('[',0);"},
      {"a bar inside a literal is a character", u"SEROUT", u"[\"a|b\"]", {kStr},
       u"_SO_B('a',0);_SO_B('|',0);_SO_B('b',0);"},
      {"a backslash character constant", u"SEROUT", u"['\\\\', x]", {kInt, kInt}, u"_SO_B('\\\\',0);_SO_B(x,0);"},
      {"a quote character constant", u"SEROUT", u"['\\'', x]", {kInt, kInt}, u"_SO_B('\\'',0);_SO_B(x,0);"},
      {"a count after a backslash character constant", u"SEROUT", u"[a\\2, '\\\\']", {kArr, kInt},
       u"_SO_A(a,2);_SO_B('\\\\',0);"},
      {"a call with two arguments", u"SEROUT", u"[_PEEK(3,1), x]", {kInt, kInt}, u"_SO_B(_PEEK(3,1),0);_SO_B(x,0);"},
      {"an element of a call's result", u"I2COUT", u"[x, t[f(1,2)]]", {kInt, kInt}, u"_IO_B(x,0);_IO_B(t[f(1,2)],0);"},
      {"a character constant comma", u"SEROUT", u"[',', x]", {kInt, kInt}, u"_SO_B(',',0);_SO_B(x,0);"},
      {"a repeat item", u"SEROUT", u"[%REP c\\5]", {kInt}, u"_SO_R(c,5);"},
      {"a repeat item without count", u"SEROUT", u"[%rep c]", {kInt}, u"_SO_R(c,0);"},
      {"a repeat item without operand", u"SEROUT", u"[%REP]", {kInt}, u"~~Incorrect REP Arg"},
      {"a literal cannot be read into", u"SERIN", u"[\"ab\"]", {kStr}, u"~~Incorrect Arg"},
      {"a skip item", u"SERIN", u"[%SKIP 3]", {kInt}, u"_SI_K(3);"},
      {"a skip item without operand", u"SERIN", u"[%SKIP]", {kInt}, u"~~Incorrect SKIP Arg"},
      {"an input string with its count", u"SERIN", u"[s\\8]", {kStr}, u"_SI_S(s,8);"},
      {"an input string without count", u"SERIN", u"[s]", {kStr}, u"_SI_S(s,0);"},
      {"I2CIN one count", u"I2CIN", u"[buf\\5]", {kStr}, u"_II_S(buf,5,0,0);"},
      {"I2CIN two counts", u"I2CIN", u"[buf\\5\\2]", {kStr}, u"_II_S(buf,5,2,1);"},
      {"I2CIN three counts", u"I2CIN", u"[buf\\5\\2\\7]", {kStr}, u"_II_S(buf,5,2,7);"},
      {"I2CIN no count", u"I2CIN", u"[buf]", {kStr}, u"_II_S(buf,0,0,0);"},
      {"I2CIN skip", u"I2CIN", u"[b, %SKIP 2]", {kInt, kInt}, u"_II_B(&b);_II_K(2);"},
      {"I2COUT count on a slot that takes one", u"I2COUT", u"[x\\2]", {kInt}, u"_IO_B(x,2);"},
      {"I2COUT literal loses quotes and spaces", u"I2COUT", u"[\" ab \"]", {kStr}, u"_IO_B('a',0);_IO_B('b',0);"},
      {"no closing bracket", u"SEROUT", u"[x", {kInt}, u"~~Incorrect Arg"},
      {"a statement no definition names", u"SERVO", u"[x]", {kInt}, u""},
      // An item no slot or function takes is refused rather than dropped.
      {"an item of a type no slot takes", u"SEROUT", u"[x, f]", {kInt, kBit}, u"~~Incorrect Arg"},
      {"an item without a type", u"SEROUT", u"[x]", {kNone}, u"~~Incorrect Arg"},
      {"an array where no slot takes one", u"I2COUT", u"[a]", {kArr}, u"~~Incorrect Arg"},
  };
  // The what text names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(Expand(m, c), c.expected) << c.what;
}

}  // namespace
