// Every integer operator on operands of every integer type, into every
// consumer of a value, on the simulated chip, against a reference evaluator
// of the language's rule written here from the rule itself:
// - a Word or TIMER beside a value that may be negative: the whole value;
// - values of 0 to 65535 with a Word among them: a difference wraps as the
//   board's 16 unsigned bits do, wherever it goes; a sum or product keeps its
//   carry where it goes into a wide place (a Long, DWord or Float, a
//   comparison wherever it stands, a Select, a For of a Long counter, a
//   run-time routine, a display or debugout), else its low 16 bits;
// - two values C takes as int (Bytes, Shorts, Integers, constants of an
//   Integer's range): a sum or product into a wide place whole, else the 16
//   bits of an Integer;
// - anything with a Long or a DWord: C's 32-bit arithmetic; a sum or product
//   of values that cannot be negative that may pass a Long's top: a DWord's;
// - a left shift is the product by its power of 2, a count past the
//   operand's width leaves no bit (a right shift of a negative value: -1);
// - a value taken whole has the C type that holds every value its operands
//   may give (what debugout sends).
// A signed value that may be negative beside a DWord is the mixed family,
// which mixed_value_tests.cpp covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "compiled_program.h"
#include "host_record.h"
#include "hostrun/case_name.h"
#include "hostrun/host_run.h"
#include "hostrun/scenario.h"

namespace brisbc_test {
namespace {

// b Byte, s Short, i Integer, w Word, t TIMER, l Long, d DWord, c a constant.
struct Term {
  const char* text;
  char kind;
  std::int64_t value;
};

const Term kTerms[] = {
    {"b1", 'b', 200},         {"s1", 's', -100},       {"i1", 'i', -300},         {"i2", 'i', 30000},
    {"w1", 'w', 100},         {"w2", 'w', 50000},      {"TIMER", 't', 65000},     {"l1", 'l', -100000},
    {"l2", 'l', 2000000000},  {"d1", 'd', 3000000000}, {"0", 'c', 0},             {"1", 'c', 1},
    {"255", 'c', 255},        {"-128", 'c', -128},     {"127", 'c', 127},         {"32767", 'c', 32767},
    {"-32767", 'c', -32767},  {"-32768", 'c', -32768},
    {"65535", 'c', 65535},    {"40000", 'c', 40000},   {"65536", 'c', 65536},     {"2147483647", 'c', 2147483647},
    {"-2147483647", 'c', -2147483647},
};
const char* const kDeclarations =
    "Dim b1 As Byte, s1 As Short, i1 As Integer, i2 As Integer, w1 As Word, w2 As Word\n"
    "Dim l1 As Long, l2 As Long, d1 As DWord, n As Byte, n2 As Integer\n"
    "Dim rb As Byte, rs As Short, ri As Integer, rw As Word, rl As Long, rd As DWord, rf As Float\n"
    "Dim c As Long, cnt As Integer, rg As Boolean\n";
const char* const kStart =
    "    b1 = 200\n    s1 = -100\n    i1 = -300\n    i2 = 30000\n    w1 = 100\n    w2 = 50000\n"
    "    l1 = -100000\n    l2 = 2000000000\n    d1 = 3000000000\n    n = 3\n    n2 = 20\n";
// Counts of a variable: within a Word's bits and past them.
const Term kCounts[] = {{"n", 'b', 3}, {"n2", 'i', 20}};
const char* const kShiftCounts[] = {"0", "1", "8", "15", "16", "17", "31", "32"};

// The C type a value has: I int, W unsigned int, L long, D unsigned long.
enum Class { kI, kW, kL, kD };

Class ClassOf(const Term& t) {
  switch (t.kind) {
    case 'w': case 't': return kW;
    case 'l': return kL;
    case 'd': return kD;
    case 'c':
      if (t.value >= -32768 && t.value <= 32767) return kI;
      return t.value >= INT32_MIN && t.value <= INT32_MAX ? kL : kD;
    default: return kI;
  }
}
bool MayBeNegative(const Term& t) { return t.kind == 's' || t.kind == 'i' || t.kind == 'l' || t.value < 0; }

// The values a term may hold, and those of a sum or product of two.
struct Range {
  std::int64_t low, high;
};
Range RangeOf(const Term& t) {
  switch (t.kind) {
    case 'b': return {0, 255};
    case 's': return {-128, 127};
    case 'i': return {-32768, 32767};
    case 'w': case 't': return {0, 65535};
    case 'l': return {INT32_MIN, INT32_MAX};
    case 'd': return {0, UINT32_MAX};
    default: return {t.value, t.value};
  }
}
Range RangeOf(const Term& l, const std::string& op, const Term& r) {
  const Range a = RangeOf(l), b = RangeOf(r);
  if (op == "+") return {a.low + b.low, a.high + b.high};
  if (op == "-") return {a.low - b.high, a.high - b.low};
  const std::int64_t p[] = {a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high};
  return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}
bool IsWord(const Term& t) { return t.kind == 'w' || t.kind == 't'; }
bool Sixteen(const Term& t) { return t.kind == 'b' || IsWord(t) || (t.kind == 'c' && t.value >= 0 && t.value <= 65535); }

std::int64_t Wrap(std::int64_t v, int bits, bool isSigned) {
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  const std::uint64_t u = static_cast<std::uint64_t>(v) & mask;
  if (isSigned && (u >> (bits - 1))) return static_cast<std::int64_t>(u) - static_cast<std::int64_t>(mask) - 1;
  return static_cast<std::int64_t>(u);
}
std::int64_t WrapIn(std::int64_t v, Class c) {
  return Wrap(v, c == kI || c == kW ? 16 : 32, c == kI || c == kL);
}
bool Fits(std::int64_t v, Class c) { return WrapIn(v, c) == v; }
bool Fits(const Range& r, Class c) { return Fits(r.low, c) && Fits(r.high, c); }

struct Value {
  std::int64_t value = 0;
  Class type = kI;
  bool ok = true;  // false: no value the table checks (a division by 0, the mixed family)
};

// The plain arithmetic of two values.
bool Arithmetic(std::int64_t a, const std::string& op, std::int64_t b, std::int64_t& v) {
  if (op == "+") v = a + b;
  else if (op == "-") v = a - b;
  else if (op == "*") v = a * b;
  else if (op == "\\" || op == "Mod") {
    if (b == 0) return false;
    v = op == "\\" ? a / b : a % b;
  } else if (op == "And") v = a & b;
  else if (op == "Or") v = a | b;
  else v = a ^ b;
  return true;
}

bool IsSum(const std::string& op) { return op == "+" || op == "-" || op == "*"; }

Value Shift(const Term& left, const std::string& op, const Term& count, bool wide) {
  const Class c = ClassOf(left);
  const int width = c == kI || c == kW ? 16 : 32;
  const bool constant = count.kind == 'c';
  const int k = static_cast<int>(constant ? (count.value & 0xFF) : count.value);
  if (op == ">>") {
    if (k >= width) return {left.value < 0 ? -1 : 0, c};
    return {left.value >> k, c};
  }
  const std::int64_t product = k < 40 ? left.value * (std::int64_t{1} << k) : INT64_MAX;
  // Past 31 places no type holds it.
  const Range r = RangeOf(left);
  const Range shifted = k < 32 ? Range{r.low * (std::int64_t{1} << k), r.high * (std::int64_t{1} << k)}
                               : Range{INT64_MIN, INT64_MAX};
  if (k < width && Fits(shifted, c) && constant) return {product, c};
  // Into a wide place the product of a 16-bit value: its 32 bits.
  if (wide && width == 16 && k < 32) {
    const Class t = (constant && Fits(shifted, kL)) || MayBeNegative(left) ? kL : kD;
    return {WrapIn(product, t), t};
  }
  if (k >= width) return {0, c};
  return {WrapIn(product, c), c};
}

// The value of `left op right` by the rule, where the value goes (wide or not).
Value Reference(const Term& left, const std::string& op, const Term& right, bool wide) {
  if (op == "<<" || op == ">>") return Shift(left, op, right, wide);
  const Class a = ClassOf(left), b = ClassOf(right);
  if ((a == kD && b != kD && MayBeNegative(right)) || (b == kD && a != kD && MayBeNegative(left))) return {0, kI, false};
  std::int64_t v;
  if (!Arithmetic(left.value, op, right.value, v)) return {0, kI, false};
  if ((IsWord(left) && b == kI && MayBeNegative(right)) || (IsWord(right) && a == kI && MayBeNegative(left)))
    return {v, kL};
  if (Sixteen(left) && Sixteen(right) && (IsWord(left) || IsWord(right))) {
    if (op == "-") return {WrapIn(v, kW), kW};
    if (op == "+" || op == "*") {
      const Range whole = RangeOf(left, op, right);
      if (wide && whole.high > 65535) return {v, Fits(whole, kL) ? kL : kD};
      return {WrapIn(v, kW), kW};
    }
    return {v, a == kL || b == kL ? kL : kW};
  }
  if (a == kI && b == kI) {
    if (IsSum(op) && !Fits(RangeOf(left, op, right), kI)) return wide ? Value{v, kL} : Value{WrapIn(v, kI), kI};
    return {WrapIn(v, kI), kI};
  }
  const Class c = a == kD || b == kD ? kD : kL;
  // Values that cannot be negative stay unsigned: past a Long's top, their
  // 32 bits as a DWord.
  if (c == kL && IsSum(op) && !MayBeNegative(left) && !MayBeNegative(right) &&
      RangeOf(left, op, right).high > INT32_MAX)
    return {WrapIn(v, kD), kD};
  // A Long's own overflow is undefined in C: no value to check.
  if (c == kL && IsSum(op) && !Fits(v, kL)) return {0, kL, false};
  return {WrapIn(v, c), c};
}

Value Negated(const Term& t) {
  const Class c = ClassOf(t);
  if (c == kW) return {-t.value, kL};
  return {WrapIn(-t.value, c), c};
}

// One expression of the table: its text and its value in a narrow and a wide place.
struct Expression {
  std::string text;
  bool usesTimer = false;
  Value narrow, wide;
};

std::vector<Expression> TableExpressions() {
  std::vector<Expression> all;
  const auto add = [&](std::string text, bool timer, Value narrow, Value wide) {
    if (narrow.ok && wide.ok) all.push_back({std::move(text), timer, narrow, wide});
  };
  static const char* const kOperators[] = {"+", "-", "*", "\\", "Mod", "And", "Or", "Xor"};
  for (const Term& l : kTerms) {
    for (const Term& r : kTerms) {
      if (l.kind == 'c' && r.kind == 'c') continue;
      const bool timer = l.kind == 't' || r.kind == 't';
      for (const char* op : kOperators) {
        // Bits the chip's C compiler knows from a constant (a past an Integer
        // beside a narrow value, a low byte of ones) may make a constant of
        // the value, which it refuses where its target cannot hold it.
        const auto knownBits = [](const Term& t) {
          return t.kind == 'c' && (t.value < -32767 || t.value > 40000 || (t.value & 0xFF) == 0xFF);
        };
        if (op[0] >= 'A' && (knownBits(l) || knownBits(r))) continue;
        const std::string text = std::string(l.text) + " " + op + " " + r.text;
        add(text, timer, Reference(l, op, r, false), Reference(l, op, r, true));
      }
    }
    if (l.kind == 'c') continue;
    for (const char* op : {"<<", ">>"}) {
      for (const char* k : kShiftCounts) {
        const Term count{k, 'c', std::stoll(k)};
        add(std::string(l.text) + " " + op + " " + k, l.kind == 't', Shift(l, op, count, false),
            Shift(l, op, count, true));
      }
      for (const Term& count : kCounts)
        add(std::string(l.text) + " " + op + " " + count.text, l.kind == 't', Shift(l, op, count, false),
            Shift(l, op, count, true));
    }
    add("-" + std::string(l.text), l.kind == 't', Negated(l), Negated(l));
  }
  return all;
}

std::string Decimal(std::int64_t v) { return std::to_string(v); }
std::string FloatText(std::int64_t v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(static_cast<float>(v)));
  return text;
}
// The record's text of a value's `count` low bytes, little-endian.
std::string Bytes(std::int64_t v, int count) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  return " " + RecordBytes(bytes);
}

// One program of the table: its statements, the procedures after them and
// the record its consumers that show or send a value leave.
struct Program {
  std::string main, procedures;
  std::vector<std::string> expected, checks;
  std::vector<std::size_t> expectedCheck;  // the check of each expected line
  int debugIds = 1;  // Fail's own
};

constexpr int kConsumers = 25;

// The statements of expression `e` into consumer `k`, checked in the program
// (a mismatch calls Fail with the check's number) or by the record.
void AddCheck(Program& p, const Expression& e, int k) {
  const std::string number = std::to_string(p.checks.size() + 2);
  const std::string fail = " Then Fail(" + number + ")\n";
  std::string& m = p.main;
  // TIMER moves on with the board's clock: a wait puts the check at the start
  // of a millisecond, so that no tick falls between setting it and using it.
  if (e.usesTimer) m += "    PAUSE 1\n    TIMER = 65000\n";
  // A statement, then the variable it sets against the value it must hold.
  const auto check = [&](const std::string& statement, const char* variable, const std::string& value) {
    m += "    " + statement + "\n    If " + variable + " <> " + value + fail;
  };
  // A Function of `type` that returns `value`, read into `variable`.
  const auto returned = [&](const char* type, const std::string& value, const char* variable,
                            const std::string& expected) {
    const std::string name = std::string("Ret") + type[0] + number;
    check(std::string(variable) + " = " + name + "()", variable, expected);
    p.procedures += "Function " + name + "() As " + type + "\n    Return " + value + "\nEnd Function\n";
  };
  const auto narrow = [&](int bits, bool isSigned) { return Decimal(Wrap(e.narrow.value, bits, isSigned)); };
  const auto wide = [&](int bits, bool isSigned) { return Decimal(Wrap(e.wide.value, bits, isSigned)); };
  const std::string wideValue = Decimal(e.wide.value);
  // Compared as it stands where no And, Or or Xor in it would take the comparison.
  const bool logic = e.text.find(" And ") != std::string::npos || e.text.find(" Or ") != std::string::npos ||
                     e.text.find(" Xor ") != std::string::npos;
  const std::string compared = logic ? "(" + e.text + ")" : e.text;
  std::string what;
  switch (k) {
    case 0: what = "a Byte"; check("rb = " + e.text, "rb", narrow(8, false)); break;
    case 1: what = "a Short"; check("rs = " + e.text, "rs", narrow(8, true)); break;
    case 2: what = "an Integer"; check("ri = " + e.text, "ri", narrow(16, true)); break;
    case 3: what = "a Word"; check("rw = " + e.text, "rw", narrow(16, false)); break;
    case 4: what = "a Long"; check("rl = " + e.text, "rl", wide(32, true)); break;
    case 5: what = "a DWord"; check("rd = " + e.text, "rd", wide(32, false)); break;
    case 6: what = "a Float"; check("rf = " + e.text, "rf", FloatText(e.wide.value)); break;
    case 7: what = "a Word argument"; check("TakeW(" + e.text + ")", "rw", narrow(16, false)); break;
    case 8: what = "a Long second argument"; check("Take2(1, " + e.text + ")", "rl", wide(32, true)); break;
    case 9: what = "a Float argument"; check("TakeF(" + e.text + ")", "rf", FloatText(e.wide.value)); break;
    case 10: what = "a Long Function's Return"; returned("Long", e.text, "rl", wide(32, true)); break;
    case 11: what = "a Word Function's Return"; returned("Word", e.text, "rw", narrow(16, false)); break;
    case 12:
      what = "a comparison";
      m += "    If (" + e.text + ") < " + wideValue + " Or (" + e.text + ") > " + wideValue + fail;
      break;
    case 13:
      what = "a For start and end";
      if (!Fits(e.wide.value, kL)) return AddCheck(p, e, 14);
      m += "    cnt = 0\n    For c = " + e.text + " To " + e.text + "\n        cnt += 1\n        rl = c\n    Next\n";
      m += "    If cnt <> 1 Or rl <> " + wideValue + fail;
      break;
    case 14:
      what = "a For step";
      if (!Fits(e.wide.value, kL) || e.wide.value == 0) return AddCheck(p, e, 15);
      m += "    For c = 0 To 0 Step " + e.text + "\n    Next\n    If c <> " + wideValue + fail;
      break;
    case 15:
      what = "a Select";
      m += "    Select Case " + e.text + "\n    Case " + wideValue + "\n    Case Else\n        Fail(" + number +
           ")\n    End Select\n";
      break;
    case 16:
      what = "a display";
      m += "    lcd.display(" + e.text + ")\n    lcd.Locate(0, 0)\n";
      p.expected.push_back("lcd 2: print \"" + wideValue + "\"");
      p.expected.push_back("lcd 2: locate 0 0");
      break;
    case 17: {
      what = "debugout";
      m += "    debugout " + e.text + "\n";
      const Value& v = e.wide;
      p.expected.push_back("debug: " + std::to_string(++p.debugIds) +
                           Bytes(v.value, v.type == kI || v.type == kW ? 2 : 4));
      break;
    }
    case 18:
      what = "comparisons into a Boolean";
      check("rg = Not (" + compared + " < " + wideValue + " Or " + wideValue + " < " + compared + ")", "rg", "True");
      break;
    case 19:
      what = "a comparison as a Boolean argument";
      check("TakeB(" + compared + " = " + wideValue + ")", "rg", "True");
      break;
    case 20:
      what = "a comparison in a Boolean Function's Return";
      returned("Boolean", wideValue + " = " + compared, "rg", "True");
      break;
    case 21:
      what = "a DWord declared with it";
      check("DimD" + number + "()", "rd", wide(32, false));
      p.procedures += "Sub DimD" + number + "()\n    Dim v As DWord = " + e.text + "\n    rd = v\nEnd Sub\n";
      break;
    case 22:
      what = "a Boolean";
      check("rg = " + e.text, "rg", e.wide.value != 0 ? "True" : "False");
      break;
    case 23:
      what = "a Boolean argument";
      check("TakeB(" + e.text + ")", "rg", e.wide.value != 0 ? "True" : "False");
      break;
    default:
      what = "a bus item";
      m += "    SEROUT 0, BAUD9600, [" + e.text + "]\n";
      p.expected.push_back("serial 0:" + Bytes(e.narrow.value, 1));
      break;
  }
  p.checks.push_back(e.text + " into " + what);
  p.expectedCheck.resize(p.expected.size(), p.checks.size() - 1);
}

std::string Source(const Program& p) {
  return std::string("Peripheral lcd As Lcd @ 2\n") + kDeclarations +
         "Sub Fail(ByVal k As Word)\n    debugout k\nEnd Sub\n"
         "Sub TakeW(ByVal v As Word)\n    rw = v\nEnd Sub\n"
         "Sub Take2(ByVal x As Integer, ByVal v As Long)\n    rl = v\nEnd Sub\n"
         "Sub TakeF(ByVal v As Float)\n    rf = v\nEnd Sub\n"
         "Sub TakeB(ByVal v As Boolean)\n    rg = v\nEnd Sub\n"
         "Sub Init()\n" + kStart + "End Sub\n"
         "Sub Main()\n    Init()\n" + p.main + "End Sub\n" + p.procedures;
}

// What went wrong in one program's run: the checks that failed, else the
// record's difference; empty when it went as the rule says.
std::string RunProgram(const Program& p) {
  const std::string source = Source(p);
  CompiledProgram compiled(source);
  if (compiled.c.run.err != compiled.Errors({})) return "the compile:\n" + compiled.c.run.err;
  hostrun::Scenario scenario;
  scenario.expected = p.expected;
  const hostrun::Record record = hostrun::RunOnHost(source, compiled.c.cText(), scenario, compiled.c.scratch.Dir());
  if (!record.failure.empty()) return record.failure;
  std::map<std::string, std::size_t> failLines;
  for (std::size_t k = 0; k < p.checks.size(); ++k) failLines["debug: 1" + Bytes(static_cast<std::int64_t>(k + 2), 2)] = k;
  std::string failed;
  std::vector<std::string> shown;
  for (const std::string& line : record.lines) {
    const auto fail = failLines.find(line);
    if (fail != failLines.end()) failed += "  " + p.checks[fail->second] + "\n";
    else shown.push_back(line);
  }
  if (!failed.empty()) return "checks that failed:\n" + failed;
  std::string differences;
  for (std::size_t i = 0; i < std::max(shown.size(), p.expected.size()); ++i) {
    const std::string got = i < shown.size() ? shown[i] : "(nothing)";
    if (i < p.expected.size() && got == p.expected[i]) continue;
    differences += "  " + (i < p.expected.size() ? p.checks[p.expectedCheck[i]] + ": " + p.expected[i] : "") +
                   ", recorded " + got + "\n";
    if (i >= p.expected.size() || i >= shown.size()) break;
  }
  return differences.empty() ? "" : "the record differs (the run stopped: " + record.stop + "):\n" + differences;
}

// Each expression goes into four consumers, turn by turn, so that every
// operator and every pair of types meets every consumer across the table. The
// checks are gathered into programs of about 220, each run as a case of its own.
const std::vector<Program>& TablePrograms() {
  static const std::vector<Program> programs = [] {
    const std::vector<Expression> table = TableExpressions();
    constexpr std::size_t kChecksPerProgram = 220;
    std::vector<Program> all;
    Program p;
    int debugChecks = 0;
    for (std::size_t j = 0; j < table.size(); ++j) {
      for (std::size_t turn = 0; turn < 4; ++turn) {
        const int k = static_cast<int>((j + 5 * turn) % kConsumers);
        AddCheck(p, table[j], k);
        if (k == 17) ++debugChecks;
      }
      if (p.checks.size() >= kChecksPerProgram || debugChecks >= 240 || j + 1 == table.size()) {
        all.push_back(std::move(p));
        p = Program();
        debugChecks = 0;
      }
    }
    return all;
  }();
  return programs;
}

class IntegerTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerTable, EveryOperatorIntoEveryConsumerAsTheRuleGives) {
  EXPECT_EQ(RunProgram(TablePrograms()[GetParam()]), "");
}

INSTANTIATE_TEST_SUITE_P(IntegerValues, IntegerTable, ::testing::Range(std::size_t{0}, TablePrograms().size()));

// One program of the forms below: Main's statements after the start values
// and the record they leave.
struct FormCase {
  const char* what;
  const char* body;
  std::vector<std::string> record;
  const char* tail = "";  // procedures after Main
};

std::string LongRecord(int id, std::int64_t v) { return "debug: " + std::to_string(id) + Bytes(v, 4); }
std::string FloatRecord(int id, float v) {
  std::uint32_t bits;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  return "debug: " + std::to_string(id) + Bytes(bits, 4);
}

// Each form is a test of its own: a host run is a build and a simulated run.
class IntegerValues : public ::testing::TestWithParam<FormCase> {};

TEST_P(IntegerValues, Case) {
  const FormCase& k = GetParam();
  const std::string source = std::string("Peripheral lcd As Lcd @ 2\n") +
                             "Dim w As Word, w1 As Word, w2 As Word, hi As Word, lo As Word, i As Integer\n"
                             "Dim j As Integer, k As Long, d As DWord, r As Long, f As Float\n"
                             "Dim t0 As Word, elapsed As Word, count As Byte\n"
                             "Sub KeepF(ByVal v As Float)\n    f = v\nEnd Sub\n"
                             "Sub Main()\n    w = 50000\n    w1 = 40000\n    w2 = 30000\n    i = 300\n" +
                             k.body + "\nEnd Sub\n" + k.tail;
  CompiledProgram p(source);
  ASSERT_EQ(p.c.run.err, p.Errors({})) << k.what;
  hostrun::Scenario scenario = hostrun::ScenarioOf(source);
  scenario.expected = k.record;
  EXPECT_EQ(hostrun::CompareRecord(k.record, hostrun::RunOnHost(source, p.c.cText(), scenario, p.c.scratch.Dir())),
            "")
      << k.what << "\n" << p.c.cText();
}

std::string FormName(const ::testing::TestParamInfo<FormCase>& info) { return hostrun::CaseName(info.param.what); }

// A product of Words past 2147483647 is an unsigned 32-bit value in every
// wide place.
const FormCase kAWordProductKeepsItsThirtyTwoBitsUnsigned[] = {
      {"a Float", "    f = w * w\n    debugout f", {FloatRecord(1, 2500000000.0f)}},
      {"a Float parameter", "    KeepF(w * w)\n    debugout f", {FloatRecord(1, 2500000000.0f)}},
      {"a Float Function's value", "    f = Square()\n    debugout f", {FloatRecord(1, 2500000000.0f)},
       "Function Square() As Float\n    Return w * w\nEnd Function\n"},
      {"a DWord", "    d = w * w\n    debugout d", {LongRecord(1, 2500000000LL)}},
      {"compared", "    If w * w > 2000000000 Then r = 1\n    If w * w < 100000 Then r += 2\n    debugout r",
       {LongRecord(1, 1)}},
      {"selected", "    Select Case w * w\n    Case 2500000000\n        r = 1\n    Case Else\n        r = 2\n"
                   "    End Select\n    debugout r",
       {LongRecord(1, 1)}},
      {"displayed", "    lcd.display(w * w)", {"lcd 2: print \"2500000000\""}},
};
INSTANTIATE_TEST_SUITE_P(AWordProductKeepsItsThirtyTwoBitsUnsigned, IntegerValues,
                         ::testing::ValuesIn(kAWordProductKeepsItsThirtyTwoBitsUnsigned), FormName);

// A left shift goes where the product by its power of 2 goes.
const FormCase kALeftShiftGoesWhereItsProductGoes[] = {
      {"a Word into a DWord", "    d = w1 << 1\n    debugout d", {LongRecord(1, 80000)}},
      {"an Integer into a DWord", "    d = i << 8\n    debugout d", {LongRecord(1, 76800)}},
      {"two Words joined", "    hi = 4660\n    lo = 22136\n    d = (hi << 16) Or lo\n    debugout d",
       {LongRecord(1, 0x12345678)}},
      {"a count past a Word's bits", "    w = w << 16\n    r = w\n    debugout r", {LongRecord(1, 0)}},
      {"a count past a Word's bits, right", "    w = w >> 17\n    r = w\n    debugout r", {LongRecord(1, 0)}},
      {"a count past an Integer's bits, right", "    i = -300\n    i = i >> 16\n    r = i\n    debugout r",
       {LongRecord(1, -1)}},
};
INSTANTIATE_TEST_SUITE_P(ALeftShiftGoesWhereItsProductGoes, IntegerValues,
                         ::testing::ValuesIn(kALeftShiftGoesWhereItsProductGoes), FormName);

// No shift count past its operand's width reaches C, whose shift by one is
// undefined: a constant one leaves no bit (a negative value shifted right,
// its sign), a variable's is taken to C's shift only below the width.
TEST(IntegerValues, NoShiftCountPastItsOperandsWidthReachesC) {
  const struct {
    const char* statement;
    const char* c;
  } kForms[] = {
      {"w = w << 16", "w=((w)&0);"},
      {"w = w >> 17", "w=((w)&0);"},
      {"i = i >> 16", "i=i>>15;"},
      {"k = k << 32", "k=((k)&0);"},
      {"w = w << j", "w=((unsigned long)(j)<16?w<<j:0);"},
      {"d = w << j", "d=((unsigned long)(j)<32?(unsigned long)(w)<<j:0);"},
      {"i = i >> j", "i=((unsigned long)(j)<16?i>>j:i>>15);"},
  };
  for (const auto& form : kForms) {
    CompiledProgram p("Dim w As Word, i As Integer, j As Integer, k As Long, d As DWord\nSub Main()\n    " +
                      std::string(form.statement) + "\nEnd Sub\n");
    EXPECT_EQ(p.Statements(), std::vector<std::string>{form.c}) << form.statement << "\n" << p.c.run.err;
  }
}

// A For counter starts where an assignment puts the start, and runs from there.
const FormCase kAForCounterRunsFromWhereItsStartPutsIt[] = {
      {"an Integer from a Word", "    w = 65530\n    For i = w To 10\n        r += 1\n    Next\n    debugout r",
       {LongRecord(1, 17)}},
      {"an Integer from a Word difference",
       "    w1 = 1\n    w2 = 10000\n    For j = w1 - w2 To -9998\n        r += 1\n    Next\n    debugout r",
       {LongRecord(1, 2)}},
      {"a Long from a DWord past 2147483647",
       "    d = 4294967290\n    For k = d To 5\n        r += 1\n    Next\n    debugout r", {LongRecord(1, 12)}},
      {"stepping down from a Word",
       "    w = 65530\n    For i = w To -8 Step -1\n        r += 1\n    Next\n    debugout r", {LongRecord(1, 3)}},
};
INSTANTIATE_TEST_SUITE_P(AForCounterRunsFromWhereItsStartPutsIt, IntegerValues,
                         ::testing::ValuesIn(kAForCounterRunsFromWhereItsStartPutsIt), FormName);

// A hexadecimal or binary display shows the digits of its operands' width.
const FormCase kAHexOrBinaryDisplayShowsItsOperandsWidth[] = {
      {"a Word sum in hex", "    lcd.displayhex(w1 + w2)", {"lcd 2: print \"1170\""}},
      {"a Word sum in binary", "    w = 65535\n    lcd.displaybin(w + 5)", {"lcd 2: print \"0000000000000100\""}},
      {"an Integer sum in hex", "    lcd.displayhex(i + 1)", {"lcd 2: print \"012D\""}},
      {"a Long stays a Long", "    k = 70000\n    lcd.displayhex(k + 1)", {"lcd 2: print \"00011171\""}},
      {"debugout's hex and binary items", "    debugout %HEX w1 + w2, %BIN w1 * 2, %DEC w1 + w2",
       {"debug: 1" + Bytes(0x1170 + (14464LL << 16) + (70000LL << 32), 8)}},
};
INSTANTIATE_TEST_SUITE_P(AHexOrBinaryDisplayShowsItsOperandsWidth, IntegerValues,
                         ::testing::ValuesIn(kAHexOrBinaryDisplayShowsItsOperandsWidth), FormName);

// The elapsed-time idiom runs across TIMER's wrap at 65536 ms: a Word's
// difference wraps as the board's 16 bits do, in place and through a Word,
// in an If and in a Do While, begun at 65000 ms.
const char* const kAt65000 = "    PAUSE 65000\n    t0 = TIMER\n";
const char* const kDeclared = "' time: 70000\n";
std::string body(const char* loop) { return std::string(kAt65000) + loop + "    debugout count"; }
const std::string everySecond[] = {
      body("    Do While count < 3\n        If TIMER - t0 >= 300 Then\n            t0 = TIMER\n"
           "            count += 1\n        End If\n        PAUSE 10\n    Loop\n"),
      body("    Do While count < 3\n        elapsed = TIMER - t0\n        If elapsed >= 300 Then\n"
           "            t0 = TIMER\n            count += 1\n        End If\n        PAUSE 10\n    Loop\n"),
      body("    PAUSE 400\n    Do While TIMER - t0 < 800\n        PAUSE 10\n    Loop\n    count = 3\n"),
      body("    PAUSE 400\n    Do While elapsed < 800\n        PAUSE 10\n        elapsed = TIMER - t0\n    Loop\n"
           "    count = 3\n"),
  };
const FormCase kElapsedTimeRunsAcrossTheTimersWrap[] = {
      {"in place, in an If", everySecond[0].c_str(), {"debug: 1 3"}, kDeclared},
      {"through a Word, in an If", everySecond[1].c_str(), {"debug: 1 3"}, kDeclared},
      {"in place, in a Do While", everySecond[2].c_str(), {"debug: 1 3"}, kDeclared},
      {"through a Word, in a Do While", everySecond[3].c_str(), {"debug: 1 3"}, kDeclared},
};
INSTANTIATE_TEST_SUITE_P(ElapsedTimeRunsAcrossTheTimersWrap, IntegerValues,
                         ::testing::ValuesIn(kElapsedTimeRunsAcrossTheTimersWrap), FormName);

}  // namespace
}  // namespace brisbc_test
