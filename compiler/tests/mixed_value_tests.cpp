// A signed value beside a DWord (l + d, l - d, l * d) on the simulated chip:
// every operator and every consumer of a value either gives what the program
// says, alone and inside a longer expression, or refuses the line, saying to
// store the value first. And a value given to a parameter is computed in the
// parameter's width, as one stored in a variable of its type.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compiled_program.h"
#include "host_record.h"
#include "hostrun/case_name.h"

namespace brisbc_test {
namespace {

// The little-endian bytes of a Long, or of a Float, as debugout sends them.
std::vector<std::uint8_t> LongBytes(std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}
std::vector<std::uint8_t> FloatBytes(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return LongBytes(static_cast<std::int32_t>(u));
}

struct ValueCase {
  const char* what;
  const char* body;      // Main's statements after l = -10, d = 5, e = 3000000000, a = b = 200
  char shown;            // 'r' the Long r, 'f' the Float f
  double value;          // what it must hold at the end
  const char* refusal;   // not null: the line is refused, "cannot be <refusal> here"
  const char* tail = "";  // procedures after Main
};

const char* const kProcedures =
    "Sub KeepL(ByVal v As Long)\n    r = v\nEnd Sub\n"
    "Sub KeepF(ByVal v As Float)\n    f = v\nEnd Sub\n"
    "Sub Keep2(ByVal n As Integer, ByVal v As Long)\n    r = v\nEnd Sub\n"
    "Function Twice(ByVal v As Long) As Long\n    Return v * 2\nEnd Function\n";

// The program of a case: r and f start at 0, the shown one goes out last.
std::string ProgramOf(const ValueCase& k, const std::string& record) {
  return "' host: debug: 1 " + record + "\n" +
         "Dim l As Long, d As DWord, e As DWord, r As Long, f As Float, i As Integer\n"
         "Dim a As Byte, b As Byte, g As Boolean, w As Word\nDim t(9) As Long\nPeripheral lcd As Lcd @ 2\n"
         "Sub Main()\n    l = -10\n    d = 5\n    e = 3000000000\n    a = 200\n    b = 200\n" +
         k.body + "\n    debugout " + k.shown + "\nEnd Sub\n" + kProcedures + k.tail;
}

// A case gives what its program says, or its line is refused.
void Check(const ValueCase& k) {
  const std::string record =
      RecordBytes(k.shown == 'f' ? FloatBytes(static_cast<float>(k.value))
                                 : LongBytes(static_cast<std::int32_t>(static_cast<std::int64_t>(k.value))));
  const std::string source = ProgramOf(k, record);
  CompiledProgram p(source);
  if (k.refusal) {
    const std::string message = "cannot be " + std::string(k.refusal) + " here: give it to a Long";
    EXPECT_NE(p.c.run.err.find(message), std::string::npos) << k.what << "\n" << p.c.run.err;
    return;
  }
  ASSERT_EQ(p.c.run.err, p.Errors({})) << k.what;
  EXPECT_EQ(HostRecordDifferences(source, p.c.cText(), p.c.scratch.Dir()), "") << k.what << "\n" << p.c.cText();
}

// Each case is a test of its own: a host run is a build and a simulated run.
class MixedValues : public ::testing::TestWithParam<ValueCase> {};
TEST_P(MixedValues, Case) { Check(GetParam()); }
class WideParameters : public ::testing::TestWithParam<ValueCase> {};
TEST_P(WideParameters, Case) { Check(GetParam()); }

std::string NameOf(const ::testing::TestParamInfo<ValueCase>& info) { return hostrun::CaseName(info.param.what); }

// Compared by its whole value where the run-time's routines reach it; a
// comparison or truth that needs a whole value no routine gives is refused.
const ValueCase kComparisonsTakeTheWholeValue[] = {
      {"below zero", "    If l + d < 0 Then r = 1", 'r', 1, nullptr},
      {"equal, mirrored", "    If -5 = l + d Then r = 1", 'r', 1, nullptr},
      {"past 2147483647 against a DWord", "    l = -1\n    d = 3000000000\n    If l + d < e Then r = 1", 'r', 1,
       nullptr},
      {"a DWord past 2147483647 against it", "    l = 1\n    If e > l + d Then r = 1", 'r', 1, nullptr},
      {"inside a condition with And", "    If l + d < 0 And r = 0 Then r = 7", 'r', 7, nullptr},
      {"against a Float", "    f = 0.5\n    If l + d < f Then r = 1", 'r', 1, nullptr},
      {"a loop's condition", "    Do While l + d < r\n        r -= 1\n    Loop", 'r', -5, nullptr},
      {"a sum's comparison", "    If l + d + 1 < 0 Then r = 1", 'r', 0, "compared"},
      {"a product's comparison", "    If (l + d) * 2 < -9 Then r = 1", 'r', 0, "compared"},
      {"a loop's condition on a sum", "    Do While l + d + 1 < 0\n    Loop", 'r', 0, "compared"},
      {"two of them compared", "    If l + d < l + e Then r = 1", 'r', 0, "compared with another such value"},
      {"a truth value", "    If l + d Then r = 1", 'r', 0, "taken as a truth value"},
      {"a truth value with Not", "    If Not l + d Then r = 1", 'r', 0, "taken as a truth value"},
      {"a Boolean", "    g = l + d", 'r', 0, "taken as a truth value"},
      {"And of a Boolean", "    g = (l + d) And g", 'r', 0, "taken as a truth value"},
};
INSTANTIATE_TEST_SUITE_P(ComparisonsTakeTheWholeValue, MixedValues,
                         ::testing::ValuesIn(kComparisonsTakeTheWholeValue), NameOf);

// Operators whose result needs only the 32 bits a Long stores keep them;
// those that need the whole value (division, right shift) are refused.
const ValueCase kOperatorsKeepTheBitsALongStores[] = {
      {"stored", "    r = l + d", 'r', -5, nullptr},
      {"a sum", "    r = l + d + 1", 'r', -4, nullptr},
      {"a product", "    r = (l + d) * 2", 'r', -10, nullptr},
      {"negated", "    r = -(l + d)", 'r', 5, nullptr},
      {"shifted left", "    r = (l + d) << 1", 'r', -10, nullptr},
      {"And", "    r = (l + d) And 255", 'r', 251, nullptr},
      {"Or", "    r = (l + d) Or 1", 'r', -5, nullptr},
      {"added to", "    r = 7\n    r += l + d", 'r', 2, nullptr},
      {"multiplied by", "    r = 3\n    r *= l - d", 'r', -45, nullptr},
      {"shifted right", "    r = (l + d) >> 1", 'r', 0, "shifted right"},
      {"a shift count", "    r = 1 << (l + d)", 'r', 0, "a shift count"},
      {"divided", "    r = (l + d) \\ 2", 'r', 0, "divided"},
      {"Mod", "    r = (l + d) Mod 3", 'r', 0, "taken Mod"},
      {"divided by", "    r = 10\n    r \\= l + d", 'r', 0, "divided"},
};
INSTANTIATE_TEST_SUITE_P(OperatorsKeepTheBitsALongStores, MixedValues,
                         ::testing::ValuesIn(kOperatorsKeepTheBitsALongStores), NameOf);

// A Float, a parameter or a Function's value takes it by its own type: a
// whole-number one its 32 bits, a Float its whole value, a truth value none.
const ValueCase kFloatsParametersAndReturnsTakeItByTheirType[] = {
      {"a Float", "    f = l + d", 'f', -5, nullptr},
      {"a Float's sum", "    f = (l + d) + 0.5", 'f', -4.5, nullptr},
      {"added to a Float", "    f = 2\n    f += l + d", 'f', -3, nullptr},
      {"a Float past 2147483647", "    l = 2147483647\n    d = 2147483649\n    f = l + d", 'f', 4294967296.0, nullptr},
      {"a sum into a Float", "    f = l + d + 1", 'f', 0, "made a Float"},
      {"a Long argument", "    KeepL(l + d)", 'r', -5, nullptr},
      {"a Long argument's sum", "    KeepL(l + d + 1)", 'r', -4, nullptr},
      {"a Float argument", "    KeepF(l + d)", 'f', -5, nullptr},
      {"a Function's argument", "    r = Twice(l * d) + 1", 'r', -99, nullptr},
      {"a Float argument's sum", "    KeepF(l + d + 1)", 'f', 0, "made a Float"},
      {"a Float Function's value", "    f = Whole()", 'f', -5, nullptr,
       "Function Whole() As Float\n    Return l + d\nEnd Function\n"},
      {"a Long Function's value", "    r = Whole()", 'r', -4, nullptr,
       "Function Whole() As Long\n    Return l + d + 1\nEnd Function\n"},
      {"a Float Function's sum", "    f = Whole()", 'f', 0, "made a Float",
       "Function Whole() As Float\n    Return l + d + 1\nEnd Function\n"},
      {"a Boolean Function's value", "    g = Whole()", 'r', 0, "taken as a truth value",
       "Function Whole() As Boolean\n    Return l + d\nEnd Function\n"},
};
INSTANTIATE_TEST_SUITE_P(FloatsParametersAndReturnsTakeItByTheirType, MixedValues,
                         ::testing::ValuesIn(kFloatsParametersAndReturnsTakeItByTheirType), NameOf);

// A start value goes into its variable as an assignment's value does.
const ValueCase kStartValuesTakeItAsAssignmentsDo[] = {
      {"a Long's start value", "    r = Start()", 'r', -5, nullptr,
       "Function Start() As Long\n    Dim y As Long = l + d\n    Return y\nEnd Function\n"},
      {"a Long's start value of a DWord and an Integer", "    i = -10\n    r = Start()", 'r', -5, nullptr,
       "Function Start() As Long\n    Dim y As Long = d + i\n    Return y\nEnd Function\n"},
      {"a DWord's start value", "    r = Start()", 'r', -5, nullptr,
       "Function Start() As Long\n    Dim y As DWord = l + d\n    Return y\nEnd Function\n"},
      {"a Boolean's start value", "    g = Start()", 'r', 0, "taken as a truth value",
       "Function Start() As Boolean\n    Dim y As Boolean = l + d\n    Return y\nEnd Function\n"},
};
INSTANTIATE_TEST_SUITE_P(StartValuesTakeItAsAssignmentsDo, MixedValues,
                         ::testing::ValuesIn(kStartValuesTakeItAsAssignmentsDo), NameOf);

// A For counter is compared with a bound's whole value; a step, or a bound
// beside a step, whose last round is found from 32 bits, is refused.
const ValueCase kForBoundsAreComparedWhole[] = {
      {"a For end", "    For i = -7 To l + d\n        r += 1\n    Next", 'r', 3, nullptr},
      {"a For start", "    For i = l + d To -3\n        r += 1\n    Next", 'r', 3, nullptr},
      {"a For end past the counter", "    l = -1\n    d = 3000000000\n    For i = 1 To l - d\n        r += 1\n    Next",
       'r', 0, nullptr},
      {"a For start of a sum", "    For i = l + d + 1 To -1\n        r += 1\n    Next", 'r', 0, "compared"},
      {"a For step", "    For i = 20 To 0 Step l + d\n        r += 1\n    Next", 'r', 0, "the step of a For loop"},
      {"a For bound with a Step", "    For i = l + d To 5 Step 2\n        r += 1\n    Next", 'r', 0,
       "a bound of a loop with a Step"},
};
INSTANTIATE_TEST_SUITE_P(ForBoundsAreComparedWhole, MixedValues,
                         ::testing::ValuesIn(kForBoundsAreComparedWhole), NameOf);

// What shows, sends, selects or indexes a value would take its 32 bits for
// the whole value: refused, also inside a longer expression.
const ValueCase kShownSentSelectedOrIndexedIsRefused[] = {
      {"debugout", "    debugout l + d", 'r', 0, "shown"},
      {"debugout of a sum", "    debugout l + d + 1", 'r', 0, "shown"},
      {"debugout of a group", "    debugout %dec (l + d)", 'r', 0, "shown"},
      {"a display word's argument", "    debugout csrxy(l + d, 1)", 'r', 0, "shown"},
      {"a display", "    lcd.display(l + d)", 'r', 0, "passed"},
      {"displayright", "    lcd.displayright(l + d, 8)", 'r', 0, "passed"},
      {"a number printed", "    lcd.PrintNum(l + d + 1)", 'r', 0, "passed"},
      {"a float printed", "    lcd.PrintFloat(l + d)", 'r', 0, "passed"},
      {"ABS", "    r = ABS(l + d)", 'r', 0, "passed"},
      {"a bus item", "    SEROUT 0, BAUD9600, [l + d]", 'r', 0, "passed"},
      {"a bus item's sum", "    EEWRITE 160, [l + d + 1]", 'r', 0, "passed"},
      {"Select Case", "    Select Case l + d + 1\n    Case -4\n        r = 1\n    End Select", 'r', 0, "selected on"},
      {"an index", "    r = t(l + d)", 'r', 0, "used as an index"},
};
INSTANTIATE_TEST_SUITE_P(ShownSentSelectedOrIndexedIsRefused, MixedValues,
                         ::testing::ValuesIn(kShownSentSelectedOrIndexedIsRefused), NameOf);

// A value given to a parameter is read in the parameter's width, as one
// stored in a variable of its type: a product of Bytes into a Long or Float
// parameter keeps its 40000.
const ValueCase kTakeTheValueInTheParametersWidth[] = {
      {"a Long parameter", "    KeepL(a * b)", 'r', 40000, nullptr},
      {"a Float parameter", "    KeepF(a * b)", 'f', 40000, nullptr},
      {"a Long Function's parameter", "    r = Twice(a * b)", 'r', 80000, nullptr},
      {"a Long parameter, a sum", "    KeepL(a * b + a)", 'r', 40200, nullptr},
      {"a second Long parameter", "    Keep2(1, a * b)", 'r', 40000, nullptr},
};
INSTANTIATE_TEST_SUITE_P(TakeTheValueInTheParametersWidth, WideParameters,
                         ::testing::ValuesIn(kTakeTheValueInTheParametersWidth), NameOf);

// A Word's sum or product (16 unsigned bits in C) is taken whole where it
// goes into a Long, DWord or Float, a parameter or a Return of one, or a
// comparison; into a Word it keeps its 16 bits. Its difference wraps below 0
// wherever it goes, as the board's 16-bit arithmetic does.
const ValueCase kWordSumsTakeTheWholeValueWhereItFits[] = {
      {"a difference below 0", "    w = 5\n    r = w - 10", 'r', 65531, nullptr},
      {"a product", "    w = 300\n    r = w * w", 'r', 90000, nullptr},
      {"a sum", "    w = 40000\n    r = w + w", 'r', 80000, nullptr},
      {"a product with a constant", "    w = 300\n    r = w * 1000", 'r', 300000, nullptr},
      {"an element of a Long array", "    w = 300\n    t(2) = w * w\n    r = t(2)", 'r', 90000, nullptr},
      {"added to a Long", "    w = 300\n    r = 1\n    r += w * w", 'r', 90001, nullptr},
      {"a Float", "    w = 300\n    f = w * a", 'f', 60000, nullptr},
      {"a Long parameter", "    w = 300\n    KeepL(w * w)", 'r', 90000, nullptr},
      {"a Float parameter", "    w = 300\n    KeepF(w * w)", 'f', 90000, nullptr},
      {"a Long Function's value", "    w = 300\n    r = SqW(w)", 'r', 90000, nullptr,
       "Function SqW(ByVal v As Word) As Long\n    Return v * v\nEnd Function\n"},
      {"a product compared", "    w = 300\n    If w * w > 60000 Then r = 1", 'r', 1, nullptr},
      {"a difference compared", "    w = 5\n    If w - 10 < 0 Then r = 1", 'r', 0, nullptr},
      {"a sum compared", "    w = 40000\n    If w + w > 70000 Then r = 1", 'r', 1, nullptr},
      {"kept in a Word", "    w = 300\n    w = w * w\n    r = w", 'r', 24464, nullptr},
};
INSTANTIATE_TEST_SUITE_P(WordSumsTakeTheWholeValueWhereItFits, WideParameters,
                         ::testing::ValuesIn(kWordSumsTakeTheWholeValueWhereItFits), NameOf);

}  // namespace
}  // namespace brisbc_test
