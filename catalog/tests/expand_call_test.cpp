/*
 * Tests the call_driver helper ExpandCall against a System archive built from kSystem. Bus
 * statements (I2C and serial) expand their bracketed lists through the "[... Function]"
 * formatters, while other System functions fill %ARGn% placeholders and "?ARGn" conditionals. Each
 * Case gives the call, the argument type ids, the expected result code and the output, and Check
 * compares both. The last test reaches the same expansions through TranslateMethodCallEx2 and
 * TranslateMethodCallEx.
 */
#include <gtest/gtest.h>

#include <optional>

#include "call_driver.h"
#include "catalog/expand_call.h"
#include "catalog/method_call.h"
#include "def_folder.h"

using namespace catalog;
using catalog_test::DefFolder;
using catalog_test::ExpandCall;

namespace {

// ORPHAN has an argument definition but no method, and the EEREAD option output seen below
// ("_I2C_READ_VALUE...") appears nowhere in this text.
constexpr const char* kSystem =
    "[Return Type]\n"
    "ABS=integer\n"
    "[Method]\n"
    "I2COUT=_S(%ARG1%);_A(%ARG2%,%FLAG%);?MARG3 %ARG3%;_E(%ARG1%);\n"
    "I2CIN=_S(%ARG1%);?MARG3 %ARG3%;_I2C_INTERN_SEND_NO_ACK();_E(%ARG1%);\n"
    "I2CCOND=_S(%ARG1%);?ARG2 _T(%ARG2%);?ARG4 _V(%ARG4%);?ARG6 _U(%ARG6%);\n"
    "I2CNAK=_X();_I2C_INTERN_SEND_NO_ACK();\n"
    "SEROUT=_B(%ARG1%,%ARG2%);?MARG3 %ARG3%;_E(%ARG1%);\n"
    "SERIN=_B(%ARG1%,%ARG2%);?ARG3 _T(%ARG3%,%FLAG%);?MARG4 %ARG4%;?ARG5 _X(%ARG5%);_E(%ARG1%);\n"
    "SERACK=_K(%ARG1%);_I2C_INTERN_SEND_ACK();_I2C_INTERN_SEND_NO_ACK();\n"
    "PAUSE=_PAUSE(%ARG1%);\n"
    "ABS=%FUNC%=_ABS(%ARG1%);\n"
    "BEEP=_BEEP(%ARG1%);?ARG2 _T(%ARG2%):_T(100);\n"
    "NOW=_NOW();\n"
    "WAIT=_W(%ARG1%);_NOW();\n"
    "EEREAD=_ST(%ARG1%);?ARG2 OPTION;_SP(%ARG1%);\n"
    "ADC=_ADC(%ARG1%,%ARG2%);\n"
    "[Arg Define]\n"
    "EEREAD=INT,[BYTES]\n"
    "PAUSE=INT\n"
    "ABS=INT\n"
    "BEEP=INT,INT\n"
    "WAIT=INT\n"
    "ORPHAN=INT\n"
    "I2COUT=PIN,{ADDR{FLAG}},[INT # STRING]\n"
    "I2CIN=PIN,ADDR,[INT # STRING {\\LEN}]\n"
    "I2CCOND=PIN,[INT]\n"
    "SEROUT=PIN,BAUD,[INT]\n"
    "SERIN=PIN,BAUD,{TIMEOUT{LABEL}},[INT]\n"
    "ADC=INT,[AN0|AN1]\n"
    "[EEREAD Function]\n"
    "End Function=1\n"
    "[I2COUT Function]\n"
    "INT=_IW(%DATA1%);\n"
    "STRING=_IWS(%DATA1%);\n"
    "[I2CIN Function]\n"
    "INT=_IR(&%DATA1%);_I2C_INTERN_SEND_ACK();\n"
    "STRING=_IRS(%DATA1%,%FLAG1%,%FLAG2%,%FLAG3%);_I2C_INTERN_SEND_ACK();\n"
    "[SEROUT Function]\n"
    "INT=_SW(%DATA1%);\n"
    "[SERIN Function]\n"
    "INT=_SR(&%DATA1%);\n";

struct Case {
  const char* what;
  std::u16string_view call;
  std::vector<std::int32_t> types;
  std::int32_t result;
  std::optional<std::u16string_view> out;  // none: left unchanged
};

// When either side has no output, only its presence is compared.
void Check(const Case& c) {
  const CallText r = ExpandCall(c.call, c.types);
  EXPECT_EQ(r.result, c.result) << c.what;
  EXPECT_EQ(r.out.has_value(), c.out.has_value()) << c.what;
  if (r.out && c.out) {
    EXPECT_EQ(*r.out, *c.out) << c.what;
  }
}

TEST(BusCall, I2CStatements) {
  DefFolder def;
  def.AddModule("System", kSystem);
  // Type ids follow argument positions, and list items continue from the list's own position: in
  // the first case x takes 3 and "hi" takes 6. "hi" expands to one _IW per character. In I2CIN, an
  // _I2C_INTERN_SEND_ACK() directly followed by _I2C_INTERN_SEND_NO_ACK() collapses into the no
  // acknowledge, and s\4 fills %FLAG1% with 4 and the other flags with 0.
  const Case cases[] = {
      {"an output list", u"I2COUT(1, 0xA0\\1, [x, \"hi\"])", {0, 2, 3, 6}, 1,
       u"_S(1);_A(0xA0,1);_IW(x);_IW('h');_IW('i');_E(1);"},
      {"the last acknowledge becomes a no acknowledge", u"I2CIN(1, 2, [b, s\\4])", {0, 0, 3, 6}, 1,
       u"_S(1);_IR(&b);_I2C_INTERN_SEND_ACK();_IRS(s,4,0,0);_I2C_INTERN_SEND_NO_ACK();_E(1);"},
      {"a no acknowledge after other text is appended", u"I2CNAK(1)", {}, 1, u"_X();_I2C_INTERN_SEND_NO_ACK();"},
      {"a conditional beyond the arguments adds nothing", u"I2COUT(1, 2)", {0, 0}, 1, u"_S(1);_A(2,0);_E(1);"},
      {"conditionals read their arguments", u"I2CCOND(1, b, c, d, e, f)", {}, 1, u"_S(1); _T(b); _V(d); _U(f);"},
      {"after a bracketed argument they read that one, argument 6 the fifth", u"I2CCOND(1, [a], c, d, e)", {}, 1,
       u"_S(1); _U(e);"},
      {"a formatter list argument that is no list", u"I2COUT(1, 2, x)", {0, 0, 3}, 2021, std::nullopt},
      {"an item that no formatter takes", u"I2COUT(1, 2, [x])", {0, 0, 8}, 2021, std::nullopt},
      {"an address flag left empty", u"I2COUT(1, 2\\, [x])", {0, 0, 3}, 2028, std::nullopt},
      {"a statement System does not define", u"I2CFOO(1)", {}, 2023, u""},
  };
  // In I2CCOND each "?ARGn" keeps its text, including the leading space, only when argument n is
  // present: b, d and f fill _T, _V and _U.
  for (const auto& c : cases) Check(c);
}

TEST(BusCall, SerialStatements) {
  DefFolder def;
  def.AddModule("System", kSystem);
  // Argument text keeps its blanks (" 2" gives "_B(1, 2)"). With a timeout, "?ARG3" emits "
  // _T(100,lbl);" and the list moves to position 4 (?MARG4). "SERIN Function" has only an INT
  // entry, so a string item gives 2021.
  const Case cases[] = {
      {"SERIN without timeout", u"SERIN(1, 2, [v])", {0, 2, 3}, 1, u"_B(1, 2);_SR(&v);_E(1);"},
      {"SERIN with a timeout shifts the list", u"SERIN(1, 2, 100\\lbl, [v])", {0, 2, 2, 3}, 1,
       u"_B(1, 2); _T(100,lbl);_SR(&v);_E(1);"},
      {"a fifth argument without timeout", u"SERIN(1, 2, [v], 9, 10)", {0, 2, 3, 0, 0}, 2007, std::nullopt},
      {"one argument after the list with a timeout is passed over", u"SERIN(1, 2, 100\\l, [v], 7)",
       {0, 2, 2, 3, 0}, 1, u"_B(1, 2); _T(100,l);_SR(&v);_E(1);"},
      {"the acknowledge rule holds in serial calls", u"SERACK(1)", {}, 1, u"_K(1);_I2C_INTERN_SEND_NO_ACK();"},
      {"a string item where SERIN takes none", u"SERIN(1, 2, [\"ab\"])", {0, 2, 6}, 2021, std::nullopt},
  };
  for (const auto& c : cases) Check(c);
}

TEST(SystemCall, FunctionsAndConditionals) {
  DefFolder def;
  def.AddModule("System", kSystem);
  // Without a target, "%FUNC%=" is removed. In BEEP a given argument takes the text before the
  // colon (no semicolon follows), an empty argument takes "_T(100);", and a missing one drops the
  // conditional. A placeholder-free statement called with arguments gives 2021. An unknown
  // function gives 2023 with an empty output.
  const Case cases[] = {
      {"parenthesised", u"PAUSE(100)", {}, 1, u"_PAUSE(100);"},
      {"arguments after a space", u"PAUSE 100", {}, 1, u"_PAUSE(100);"},
      {"a space before the parenthesis", u"PAUSE (100)", {}, 1, u"_PAUSE(100);"},
      {"without a target the assignment goes", u"ABS(x)", {}, 1, u"_ABS(x);"},
      {"a given argument takes the text before the colon", u"BEEP(1000, 50)", {}, 1, u"_BEEP(1000);_T(50)"},
      {"an empty argument the text after it", u"BEEP(1000,)", {}, 1, u"_BEEP(1000);_T(100);"},
      {"a missing argument drops the statement", u"BEEP(1000)", {}, 1, u"_BEEP(1000);"},
      {"a statement without placeholders, no arguments", u"NOW", {}, 1, u"_NOW();"},
      {"the same with empty parentheses", u"NOW()", {}, 1, u"_NOW();"},
      {"a statement without placeholders, with arguments", u"NOW(1)", {}, 2021, std::nullopt},
      {"the same beside a filled statement", u"WAIT(5)", {}, 2021, std::nullopt},
      {"an argument definition without a method", u"ORPHAN(1)", {}, 2023, u""},
      {"an option list", u"EEREAD(0xA0, [v])", {}, 1,
       u"_ST(0xA0);_I2C_READ_VALUE(&v, sizeof(v));_I2C_SEND_NO_ACK();_SP(0xA0);"},
      {"an option list with a constant", u"EEREAD(0xA0, [5])", {}, 2032, std::nullopt},
      {"a choice word as the compiler passes it", u"ADC(1, an1)", {}, 1, u"_ADC(1,an1);"},
  };
  for (const auto& c : cases) Check(c);

  // With target "y", %FUNC% becomes "y", and the return type pointer receives 5 from
  // "ABS=integer".
  std::int32_t returnType = 99;
  const CallText r = ExpandCall(u"ABS(x)", {}, u"y", &returnType);
  EXPECT_EQ(r.out, u"y=_ABS(x);");
  EXPECT_EQ(returnType, 5);
}

TEST(SystemCall, MissingSystemAndBrokenDefinitions) {
  DefFolder def;
  // Without a System archive every kind of call gives 2000 and an empty output.
  for (const auto* call : {u"PAUSE(1)", u"I2COUT(1, 2, [x])", u"SEROUT(1, 2, [x])"}) {
    const CallText r = ExpandCall(call, {});
    EXPECT_EQ(r.result, 2000);
    EXPECT_EQ(r.out, u"");
  }
  // Every entry is read on every call: one two-word choice breaks every System function.
  def.AddModule("System", "[Method]\nPAUSE=_PAUSE(%ARG1%);\n[Arg Define]\nPAUSE=INT\nMODE=[FAST|VERY SLOW]\n");
  EXPECT_EQ(ExpandCall(u"PAUSE(1)", {}).result, 2027);
  // A bus definition with more parameters than a record holds is refused.
  def.AddModule("System", "[Method]\nSEROUT=_B(%ARG1%);\n[Arg Define]\nSEROUT=A,B,C,D,E,F,G,H,I,J,K\n");
  EXPECT_EQ(ExpandCall(u"SEROUT(1)", {}).result, 2014);
}

// fits is sized so that "_PAUSE(" + fits + ");" is exactly 4095 characters, which passes. One more
// character gives 2021 and an empty output, and a SEROUT carrying the same argument also gives
// 2021.
TEST(SystemCall, TextLongerThanTheBufferIsRefused) {
  DefFolder def;
  def.AddModule("System", kSystem);
  const std::u16string fits(4095 - std::u16string_view(u"_PAUSE();").size(), u'x');
  EXPECT_EQ(ExpandCall(u"PAUSE(" + fits + u")", {}).result, 1);
  const CallText r = ExpandCall(u"PAUSE(" + fits + u"x)", {});
  EXPECT_EQ(r.result, 2021);
  EXPECT_EQ(r.out, u"");
  EXPECT_EQ(ExpandCall(u"SEROUT(1, " + fits + u")", {0, 2}).result, 2021);
}

TEST(SystemCall, MethodCallsDispatchToTheExpansions) {
  DefFolder def;
  def.AddModule("System", kSystem);
  // Fifteen type slots, with 255 in every slot past the call's three arguments.
  const std::int32_t types[15] = {0, 0, 3, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  // The module name plays no part for bus statements, in any letter case.
  EXPECT_EQ(TranslateMethodCallEx2("Servo", u"i2cout(1, 2, [x])", u"", types, 1, nullptr).out,
            u"_S(1);_A(2,0);_IW(x);_E(1);");
  EXPECT_EQ(TranslateMethodCallEx2("Servo", u"SEROUT(1,2,[x])", u"", types, 1, nullptr).out, u"_B(1,2);_SW(x);_E(1);");
  EXPECT_EQ(TranslateMethodCallEx2("", u"ABS(n)", u"y", nullptr, -1, nullptr).out, u"y=_ABS(n);");
  EXPECT_EQ(TranslateMethodCallEx("", u"PAUSE(5)", u"", -1, nullptr).out, u"_PAUSE(5);");
}

}  // namespace
