// Every integer operator on operands of every integer type, and generated
// expressions of two and three levels over values at their types' edges,
// into every consumer of a value, on the simulated chip, against a reference
// evaluator of the language's rule written here from the rule itself:
// - a Word or TIMER beside a value that may be negative: the whole value;
// - values of C's 16-bit types of 0 to 65535 with a Word among them: a
//   difference wraps as the board's 16 unsigned bits do, wherever it goes,
//   and what is computed from one stays in them, on either side of any
//   operator, its other operand taken as a narrow place computes it; a sum
//   or product keeps its carry where it goes into a wide place (a Long,
//   DWord or Float, persistent or not, a comparison wherever it stands, a
//   condition, a Select, a For of a Long counter, a run-time routine, a
//   display or debugout), else its low 16 bits; a constant of 32768 to 65535 is one of them, though C writes it
//   as a long: a division, remainder, And, Or or Xor of a Word with it is a
//   Word wherever it goes;
// - two values C takes as int (Bytes, Shorts, Integers, constants of an
//   Integer's range): a sum or product into a wide place whole, else the 16
//   bits of an Integer;
// - anything with a Long or a DWord: C's 32-bit arithmetic; a sum or product
//   of values that cannot be negative that may pass a Long's top: a DWord's;
// - a left shift is the product by its power of 2, a count past the
//   operand's width leaves no bit (a right shift of a negative value: -1);
// - unary minus and And, Or and Xor are the board's C, computed here in its
//   16-bit int and 32-bit long: minus a Word is the difference 0 - w;
// - a value taken whole has the C type that holds every value its operands
//   may give (what debugout sends).
// Each operation's range, worked out here as well, decides the operation
// around it.
// A signed value that may be negative beside a DWord is the mixed family,
// which mixed_value_tests.cpp covers.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "c_prototypes.h"
#include "catalog/module.h"
#include "compiled_program.h"
#include "host_record.h"
#include "hostrun/case_name.h"
#include "hostrun/host_run.h"
#include "hostrun/scenario.h"
#include "hostrun/tool_folder.h"
#include "platform/text.h"
#include "types.h"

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
    "Dim c As Long, cnt As Integer, rg As Boolean\n"
    "Dim b2 As Byte, s2 As Short, s3 As Short, i3 As Integer, i4 As Integer, w3 As Word, w4 As Word, w5 As Word\n"
    "Dim l3 As Long, d2 As DWord, wt As Word\n"
    "Dim pb As PersistentByte, pn As PersistentInteger, pl As PersistentLong, pd As PersistentDWord\n"
    "Dim pf As PersistentFloat\n";
const char* const kStart =
    "    b1 = 200\n    s1 = -100\n    i1 = -300\n    i2 = 30000\n    w1 = 100\n    w2 = 50000\n"
    "    l1 = -100000\n    l2 = 2000000000\n    d1 = 3000000000\n    n = 3\n    n2 = 20\n"
    "    b2 = 255\n    s2 = 100\n    s3 = -128\n    i3 = -32768\n    i4 = 32767\n    w3 = 65535\n    w4 = 0\n"
    "    w5 = 40000\n    l3 = 7\n    d2 = 4294967295\n    wt = 65535\n";
// Values at their types' edges, for the generated expressions.
const Term kEdgeTerms[] = {
    {"b2", 'b', 255},   {"s2", 's', 100},   {"s3", 's', -128},          {"i3", 'i', -32768},
    {"i4", 'i', 32767}, {"w3", 'w', 65535}, {"w4", 'w', 0},             {"w5", 'w', 40000},
    {"l3", 'l', 7},     {"d2", 'd', 4294967295}, {"2", 'c', 2},         {"-1", 'c', -1},
};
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

// The values a term may hold.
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

std::int64_t Wrap(std::int64_t v, int bits, bool isSigned) {
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  const std::uint64_t u = static_cast<std::uint64_t>(v) & mask;
  if (isSigned && (u >> (bits - 1))) return static_cast<std::int64_t>(u) - static_cast<std::int64_t>(mask) - 1;
  return static_cast<std::int64_t>(u);
}
// A value converted to a C type of the board, as C converts it.
std::int64_t WrapIn(std::int64_t v, Class c) {
  return Wrap(v, c == kI || c == kW ? 16 : 32, c == kI || c == kL);
}
bool Fits(std::int64_t v, Class c) { return WrapIn(v, c) == v; }
bool Fits(const Range& r, Class c) { return Fits(r.low, c) && Fits(r.high, c); }
int Width(Class c) { return c == kI || c == kW ? 16 : 32; }
Range ClassRange(Class c) {
  switch (c) {
    case kI: return {-32768, 32767};
    case kW: return {0, 65535};
    case kL: return {INT32_MIN, INT32_MAX};
    default: return {0, UINT32_MAX};
  }
}
// Values of a C type: themselves where it holds them, else any of its values.
Range InClass(Class c, const Range& r) { return Fits(r, c) ? r : ClassRange(c); }

// What the rule knows of an expression: its C type, the values it may hold,
// whether it was computed from a difference of 16 unsigned bits, and its
// value for the start values the table sets; ok is false where the table
// checks no value (a division by 0, C's signed overflow, the mixed family).
struct Node {
  std::string text;
  std::int64_t value = 0;
  Class type = kI;
  Range range{0, 0};
  bool constant = false, wrapped = false, ok = true, usesTimer = false;
  // Of a value a wide place keeps the carry of: the value a narrow place
  // computes, which an operation beside a wrapped value takes.
  std::shared_ptr<const Node> narrowForm{};
};
const Node kNoValue{"", 0, kI, {0, 0}, false, false, false};

Node Leaf(const Term& t) {
  return {t.text, t.value, ClassOf(t), RangeOf(t), t.kind == 'c', false, true, t.kind == 't'};
}
// An operation or a negated value as the operand of another: in brackets.
std::string Operand(const Node& n) {
  const bool bare = n.constant || (n.text.find(' ') == std::string::npos && n.text[0] != '-');
  return bare ? n.text : "(" + n.text + ")";
}

bool IsSum(const std::string& op) { return op == "+" || op == "-" || op == "*"; }

// The values a sum, difference or product of operands in a and b may take,
// whole: worked out in 128 bits and held at the ends of 64, past every C type
// (two DWords' product passes 64 bits).
Range WholeRange(const Range& a, const std::string& op, const Range& b) {
  const auto held = [](__int128 v) {
    return static_cast<std::int64_t>(std::clamp<__int128>(v, std::numeric_limits<std::int64_t>::min(),
                                                           std::numeric_limits<std::int64_t>::max()));
  };
  const __int128 al = a.low, ah = a.high;
  if (op == "+") return {held(al + b.low), held(ah + b.high)};
  if (op == "-") return {held(al - b.high), held(ah - b.low)};
  const std::int64_t p[] = {held(al * b.low), held(al * b.high), held(ah * b.low), held(ah * b.high)};
  return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}
// The values of a division, remainder or bitwise operation in C type c.
Range OtherRange(Class c, const Range& a, const std::string& op, const Range& b) {
  if (a.low < 0 || b.low < 0) {
    if (op == "And" && (a.low >= 0 || b.low >= 0)) return InClass(c, {0, a.low >= 0 ? a.high : b.high});
    return ClassRange(c);
  }
  if (op == "And") return InClass(c, {0, std::min(a.high, b.high)});
  if (op == "Or" || op == "Xor") {
    std::int64_t all = 0;
    while (all < std::max(a.high, b.high)) all = all * 2 + 1;
    return InClass(c, {0, all});
  }
  return InClass(c, {0, a.high});
}

// The board's C, where int is 16 bits and long 32 (and so holds every
// unsigned int): the type it takes two operands to.
Class CConverted(Class a, Class b) {
  if (a == kD || b == kD) return kD;
  if (a == kL || b == kL) return kL;
  return a == kW || b == kW ? kW : kI;
}
// C's bitwise operation of two values in the type C takes them to.
std::int64_t BoardBitwise(const Node& a, const std::string& op, const Node& b) {
  const Class c = CConverted(a.type, b.type);
  const std::int64_t x = WrapIn(a.value, c), y = WrapIn(b.value, c);
  return WrapIn(op == "And" ? x & y : op == "Or" ? x | y : x ^ y, c);
}
// C's unary minus of a value of type c.
bool BoardNegated(std::int64_t v, Class c, std::int64_t& negated) {
  if ((c == kI && v == -32768) || (c == kL && v == INT32_MIN)) return false;  // C's signed overflow
  negated = WrapIn(-v, c);
  return true;
}

// The plain arithmetic of two values. Two DWords' product passes 64 bits: it
// is taken modulo 2^64, which keeps the 32 bits C gives it.
bool Arithmetic(std::int64_t a, const std::string& op, std::int64_t b, std::int64_t& v) {
  const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
  if (op == "+") v = static_cast<std::int64_t>(ua + ub);
  else if (op == "-") v = static_cast<std::int64_t>(ua - ub);
  else if (op == "*") v = static_cast<std::int64_t>(ua * ub);
  else if (op == "\\" || op == "Mod") {
    if (b == 0 || (b == -1 && (a == -32768 || a == INT32_MIN))) return false;
    v = op == "\\" ? a / b : a % b;
  } else if (op == "And") v = a & b;
  else if (op == "Or") v = a | b;
  else v = a ^ b;
  return true;
}

Node Made(const Node& l, const std::string& op, const Node& r, std::int64_t value, Class type, Range range,
          bool wrapped = false) {
  Node n{Operand(l) + " " + op + " " + Operand(r), value, type, range};
  n.wrapped = wrapped && type == kW;
  n.usesTimer = l.usesTimer || r.usesTimer;
  return n;
}

// A shift by a constant count or by a variable's: a left shift is the
// product by its power of 2, in a wide place its 32 bits; no bit is left past
// the operand's width (a negative value shifted right: its sign).
Node Shift(const Node& l, const std::string& op, const Node& count, bool wide) {
  const Class c = l.type;
  const int width = Width(c);
  const int k = static_cast<int>(count.constant ? (count.value & 0xFF) : count.value);
  // Shifted by a wrapped count, the value is computed from it as well.
  const bool wrapped = l.wrapped || count.wrapped;
  const auto made = [&](std::int64_t v, Class t, Range r, bool wrapped = false) {
    return Made(l, op, count, v, t, r, wrapped);
  };
  if (op == ">>") {
    const std::int64_t v = k >= width ? (l.value < 0 ? -1 : 0) : l.value >> k;
    if (count.constant && k >= width) return made(v, c, l.range.low >= 0 ? Range{0, 0} : InClass(c, {-1, 0}));
    if (l.range.low < 0) return made(v, c, ClassRange(c));
    return made(v, c, {0, count.constant ? l.range.high >> k : l.range.high}, wrapped);
  }
  const bool shifted = k < 32;
  const std::int64_t product = shifted ? l.value * (std::int64_t{1} << k) : 0;
  const Range r = shifted ? Range{l.range.low * (std::int64_t{1} << k), l.range.high * (std::int64_t{1} << k)}
                          : ClassRange(kD);
  if (count.constant && shifted && k < width && Fits(r, c)) return made(product, c, r, wrapped);
  // Into a wide place a 16-bit value's product keeps its 32 bits, unless it
  // comes from a difference of 16 unsigned bits.
  if (wide && width == 16 && k < 32 && !wrapped) {
    const Class t = count.constant && Fits(r, kL) ? kL : l.range.low < 0 ? kL : kD;
    return made(WrapIn(product, t), t, count.constant ? InClass(t, r) : ClassRange(t));
  }
  if (k >= width) return made(0, c, count.constant ? Range{0, 0} : ClassRange(c), wrapped);
  return made(WrapIn(product, c), c, ClassRange(c), wrapped);
}

// A value of the board's 16-bit types, or a constant of 0 to 65535.
bool Sixteen(const Node& n) {
  return n.range.low >= 0 && n.range.high <= 65535 && (n.type == kI || n.type == kW || n.constant);
}

// `l op r` by the rule, where the value goes (wide or not), of operands as
// that place computes them.
Node ApplyIn(const Node& l, const std::string& op, const Node& r, bool wide) {
  if (op == "<<" || op == ">>") return Shift(l, op, r, wide);
  const Class a = l.type, b = r.type;
  if ((a == kD && b != kD && r.range.low < 0) || (b == kD && a != kD && l.range.low < 0)) return kNoValue;
  std::int64_t v;
  if (!Arithmetic(l.value, op, r.value, v)) return kNoValue;
  const bool bitwise = op == "And" || op == "Or" || op == "Xor";
  // A Word beside a value that may be negative: the whole value, as a long.
  if ((a == kW && b == kI && r.range.low < 0) || (b == kW && a == kI && l.range.low < 0))
    return Made(l, op, r, v, kL,
                IsSum(op) ? InClass(kL, WholeRange(l.range, op, r.range)) : OtherRange(kL, l.range, op, r.range));
  const Range whole = IsSum(op) ? WholeRange(l.range, op, r.range) : Range{0, 0};
  if (Sixteen(l) && Sixteen(r) && (a == kW || b == kW)) {
    // The board's 16 unsigned bits: a difference wraps, what is computed
    // from one stays in them, a sum or product keeps its carry in a wide place.
    if (op == "-") return Made(l, op, r, WrapIn(v, kW), kW, InClass(kW, whole), true);
    const bool wrapped = l.wrapped || r.wrapped;
    if (IsSum(op)) {
      if (wide && !wrapped && whole.high > 65535) {
        const Class t = Fits(whole, kL) ? kL : kD;
        return Made(l, op, r, v, t, whole);
      }
      return Made(l, op, r, WrapIn(v, kW), kW, InClass(kW, whole), wrapped);
    }
    // A constant of 32768 to 65535 is a long in C, whose value is the 16
    // bits' own: the value stays in them wherever it goes, a Word.
    return Made(l, op, r, bitwise ? BoardBitwise(l, op, r) : v, kW, OtherRange(kW, l.range, op, r.range), wrapped);
  }
  if (a == kI && b == kI) {
    if (IsSum(op) && !Fits(whole, kI))
      return wide ? Made(l, op, r, v, kL, whole) : Made(l, op, r, WrapIn(v, kI), kI, ClassRange(kI));
    if (IsSum(op)) return Made(l, op, r, v, kI, whole);
    return Made(l, op, r, bitwise ? BoardBitwise(l, op, r) : WrapIn(v, kI), kI, OtherRange(kI, l.range, op, r.range));
  }
  const Class c = a == kD || b == kD ? kD : kL;
  if (!IsSum(op))
    return Made(l, op, r, bitwise ? BoardBitwise(l, op, r) : WrapIn(v, c), c, OtherRange(c, l.range, op, r.range));
  // Values that cannot be negative stay unsigned: past a Long's top, their
  // 32 bits as a DWord.
  if (c == kL && l.range.low >= 0 && r.range.low >= 0 && whole.high > INT32_MAX)
    return Made(l, op, r, WrapIn(v, kD), kD, InClass(kD, whole));
  // A Long's own overflow is undefined in C: no value to check.
  if (c == kL && !Fits(v, kL)) return kNoValue;
  return Made(l, op, r, WrapIn(v, c), c, InClass(c, whole));
}

const Node& NarrowOf(const Node& n) { return n.narrowForm ? *n.narrowForm : n; }

// `l op r` by the rule, where the value goes (wide or not). What is computed
// from a wrapped value stays in the 16 bits whichever side it stands on: it
// takes the other operand as a narrow place computes it.
Node Apply(const Node& l, const std::string& op, const Node& r, bool wide) {
  if (!l.ok || !r.ok) return kNoValue;
  if (!wide) return ApplyIn(l, op, r, false);
  if (l.wrapped || r.wrapped) {
    const Node &a = NarrowOf(l), &b = NarrowOf(r);
    return a.ok && b.ok ? ApplyIn(a, op, b, false) : kNoValue;
  }
  Node n = ApplyIn(l, op, r, true);
  if (n.ok) n.narrowForm = std::make_shared<const Node>(Apply(NarrowOf(l), op, NarrowOf(r), false));
  return n;
}

// Minus as the board's C computes it: of a Word the difference 0 - w, of a
// Byte or Short the int C promotes it to.
Node Negated(const Node& n) {
  std::int64_t v;
  if (!n.ok || !BoardNegated(n.value, n.type, v)) return kNoValue;
  Node r{"-" + Operand(n), v, n.type, ClassRange(n.type)};
  r.usesTimer = n.usesTimer;
  if (n.narrowForm) r.narrowForm = std::make_shared<const Node>(Negated(*n.narrowForm));
  if (n.type == kW) r.range = n.range.low > 0 ? Range{65536 - n.range.high, 65536 - n.range.low} : ClassRange(kW);
  else if (n.type != kD) r.range = InClass(n.type, {-n.range.high, -n.range.low});
  r.wrapped = n.type == kW;
  return r;
}

Node Reference(const Term& left, const std::string& op, const Term& right, bool wide) {
  return Apply(Leaf(left), op, Leaf(right), wide);
}

// One expression of the table: its text and its value in a narrow and a wide place.
struct Expression {
  std::string text;
  bool usesTimer = false;
  Node narrow, wide;
};

const char* const kOperators[] = {"+", "-", "*", "\\", "Mod", "And", "Or", "Xor"};

std::vector<Expression> TableExpressions() {
  std::vector<Expression> all;
  const auto add = [&](const Node& narrow, const Node& wide) {
    if (narrow.ok && wide.ok) all.push_back({wide.text, wide.usesTimer, narrow, wide});
  };
  for (const Term& l : kTerms) {
    for (const Term& r : kTerms) {
      if (l.kind == 'c' && r.kind == 'c') continue;
      for (const char* op : kOperators) add(Reference(l, op, r, false), Reference(l, op, r, true));
    }
    if (l.kind == 'c') continue;
    for (const char* op : {"<<", ">>"}) {
      for (const char* k : kShiftCounts) {
        const Term count{k, 'c', std::stoll(k)};
        add(Reference(l, op, count, false), Reference(l, op, count, true));
      }
      for (const Term& count : kCounts) add(Reference(l, op, count, false), Reference(l, op, count, true));
    }
    add(Negated(Leaf(l)), Negated(Leaf(l)));
  }
  // Counts the program computes, which the run-time's shifts take: at the
  // last bit of a 32-bit value and past a 16-bit one's.
  const Node n2 = Leaf(kCounts[1]);
  const Node computed[] = {Apply(n2, "-", Leaf({"3", 'c', 3}), false), Apply(n2, "+", Leaf({"11", 'c', 11}), false)};
  for (const Term& l : kEdgeTerms) {
    if (l.kind == 'c') continue;
    for (const char* op : {"<<", ">>"})
      for (const Node& count : computed) add(Apply(Leaf(l), op, count, false), Apply(Leaf(l), op, count, true));
  }
  return all;
}

// Operations whose range feeds another's: every operator on each pair of
// values at their types' edges, doubled (where a range too narrow keeps no
// carry) and taken from a Word at its top (where a range that may be
// negative or past 65535 takes the whole value).
std::vector<Expression> FedExpressions() {
  static const Term kEdges[] = {
      {"b2", 'b', 255},    {"s3", 's', -128}, {"s2", 's', 100},   {"i3", 'i', -32768}, {"w3", 'w', 65535},
      {"w5", 'w', 40000},  {"l1", 'l', -100000}, {"d2", 'd', 4294967295}, {"2", 'c', 2}, {"40000", 'c', 40000},
  };
  // A Word of its own: the chip's C compiler folds w - (w - 40000) into a
  // constant, which it refuses to narrow.
  const Node two = Leaf({"2", 'c', 2}), top = Leaf({"wt", 'w', 65535});
  std::vector<Expression> all;
  const auto feed = [&](const Node& narrow, const Node& wide) {
    const std::pair<Node, Node> fed[] = {{Apply(narrow, "*", two, false), Apply(wide, "*", two, true)},
                                          {Apply(top, "-", narrow, false), Apply(top, "-", wide, true)}};
    for (const auto& [n, w] : fed)
      if (n.ok && w.ok) all.push_back({w.text, w.usesTimer, n, w});
  };
  for (const Term& l : kEdges) {
    if (l.kind == 'c') continue;
    for (const Term& r : kEdges)
      for (const char* op : kOperators) feed(Apply(Leaf(l), op, Leaf(r), false), Apply(Leaf(l), op, Leaf(r), true));
    for (const char* op : {"<<", ">>"}) {
      const Node count = Leaf({"3", 'c', 3});
      feed(Apply(Leaf(l), op, count, false), Apply(Leaf(l), op, count, true));
    }
    feed(Negated(Leaf(l)), Negated(Leaf(l)));
  }
  return all;
}

// Expressions of two and three levels, generated: operations of every
// operator on operands of every type at its edges, whose range and type
// feed the operation around them. A shift's count is a constant, and no
// operation has two constant operands (which would be folded).
// Expressions of two and three levels, generated: operations of every
// operator on operands of every type at its edges, whose range and type
// feed the operation around them. A shift's count is a constant, and no
// operation has two constant operands (which would be folded).
constexpr std::size_t kNestedExpressions = 300;

std::vector<Expression> NestedExpressions() {
  std::mt19937 random(20261216);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const auto leaf = [&](bool constantAllowed) {
    for (;;) {
      const std::size_t i = pick(std::size(kTerms) + std::size(kEdgeTerms));
      const Term& t = i < std::size(kTerms) ? kTerms[i] : kEdgeTerms[i - std::size(kTerms)];
      if (constantAllowed || t.kind != 'c') return Leaf(t);
    }
  };
  static const char* const kAll[] = {"+", "-", "*", "\\", "Mod", "And", "Or", "Xor", "<<", ">>", "-x"};
  // The tree in a narrow and a wide place, built together.
  std::function<std::pair<Node, Node>(int, bool)> tree = [&](int depth, bool constantAllowed) {
    if (depth == 0) {
      const Node n = leaf(constantAllowed);
      return std::pair{n, n};
    }
    const std::string op = kAll[pick(std::size(kAll))];
    if (op == "-x") {
      const auto [narrow, wide] = tree(depth - 1, false);
      return std::pair{Negated(narrow), Negated(wide)};
    }
    const bool leftFirst = pick(2) == 0;
    const auto inner = tree(depth - 1, false);
    if (op == "<<" || op == ">>") {
      const char* k = kShiftCounts[pick(std::size(kShiftCounts))];
      const Node count = Leaf({k, 'c', std::stoll(k)});
      return std::pair{Apply(inner.first, op, count, false), Apply(inner.second, op, count, true)};
    }
    const auto other = tree(pick(depth), true);
    const auto& l = leftFirst ? inner : other;
    const auto& r = leftFirst ? other : inner;
    return std::pair{Apply(l.first, op, r.first, false), Apply(l.second, op, r.second, true)};
  };
  std::vector<Expression> all;
  while (all.size() < kNestedExpressions) {
    const auto [narrow, wide] = tree(2 + static_cast<int>(pick(2)), false);
    if (narrow.ok && wide.ok) all.push_back({wide.text, wide.usesTimer, narrow, wide});
  }
  return all;
}

// An expression built alike for a narrow and a wide place, kept where both give a value.
void AddBuilt(std::vector<Expression>& all, const std::function<Node(bool wide)>& built) {
  const Node narrow = built(false), wide = built(true);
  if (narrow.ok && wide.ok) all.push_back({wide.text, wide.usesTimer, narrow, wide});
}

// A wrapped difference beside values a wide place keeps the carry of, on
// either side of every operator, and carried on through every operator
// into a sum with one: what is computed from it stays in the 16 bits.
std::vector<Expression> WrappedBesideCarriedExpressions() {
  const auto both = [](const Node& narrow, const Node& wide) { return std::pair{narrow, wide}; };
  const auto apply = [](const std::pair<Node, Node>& l, const std::string& op, const std::pair<Node, Node>& r) {
    return std::pair{Apply(l.first, op, r.first, false), Apply(l.second, op, r.second, true)};
  };
  const auto leaf = [&](const Term& t) { return both(Leaf(t), Leaf(t)); };
  const auto w1 = leaf({"w1", 'w', 100}), w2 = leaf({"w2", 'w', 50000}), w5 = leaf({"w5", 'w', 40000});
  const auto difference = apply(w1, "-", w2);  // 15636 of 16 bits, -49900 whole
  const std::pair<Node, Node> carried[] = {
      apply(w5, "+", w2), apply(w5, "*", leaf({"2", 'c', 2})), apply(w2, "<<", leaf({"1", 'c', 1})),
      apply(leaf({"b2", 'b', 255}), "*", leaf({"300", 'c', 300}))};
  // Each operator with the difference on the left, then on the right.
  const struct {
    const char* op;
    Term right, left;
  } kBeside[] = {
      {"+", {"1", 'c', 1}, {"1", 'c', 1}},         {"-", {"1", 'c', 1}, {"w3", 'w', 65535}},
      {"*", {"3", 'c', 3}, {"3", 'c', 3}},         {"\\", {"7", 'c', 7}, {"w5", 'w', 40000}},
      {"Mod", {"1000", 'c', 1000}, {"w5", 'w', 40000}}, {"And", {"255", 'c', 255}, {"255", 'c', 255}},
      {"Or", {"1", 'c', 1}, {"1", 'c', 1}},        {"Xor", {"255", 'c', 255}, {"255", 'c', 255}},
      {"<<", {"1", 'c', 1}, {"w5", 'w', 40000}},   {">>", {"1", 'c', 1}, {"w5", 'w', 40000}},
  };
  std::vector<Expression> all;
  const auto add = [&](const std::pair<Node, Node>& e) {
    if (e.first.ok && e.second.ok) all.push_back({e.second.text, false, e.first, e.second});
  };
  // Minus what keeps its carry: minus its 16 bits beside the difference.
  for (const auto& x : carried) {
    const std::pair<Node, Node> negated{Negated(x.first), Negated(x.second)};
    add(apply(difference, "+", negated));
    add(apply(negated, "-", difference));
  }
  // A constant that fits in 16 bits, of 32768 or more (a long in C), on
  // either side of the difference and of what a wide place keeps the carry
  // of, then times 2 and plus a Word, which show whether the 16 bits stayed.
  const auto two = leaf({"2", 'c', 2});
  for (const char* op : {"And", "Or", "Xor", "\\", "Mod"}) {
    for (const Term& k : {Term{"65535", 'c', 65535}, Term{"&H8000", 'c', 32768}, Term{"40000", 'c', 40000}}) {
      const auto c = leaf(k);
      for (const auto& inner : {apply(difference, op, c), apply(c, op, difference), apply(carried[0], op, c),
                                apply(c, op, carried[1])}) {
        add(apply(inner, "*", two));
        add(apply(inner, "+", w5));
        add(apply(difference, "+", inner));
      }
    }
  }
  // What keeps its carry at the head of a chain of And, Or and Xor, which
  // BrisBASIC reads in order, C by its ranks: the chain as a narrow place
  // computes it beside the difference.
  const struct {
    const char *first, *a, *second, *b;
  } kChains[] = {{"Or", "1", "And", "2"}, {"Xor", "1", "And", "2"}, {"Or", "16", "Xor", "16"}};
  for (const auto& chain : kChains) {
    const Node a = Leaf({chain.a, 'c', std::stoll(chain.a)}), b = Leaf({chain.b, 'c', std::stoll(chain.b)});
    const auto chained = [&](bool wide) {
      const Node& head = wide ? carried[0].second : carried[0].first;
      Node n = Apply(Apply(head, chain.first, a, wide), chain.second, b, wide);
      n.text = Operand(head) + " " + chain.first + " " + chain.a + " " + chain.second + " " + chain.b;
      return n;
    };
    AddBuilt(all, [&](bool wide) { return Apply(chained(wide), "+", wide ? difference.second : difference.first, wide); });
    AddBuilt(all, [&](bool wide) { return Apply(wide ? difference.second : difference.first, "-", chained(wide), wide); });
  }
  std::size_t turn = 0;
  for (const auto& b : kBeside) {
    const auto& x = carried[turn++ % std::size(carried)];
    add(apply(difference, b.op, x));
    add(apply(x, b.op, difference));
    for (const auto& inner : {apply(difference, b.op, leaf(b.right)), apply(leaf(b.left), b.op, difference)}) {
      add(apply(inner, "+", x));
      add(apply(x, "+", inner));
    }
  }
  return all;
}

// A Word with a constant of 32768 to 65535 (a long in C) under each of
// the operators that keep it in 16 bits, on either side, then in a
// difference and under minus, where a long would go below 0: it is the
// Word's 16 bits wherever it goes.
std::vector<Expression> MaskedWordExpressions() {
  const auto leaf = [](const Term& t) { return Leaf(t); };
  const Node w1 = leaf({"w1", 'w', 100}), w2 = leaf({"w2", 'w', 50000}), w5 = leaf({"w5", 'w', 40000});
  std::vector<Expression> all;
  const auto add = [&](const std::function<Node(bool)>& made) { AddBuilt(all, made); };
  for (const char* op : {"And", "Or", "Xor", "\\", "Mod"}) {
    for (const Term& k : {Term{"65535", 'c', 65535}, Term{"&H8000", 'c', 32768}, Term{"40000", 'c', 40000}}) {
      const auto masked = [&](bool onLeft, bool wide) {
        return onLeft ? Apply(w5, op, leaf(k), wide) : Apply(leaf(k), op, w2, wide);
      };
      for (const bool onLeft : {true, false}) {
        add([&](bool wide) { return Apply(masked(onLeft, wide), "-", w2, wide); });
        add([&](bool wide) { return Apply(w1, "-", masked(onLeft, wide), wide); });
        add([&](bool wide) { return Negated(masked(onLeft, wide)); });
      }
    }
  }
  return all;
}

// Values a wide place keeps the carry of, whose low byte, truth and 16 bits
// are not those a narrow place computes: each goes into every consumer.
std::vector<Expression> CarryShowingExpressions() {
  const Node w2 = Leaf({"w2", 'w', 50000}), w5 = Leaf({"w5", 'w', 40000});
  const auto sum = [&](bool wide) { return Apply(w5, "+", w2, wide); };
  std::vector<Expression> all;
  AddBuilt(all, [&](bool wide) { return Apply(sum(wide), "\\", Leaf({"3", 'c', 3}), wide); });
  AddBuilt(all, [&](bool wide) { return Apply(sum(wide), "\\", Leaf({"65536", 'c', 65536}), wide); });
  AddBuilt(all, [&](bool wide) { return Apply(sum(wide), ">>", Leaf({"16", 'c', 16}), wide); });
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

// A debugout line of the record: the id and the value's bytes, whose
// printable runs it shows quoted, the id's among them.
std::string DebugLine(int id, std::int64_t v, int count) {
  std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(id)};
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  return "debug: " + RecordBytes(bytes);
}

// One program of the table: its statements, the procedures after them and
// the record its consumers that show or send a value leave.
struct Program {
  std::string main, procedures;
  std::vector<std::string> expected, checks;
  std::vector<std::size_t> expectedCheck;  // the check of each expected line
  int debugIds = 1;  // Fail's own
  std::vector<hostrun::AdcValues> adc;  // what the analog inputs read
};

constexpr int kConsumers = 32;
// The consumers of a call's value: a persistent variable (27 to 31) takes none.
constexpr int kCallConsumers = 27;

// The persistent variables, consumers 27 to 31: each stores the value as the
// variable its plain type names does, read back through one. A
// PersistentFloat takes no integer value but a constant: the value goes in
// through a float operation, whose operands its place reads.
struct PersistentPlace {
  const char* name;  // as kDeclarations declares it
  const char* what;
  const char* readBack;  // the variable of its plain type it is read back through
  int address;           // of its first byte
  char kind;             // b Byte, i Integer, l Long, d DWord, f Float
};
const PersistentPlace kPersistentPlaces[] = {
    {"pb", "a PersistentByte", "rb", 0, 'b'},  {"pn", "a PersistentInteger", "ri", 1, 'i'},
    {"pl", "a PersistentLong", "rl", 3, 'l'},  {"pd", "a PersistentDWord", "rd", 7, 'd'},
    {"pf", "a PersistentFloat", "rf", 11, 'f'},
};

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
      // A bracket after debugout would open its item list: a plus sign comes first.
      m += "    debugout " + std::string(e.text[0] == '(' ? "+" : "") + e.text + "\n";
      const Node& v = e.wide;
      p.expected.push_back(DebugLine(++p.debugIds, v.value, v.type == kI || v.type == kW ? 2 : 4));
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
    case 24:
      what = "a comparison into a Byte";
      check("rb = (" + compared + " = " + wideValue + ")", "rb", "1");
      break;
    case 25:
      what = "a condition of its own";
      check("rg = False\n    If " + e.text + " Then rg = True", "rg", e.wide.value != 0 ? "True" : "False");
      break;
    case 27: case 28: case 29: case 30: case 31: {
      // A persistent variable is the place its plain type is, narrow or wide;
      // the run records each byte it stores.
      const PersistentPlace& place = kPersistentPlaces[k - 27];
      what = place.what;
      const bool isFloat = place.kind == 'f';
      const int bytes = place.kind == 'b' ? 1 : place.kind == 'i' ? 2 : 4;
      const std::string stored = place.kind == 'b'   ? narrow(8, false)
                                 : place.kind == 'i' ? narrow(16, true)
                                 : isFloat           ? FloatText(e.wide.value)
                                                     : wide(32, place.kind == 'l');
      const std::string value = isFloat ? "(" + e.text + ") * 1.0" : e.text;
      // It is read back through a variable: a comparison takes no persistent operand.
      check(std::string(place.name) + " = " + value + "\n    " + place.readBack + " = " + place.name, place.readBack,
            stored);
      std::uint64_t bits = static_cast<std::uint64_t>(bytes == 4 ? e.wide.value : e.narrow.value);
      if (isFloat) {
        const float f = static_cast<float>(e.wide.value);
        std::uint32_t fb;
        std::memcpy(&fb, &f, sizeof fb);
        bits = fb;
      }
      for (int i = 0; i < bytes; ++i)
        p.expected.push_back("poke " + std::to_string(place.address + i) + ": " + std::to_string((bits >> (8 * i)) & 0xFF));
      break;
    }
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
  scenario.adc = p.adc;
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

// The expressions of a table, each into its consumers, gathered into
// programs of about 220 checks after the statements of `start`, each run as a
// case of its own.
using Table = std::vector<std::pair<Expression, std::vector<int>>>;
std::vector<Program> Gathered(const Table& table, const Program& start) {
  constexpr std::size_t kChecksPerProgram = 220;
  std::vector<Program> all;
  Program p = start;
  int debugChecks = 0;
  for (std::size_t j = 0; j < table.size(); ++j) {
    for (const int k : table[j].second) {
      AddCheck(p, table[j].first, k);
      if (k == 17) ++debugChecks;
    }
    if (p.checks.size() >= kChecksPerProgram || debugChecks >= 240 || j + 1 == table.size()) {
      all.push_back(std::move(p));
      p = start;
      debugChecks = 0;
    }
  }
  return all;
}

// Consumers of a wide place, where a carry or a sign shows.
constexpr int kWide[] = {4, 6, 8, 10, 12, 15, 16, 17, 18, 21, 5, 9};

// Each expression goes into four consumers, turn by turn, so that every
// operator and every pair of types meets every consumer across the table.
const std::vector<Program>& TablePrograms() {
  static const std::vector<Program> programs = [] {
    // The pairs go into four consumers each; the generated expressions into
    // two, one of them a wide place.
    Table table;
    const std::vector<Expression> pairs = TableExpressions();
    for (std::size_t j = 0; j < pairs.size(); ++j) {
      std::vector<int> consumers;
      for (std::size_t turn = 0; turn < 4; ++turn) consumers.push_back(static_cast<int>((j + 5 * turn) % kConsumers));
      table.push_back({pairs[j], consumers});
    }
    std::vector<Expression> generated = FedExpressions();
    for (Expression& e : NestedExpressions()) generated.push_back(std::move(e));
    for (std::size_t j = 0; j < generated.size(); ++j)
      table.push_back({generated[j], {static_cast<int>(j % kConsumers), kWide[j % std::size(kWide)]}});
    // Into a Long, a comparison, debugout and one more wide place each (a
    // masked Word into one more place as well).
    const std::vector<Expression> wrapped = WrappedBesideCarriedExpressions();
    for (std::size_t j = 0; j < wrapped.size(); ++j) table.push_back({wrapped[j], {4, 12, 17, kWide[j % std::size(kWide)]}});
    for (const Expression& e : CarryShowingExpressions()) {
      std::vector<int> every(kConsumers);
      std::iota(every.begin(), every.end(), 0);
      table.push_back({e, every});
    }
    const std::vector<Expression> masked = MaskedWordExpressions();
    for (std::size_t j = 0; j < masked.size(); ++j)
      table.push_back({masked[j], {4, 12, 17, kWide[j % std::size(kWide)], static_cast<int>(j % kConsumers)}});
    return Gathered(table, Program());
  }();
  return programs;
}

class IntegerTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(IntegerTable, EveryOperatorIntoEveryConsumerAsTheRuleGives) {
  EXPECT_EQ(RunProgram(TablePrograms()[GetParam()]), "");
}

INSTANTIATE_TEST_SUITE_P(IntegerValues, IntegerTable, ::testing::Range(std::size_t{0}, TablePrograms().size()));

// A System function's value at an edge of its run-time routine's C type,
// where a value of the catalog's narrower type would differ, and how the run
// reaches it: one for every System function that gives a value.
struct SystemEdge {
  const char* function;  // as the System definition names it
  const char* call;
  std::int64_t value;     // what the routine gives there
  const char* start = "";  // Main's statements before, and the record they leave
  std::vector<std::string> startRecord = {};
  std::vector<hostrun::AdcValues> adc = {};
};
const SystemEdge kSystemEdges[] = {
    {"ABS", "ABS(-2147483647)", 2147483647},
    {"ADCREAD", "ADCREAD(AN0)", 65535, "", {}, {{0, {65535}}}},
    {"PEEK", "PEEK(300)", 0, "    POKE 300, 0\n", {"poke 300: 0"}},
};

// The C text of each System function that gives a value, by its name in
// upper case: the System definition's functions with a return type.
std::map<std::string, std::string> SystemFunctionTemplates() {
  catalog::CModule system;
  if (system.ReadDefinitionFile(std::string(BRISBC_DEFINITIONS) + "/System.txt") != 1) return {};
  std::map<std::string, std::string> functions;
  for (const auto& r : system.returnTypes)
    for (const auto& m : system.methods)
      if (plat::EqualsNoCase(m.head, plat::Utf16ToUtf8(r.name)))
        functions[plat::ToUpperAscii(m.head)] = m.templateText;
  return functions;
}

// The term kind of a value of the C type that the board's run-time header
// gives the routine a template calls first; 0 for none of the table's kinds.
char RoutineKind(const std::string& templateText) {
  static const brisbc::CPrototypes routines =
      brisbc::ReadCPrototypes(hostrun::FileText(std::string(BRISBC_TARGET_INCLUDE) + "/_Header16.H"));
  const std::size_t open = templateText.find('(');
  const auto routine = routines.find(templateText.substr(0, open));
  if (open == std::string::npos || routine == routines.end()) return 0;
  switch (brisbc::TypeCodeOfCType(routine->second.result)) {
    case brisbc::kTypeByte: return 'b';
    case brisbc::kTypeShort: return 's';
    case brisbc::kTypeInteger: return 'i';
    case brisbc::kTypeWord: return 'w';
    case brisbc::kTypeLong: return 'l';
    case brisbc::kTypeDword: return 'd';
    default: return 0;
  }
}

TEST(IntegerValues, EverySystemFunctionHasAnEdgeOfItsRoutinesCType) {
  const std::map<std::string, std::string> functions = SystemFunctionTemplates();
  ASSERT_FALSE(functions.empty()) << "the System definition gives no function a value";
  for (const auto& [name, templateText] : functions) {
    const auto edge = std::find_if(std::begin(kSystemEdges), std::end(kSystemEdges),
                                   [&](const SystemEdge& e) { return name == e.function; });
    EXPECT_NE(edge, std::end(kSystemEdges)) << name << " gives a value: give it an edge in kSystemEdges";
    EXPECT_NE(RoutineKind(templateText), 0) << name << ": " << templateText
                                            << " calls no routine of an integer type the header declares";
  }
}

// Each System function's value at its edge, as a value of its routine's C
// type: alone into every consumer, and beside values at their types' edges
// under every operator, shifted and negated, into a consumer and a wide place.
std::vector<Program> SystemFunctionPrograms() {
  static const Term kBeside[] = {
      {"b2", 'b', 255},     {"s3", 's', -128}, {"i3", 'i', -32768},       {"i4", 'i', 32767},
      {"w3", 'w', 65535},   {"w4", 'w', 0},    {"l1", 'l', -100000},      {"l3", 'l', 7},
      {"d2", 'd', 4294967295}, {"2", 'c', 2},  {"-1", 'c', -1},           {"40000", 'c', 40000},
  };
  const std::map<std::string, std::string> functions = SystemFunctionTemplates();
  std::vector<Program> all;
  for (const SystemEdge& edge : kSystemEdges) {
    const auto found = functions.find(edge.function);
    const char kind = found == functions.end() ? 0 : RoutineKind(found->second);
    if (kind == 0) continue;  // EverySystemFunctionHasAnEdgeOfItsRoutinesCType tells
    const Node value = Leaf({edge.call, kind, edge.value});
    Table table;
    const auto add = [&](const Node& narrow, const Node& wide) {
      if (!narrow.ok || !wide.ok) return;
      const std::size_t j = table.size();
      table.push_back({{wide.text, false, narrow, wide},
                       {static_cast<int>(j % kCallConsumers), kWide[j % std::size(kWide)]}});
    };
    for (const Term& t : kBeside)
      for (const char* op : kOperators) {
        add(Apply(value, op, Leaf(t), false), Apply(value, op, Leaf(t), true));
        add(Apply(Leaf(t), op, value, false), Apply(Leaf(t), op, value, true));
      }
    for (const char* op : {"<<", ">>"})
      for (const char* k : kShiftCounts) {
        const Node count = Leaf({k, 'c', std::stoll(k)});
        add(Apply(value, op, count, false), Apply(value, op, count, true));
      }
    add(Negated(value), Negated(value));
    for (int k = 0; k < kCallConsumers; ++k) table.push_back({{value.text, false, value, value}, {k}});
    Program start;
    start.main = edge.start;
    start.expected = edge.startRecord;
    start.checks.push_back(std::string("the start of ") + edge.call);
    start.expectedCheck.resize(start.expected.size(), 0);
    start.adc = edge.adc;
    for (Program& p : Gathered(table, start)) all.push_back(std::move(p));
  }
  return all;
}

const std::vector<Program>& SystemPrograms() {
  static const std::vector<Program> programs = SystemFunctionPrograms();
  return programs;
}

class SystemFunctionTable : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SystemFunctionTable, AValueIsOfItsRoutinesCTypeWhereverItGoes) {
  EXPECT_EQ(RunProgram(SystemPrograms()[GetParam()]), "");
}

INSTANTIATE_TEST_SUITE_P(IntegerValues, SystemFunctionTable, ::testing::Range(std::size_t{0}, SystemPrograms().size()));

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
                             "Dim j As Integer, k As Long, d As DWord, r As Long, f As Float, s As Short\n"
                             "Dim t0 As Word, elapsed As Word, count As Byte\n"
                             "Dim pb As PersistentByte, pn As PersistentInteger\n"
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
      {"w = w << (j + 1)", "w=_SHL16(w,(j+1));"},
      {"w = w >> (j + 1)", "w=_SHR16(w,(j+1));"},
      {"i = i >> (j + 1)", "i=_SHRS16(i,(j+1));"},
      {"i = i << (j + 1)", "i=(int)_SHL16(i,(j+1));"},
      {"k = k << (j + 1)", "k=(long)_SHL32(k,((long)(j)+1));"},
      {"d = w << (j + 1)", "d=_SHL32((unsigned long)(w),((long)(j)+1));"},
      {"d = w << j", "d=((unsigned long)(j)<32?(unsigned long)(w)<<j:0);"},
      {"i = i >> j", "i=((unsigned long)(j)<16?i>>j:i>>15);"},
  };
  for (const auto& form : kForms) {
    CompiledProgram p("Dim w As Word, i As Integer, j As Integer, k As Long, d As DWord\nSub Main()\n    " +
                      std::string(form.statement) + "\nEnd Sub\n");
    EXPECT_EQ(p.Statements(), std::vector<std::string>{form.c}) << form.statement << "\n" << p.c.run.err;
  }
}

// A count that is an expression or a call is read once and guarded as a
// variable's is.
const char* const kCount = "Function Cnt() As Integer\n    count += 1\n    Return j + 1\nEnd Function\n";
const FormCase kAComputedShiftCountIsReadOnceAndKeptWithinTheWidth[] = {
      {"a sum past a Word's bits", "    j = 15\n    w = w << (j + 1)\n    r = w\n    debugout r", {LongRecord(1, 0)}},
      {"a sum past a Word's bits, right", "    j = 15\n    w = w >> (j + 1)\n    r = w\n    debugout r",
       {LongRecord(1, 0)}},
      {"a negative Integer past its bits", "    j = 16\n    i = -300\n    r = i >> (j + 1)\n    debugout r",
       {LongRecord(1, -1)}},
      {"a Long within its bits", "    j = 3\n    k = -5\n    r = k << (j + 1)\n    debugout r", {LongRecord(1, -80)}},
      {"a call, once", "    j = 15\n    w = w << Cnt()\n    r = w + count\n    debugout r", {LongRecord(1, 1)},
       kCount},
      {"a call within the bits", "    j = 2\n    d = w1 << Cnt()\n    debugout d, count",
       {"debug: 1" + Bytes(320000, 4) + Bytes(1, 1)}, kCount},
};
INSTANTIATE_TEST_SUITE_P(AComputedShiftCountIsReadOnceAndKeptWithinTheWidth, IntegerValues,
                         ::testing::ValuesIn(kAComputedShiftCountIsReadOnceAndKeptWithinTheWidth), FormName);

// The run-time's shifts by a computed count at the last count within their
// width and past it, each in the width of its operand.
const FormCase kARunTimeShiftAtAndPastItsLastBit[] = {
      {"a Word left by 15", "    j = 14\n    w = 3\n    w = w << (j + 1)\n    r = w\n    debugout r",
       {LongRecord(1, 32768)}},
      {"a Word right by 15", "    j = 14\n    w = w >> (j + 1)\n    r = w\n    debugout r", {LongRecord(1, 1)}},
      {"a negative Integer right past its bits",
       "    j = 16\n    i = -300\n    i = i >> (j + 1)\n    r = i\n    debugout r", {LongRecord(1, -1)}},
      {"an Integer right past its bits", "    j = 16\n    i = i >> (j + 1)\n    r = i\n    debugout r",
       {LongRecord(1, 0)}},
      {"a DWord right by 31", "    j = 30\n    d = 4294967295\n    d = d >> (j + 1)\n    debugout d",
       {LongRecord(1, 1)}},
      {"a DWord right past its bits", "    j = 31\n    d = 4294967295\n    d = d >> (j + 1)\n    debugout d",
       {LongRecord(1, 0)}},
      {"a negative Long right by 31", "    j = 30\n    k = -5\n    k = k >> (j + 1)\n    debugout k",
       {LongRecord(1, -1)}},
      {"a Long right by 31", "    j = 30\n    k = 2147483647\n    k = k >> (j + 1)\n    debugout k",
       {LongRecord(1, 0)}},
      {"a negative Long right past its bits", "    j = 31\n    k = -5\n    k = k >> (j + 1)\n    debugout k",
       {LongRecord(1, -1)}},
      {"a Long right past its bits", "    j = 31\n    k = 2147483647\n    k = k >> (j + 1)\n    debugout k",
       {LongRecord(1, 0)}},
      // Every count past the width gives the sign: the lowest Integer keeps none of its bits shifted by 14.
      {"the lowest Integer right past its bits",
       "    j = 16\n    i = -32768\n    i = i >> (j + 1)\n    r = i\n    debugout r", {LongRecord(1, -1)}},
      {"a DWord left by 31", "    j = 30\n    d = 1\n    d = d << (j + 1)\n    debugout d", {LongRecord(1, 2147483648LL)}},
      {"a DWord left past its bits", "    j = 31\n    d = 1\n    d = d << (j + 1)\n    debugout d", {LongRecord(1, 0)}},
      {"a Long left by 31", "    j = 30\n    k = 1\n    k = k << (j + 1)\n    d = k\n    debugout d",
       {LongRecord(1, 2147483648LL)}},
};
INSTANTIATE_TEST_SUITE_P(ARunTimeShiftAtAndPastItsLastBit, IntegerValues,
                         ::testing::ValuesIn(kARunTimeShiftAtAndPastItsLastBit), FormName);

// Minus of a value that cannot be negative is the difference 0 - w of the
// board's 16 bits; what is computed from such a difference stays in them up
// to its consumer.
const FormCase kAWordsDifferenceAndWhatIsComputedFromItStayInSixteenBits[] = {
      {"minus a Word into a Long", "    w = 40000\n    r = -w\n    debugout r", {LongRecord(1, 25536)}},
      {"minus a Word compared", "    w = 40000\n    If -w < 0 Then r = 1\n    debugout r", {LongRecord(1, 0)}},
      {"minus a difference", "    r = -(w2 - w1)\n    debugout r", {LongRecord(1, 10000)}},
      {"a sum over a difference into a Long",
       "    w1 = 65\n    w2 = 1430\n    r = (w1 - w2 + 1440) Mod 1440\n    debugout r", {LongRecord(1, 75)}},
      {"a sum over a difference into a Word",
       "    w1 = 65\n    w2 = 1430\n    w = (w1 - w2 + 1440) Mod 1440\n    r = w\n    debugout r",
       {LongRecord(1, 75)}},
      {"a sum over a difference compared",
       "    w1 = 65\n    w2 = 1430\n    If w1 - w2 + 1440 > 65535 Then r = 1\n    debugout r", {LongRecord(1, 0)}},
      {"a sum of Words keeps its carry", "    r = (w1 + w2) Mod 100000\n    debugout r", {LongRecord(1, 70000)}},
      {"beside a sum that would keep its carry", "    r = (w2 - w1) + (w1 + w2)\n    debugout r", {LongRecord(1, 60000)}},
      {"beside a product that would keep its carry", "    r = (w1 - w2) + w1 * 2\n    debugout r",
       {LongRecord(1, 24464)}},
      {"beside a sum, compared", "    If (w1 - w2) + (w1 + w2) = 14464 Then r = 1\n    debugout r", {LongRecord(1, 1)}},
      {"beside a sum, sent", "    debugout +(w2 - w1) + (w1 + w2)", {"debug: 1" + Bytes(60000, 2)}},
      {"on the right of a sum over it into a Long",
       "    w = 65\n    t0 = 1430\n    r = (1440 + (w - t0)) Mod 1440\n    debugout r", {LongRecord(1, 75)}},
      // A carrying value inside a further operator gives its 16 bits beside a difference as well.
      {"beside a sum Or a constant", "    hi = 40000\n    lo = 30000\n    r = ((hi + lo) Or 1) + (w1 - w2)\n    debugout r",
       {LongRecord(1, 14465)}},
      {"beside a sum times a constant", "    hi = 40000\n    lo = 30000\n    r = (hi + lo) * 2 + (w1 - w2)\n    debugout r",
       {LongRecord(1, 18928)}},
      {"beside a sum shifted", "    hi = 40000\n    lo = 30000\n    r = (w1 - w2) + ((hi + lo) << 1)\n    debugout r",
       {LongRecord(1, 18928)}},
      // A constant that fits in 16 bits keeps the difference in them, whatever its size and however written.
      {"times 2", "    r = (w2 - w1) * 2\n    debugout r", {LongRecord(1, 45536)}},
      {"And &HFFFF, times 2", "    r = ((w2 - w1) And &HFFFF) * 2\n    debugout r", {LongRecord(1, 45536)}},
      {"65535 And it, times 2", "    r = (65535 And (w2 - w1)) * 2\n    debugout r", {LongRecord(1, 45536)}},
      {"Or &H8000, plus a Word", "    r = ((w2 - w1) Or &H8000) + w1\n    debugout r", {LongRecord(1, 30000)}},
      {"Xor 32768, plus a Word", "    r = ((w2 - w1) Xor 32768) + w1\n    debugout r", {LongRecord(1, 62768)}},
      {"Mod 60000, plus a Word", "    r = ((w2 - w1) Mod 60000) + w1\n    debugout r", {LongRecord(1, 30000)}},
      {"divided by 40000, minus 2", "    r = ((w2 - w1) \\ 40000) - 2\n    debugout r", {LongRecord(1, 65535)}},
      {"a Word's 16 bits Or &H8000, plus a Word",
       "    hi = 40000\n    lo = 30000\n    r = (w2 - w1) + ((hi + lo) Or &H8000)\n    debugout r", {LongRecord(1, 27232)}},
};
INSTANTIATE_TEST_SUITE_P(AWordsDifferenceAndWhatIsComputedFromItStayInSixteenBits, IntegerValues,
                         ::testing::ValuesIn(kAWordsDifferenceAndWhatIsComputedFromItStayInSixteenBits), FormName);

// A Word with a constant of 32768 to 65535 is a Word wherever it goes: a
// mask that changes no bit leaves the value the Word's own.
const FormCase kAMaskedWordIsAWordWhereverItGoes[] = {
      {"And &HFFFF minus a Word into a Long", "    w = 500\n    t0 = 65000\n    r = (w And &HFFFF) - t0\n    debugout r",
       {LongRecord(1, 1036)}},
      {"And &HFFFF minus a Word compared",
       "    w = 500\n    t0 = 65000\n    If (w And &HFFFF) - t0 > 1000 Then r = 1\n    debugout r", {LongRecord(1, 1)}},
      {"And &HFF00 minus a constant", "    w = 0\n    r = (w And &HFF00) - 1000\n    debugout r", {LongRecord(1, 64536)}},
      {"minus a Word And &HFFFF", "    r = -(w1 And &HFFFF)\n    debugout r", {LongRecord(1, 25536)}},
      {"Mod 60000 minus a Word", "    w = 29900\n    r = (w Mod 60000) - w2\n    debugout r", {LongRecord(1, 65436)}},
      {"divided by 40000 minus a constant into a DWord", "    d = (w \\ 40000) - 2\n    debugout d",
       {LongRecord(1, 65535)}},
};
INSTANTIATE_TEST_SUITE_P(AMaskedWordIsAWordWhereverItGoes, IntegerValues,
                         ::testing::ValuesIn(kAMaskedWordIsAWordWhereverItGoes), FormName);

// An And, Or or Xor with a constant goes into a narrower place as the board
// narrows it; the chip's C compiler refuses the constant bits it folds
// narrowed implicitly.
const FormCase kAnAndOrXorWithAConstantGoesIntoANarrowerPlace[] = {
      {"an Integer from a Byte Or 65535", "    count = 7\n    i = count Or 65535\n    r = i\n    debugout r",
       {LongRecord(1, -1)}},
      {"a Byte from a Word And 65280", "    count = w And 65280\n    r = count\n    debugout r", {LongRecord(1, 0)}},
      {"a Byte from a Word Or 65280", "    count = w Or 65280\n    r = count\n    debugout r", {LongRecord(1, 80)}},
      {"a Byte added to", "    count = 1\n    count += w And 65280\n    r = count\n    debugout r",
       {LongRecord(1, 1)}},
      {"a Word argument", "    KeepW(i Or 65535)\n    debugout r", {LongRecord(1, 65535)},
       "Sub KeepW(ByVal v As Word)\n    r = v\nEnd Sub\n"},
      {"a Byte Function's value", "    r = Low()\n    debugout r", {LongRecord(1, 80)},
       "Function Low() As Byte\n    Return w Xor 65280\nEnd Function\n"},
      {"a For counter's start", "    For count = w And 65280 To 0\n        r += 1\n    Next\n    debugout r",
       {LongRecord(1, 1)}},
      {"a Byte divided by it, whole", "    count = 200\n    count \\= w And 65280\n    r = count\n    debugout r",
       {LongRecord(1, 0)}},
      {"a PersistentByte from a Word And &HFF00", "    pb = w And &HFF00\n    r = pb\n    debugout r",
       {"poke 0: 0", LongRecord(1, 0)}},
      {"a PersistentInteger from a Byte Or 65535", "    count = 7\n    pn = count Or 65535\n    r = pn\n    debugout r",
       {"poke 1: 255", "poke 2: 255", LongRecord(1, -1)}},
};
INSTANTIATE_TEST_SUITE_P(AnAndOrXorWithAConstantGoesIntoANarrowerPlace, IntegerValues,
                         ::testing::ValuesIn(kAnAndOrXorWithAConstantGoesIntoANarrowerPlace), FormName);

// A System function's value goes on in the width its C routine gives it.
const FormCase kASystemFunctionsValueKeepsTheWidthOfItsRoutine[] = {
      {"ABS into debugout", "    debugout ABS(w1 + w2)", {LongRecord(1, 70000)}},
      {"ABS displayed", "    lcd.display(ABS(w1 + w2))", {"lcd 2: print \"70000\""}},
      {"ABS of a Short's lowest value", "    s = -128\n    r = ABS(s)\n    debugout r", {LongRecord(1, 128)}},
      {"ABS of a Short's lowest value, times 16777216",
       "    s = -128\n    f = ABS(s) * 16777216\n    If ABS(s) * 16777216 > 2147483647 Then r = 1\n    debugout f, r",
       {"debug: 1" + Bytes(0x4F000000, 4) + Bytes(1, 4)}},
};
INSTANTIATE_TEST_SUITE_P(ASystemFunctionsValueKeepsTheWidthOfItsRoutine, IntegerValues,
                         ::testing::ValuesIn(kASystemFunctionsValueKeepsTheWidthOfItsRoutine), FormName);

// A For counter starts where an assignment puts the start, and runs from there.
const FormCase kAForCounterRunsFromWhereItsStartPutsIt[] = {
      {"an Integer from a Word", "    w = 65530\n    For i = w To 10\n        r += 1\n    Next\n    debugout r",
       {LongRecord(1, 17)}},
      {"an Integer from a Word difference",
       "    w1 = 1\n    w2 = 10000\n    For j = w1 - w2 To -9998\n        r += 1\n    Next\n    debugout r",
       {LongRecord(1, 2)}},
      {"a Long from a DWord past 2147483647",
       "    d = 4294967290\n    For k = d To 5\n        r += 1\n    Next\n    debugout r", {LongRecord(1, 12)}},
      {"stepping up from a Word",
       "    w = 65530\n    For i = w To 10 Step 2\n        r += 1\n    Next\n    debugout r", {LongRecord(1, 9)}},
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
      body("    Do While count < 3\n        If (TIMER And &HFFFF) - t0 >= 300 Then\n            t0 = TIMER\n"
           "            count += 1\n        End If\n        PAUSE 10\n    Loop\n"),
  };
const FormCase kElapsedTimeRunsAcrossTheTimersWrap[] = {
      {"in place, in an If", everySecond[0].c_str(), {"debug: 1 3"}, kDeclared},
      {"through a Word, in an If", everySecond[1].c_str(), {"debug: 1 3"}, kDeclared},
      {"in place, in a Do While", everySecond[2].c_str(), {"debug: 1 3"}, kDeclared},
      {"through a Word, in a Do While", everySecond[3].c_str(), {"debug: 1 3"}, kDeclared},
      {"masked, in an If", everySecond[4].c_str(), {"debug: 1 3"}, kDeclared},
};
INSTANTIATE_TEST_SUITE_P(ElapsedTimeRunsAcrossTheTimersWrap, IntegerValues,
                         ::testing::ValuesIn(kElapsedTimeRunsAcrossTheTimersWrap), FormName);

}  // namespace
}  // namespace brisbc_test
