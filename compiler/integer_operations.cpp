#include "integer_operations.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>

#include "number_text.h"
#include "types.h"

namespace brisbc {

namespace {

constexpr std::int64_t kIntLow = -32768, kIntHigh = 32767, kWordHigh = 65535;
constexpr std::int64_t kLongLow = -2147483648LL, kLongHigh = 2147483647LL, kDwordHigh = 4294967295LL;

bool IsComparison(std::string_view op) {
  return op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
}

// The comparison that holds with its operands swapped.
std::string_view Mirrored(std::string_view op) {
  if (op == "<") return ">";
  if (op == ">") return "<";
  if (op == "<=") return ">=";
  if (op == ">=") return "<=";
  return op;
}


// The values a C type holds.
IntegerValue TypeValues(int cType) {
  switch (cType) {
    case kTypeWord: return {kTypeWord, 0, kWordHigh};
    case kTypeLong: return {kTypeLong, kLongLow, kLongHigh};
    case kTypeDword: return {kTypeDword, 0, kDwordHigh};
    default: return {kTypeInteger, kIntLow, kIntHigh};
  }
}

bool Within(const IntegerValue& v, std::int64_t low, std::int64_t high) { return v.low >= low && v.high <= high; }

// The type C's arithmetic takes two operands to, where int is 16 bits and
// long 32 (so that long holds every unsigned int).
int Converted(int a, int b) {
  if (a == kTypeDword || b == kTypeDword) return kTypeDword;
  if (a == kTypeLong || b == kTypeLong) return kTypeLong;
  if (a == kTypeWord || b == kTypeWord) return kTypeWord;
  return kTypeInteger;
}

// The values low..high in C type `cType`: themselves where it holds them,
// else every value of the type, which wraps them.
IntegerValue InType(int cType, std::int64_t low, std::int64_t high) {
  const IntegerValue all = TypeValues(cType);
  if (low >= all.low && high <= all.high) return {cType, low, high};
  return all;
}

std::int64_t Clamped(__int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

// The values a sum, difference or product of operands in a and b may take, whole.
void WholeRange(const IntegerValue& a, std::string_view op, const IntegerValue& b, std::int64_t& low,
                std::int64_t& high) {
  const __int128 a0 = a.low, a1 = a.high, b0 = b.low, b1 = b.high;
  if (op == "+") {
    low = Clamped(a0 + b0), high = Clamped(a1 + b1);
  } else if (op == "-") {
    low = Clamped(a0 - b1), high = Clamped(a1 - b0);
  } else {
    const __int128 p[] = {a0 * b0, a0 * b1, a1 * b0, a1 * b1};
    low = Clamped(std::min({p[0], p[1], p[2], p[3]}));
    high = Clamped(std::max({p[0], p[1], p[2], p[3]}));
  }
}

// The values of a division, remainder or bitwise operation: bounded where
// both operands are at least 0, else every value of its type.
IntegerValue OtherValues(int cType, const IntegerValue& a, std::string_view op, const IntegerValue& b) {
  if (a.low < 0 || b.low < 0) {
    // And with a value of at least 0 keeps at most its bits.
    if (op == "&" && (a.low >= 0 || b.low >= 0)) return InType(cType, 0, a.low >= 0 ? a.high : b.high);
    return TypeValues(cType);
  }
  if (op == "&") return InType(cType, 0, std::min(a.high, b.high));
  if (op == "|" || op == "^") {
    std::int64_t all = 0;
    while (all < std::max(a.high, b.high)) all = all * 2 + 1;
    return InType(cType, 0, all);
  }
  return InType(cType, 0, a.high);  // "/" and "%"
}

// A value of a type narrower than int, which C promotes, or a constant.
bool Promoted(const Operand& o) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) return true;
  switch (NormaliseType(o.type)) {
    case kTypeByte: case kTypeCharLiteral: case kTypeShort: case kTypeBoolean: case kTypeBit: return true;
    default: return false;
  }
}

// A C name alone: an identifier, without an index, a call or an operator.
bool IsName(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The C cast to a wide type.
std::string WideCast(int cType, std::string_view text) {
  return cType == kTypeDword ? "(unsigned long)(" + std::string(text) + ")" : AsLong(text);
}

// The wide type that holds low..high; 0 where neither does.
int WideHolding(std::int64_t low, std::int64_t high) {
  if (low >= kLongLow && high <= kLongHigh) return kTypeLong;
  if (low >= 0 && high <= kDwordHigh) return kTypeDword;
  return 0;
}

constexpr IntegerValue kTruth{kTypeInteger, 0, 1};

IntegerOperation Described(std::string text, int type, const IntegerValue& v) {
  IntegerOperation r;
  r.text = std::move(text);
  r.type = type;
  r.low = v.low;
  r.high = v.high;
  r.wrapped = v.wrapped && type == kTypeWord;
  return r;
}

// An operation that keeps a carry only because its place is wide.
IntegerOperation Carried(IntegerOperation r) {
  r.carried = true;
  return r;
}

// The values v, computed from a value that stays in the board's 16 bits.
IntegerValue Wrapped(IntegerValue v, bool wrapped) {
  v.wrapped = wrapped;
  return v;
}

}  // namespace

IntegerValue Describe(const Operand& o) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) {
    const std::int64_t v = ConstantTextValue(o.text);
    const int cType = v >= kIntLow && v <= kIntHigh ? kTypeInteger : v >= kLongLow && v <= kLongHigh ? kTypeLong
                                                                                                      : kTypeDword;
    return {cType, v, v};
  }
  IntegerValue v;
  switch (NormaliseType(o.type)) {
    case kTypeByte: case kTypeCharLiteral: v = {kTypeInteger, 0, 255}; break;
    case kTypeShort: v = {kTypeInteger, -128, 127}; break;
    case kTypeBoolean: case kTypeBit: v = {kTypeInteger, 0, 1}; break;
    case kTypeWord: v = TypeValues(kTypeWord); break;
    case kTypeLong: v = TypeValues(kTypeLong); break;
    case kTypeDword: case kTypeMixed: v = TypeValues(kTypeDword); break;
    default: v = TypeValues(kTypeInteger); break;
  }
  if (o.low <= o.high) v = InType(v.cType, o.low, o.high);
  v.wrapped = o.wrapped && v.cType == kTypeWord;
  return v;
}

std::string Joined(std::string_view left, std::string_view op, std::string_view right) {
  const auto isSign = [](char c) { return c == '-' || c == '+'; };
  const bool apart = !op.empty() && isSign(op.back()) && !right.empty() && isSign(right.front());
  std::string text;
  text.reserve(left.size() + op.size() + (apart ? 1 : 0) + right.size());
  text.append(left).append(op);
  if (apart) text += ' ';
  text.append(right);
  return text;
}

int IntegerClass(const Operand& o) { return Describe(o).cType; }

bool PromotedMayPassInt(const Operand& left, std::string_view op, const Operand& right) {
  if (!Promoted(left) || !Promoted(right)) return false;
  std::int64_t low, high;
  WholeRange(Describe(left), op, Describe(right), low, high);
  return low < kIntLow || high > kIntHigh;
}

namespace {
// An operation with a Mixed operand. A comparison of one whose whole value
// the routines reach goes to them; a sum, difference, product, left shift or
// bitwise operation is Mixed, its 32 bits C's unsigned long arithmetic, but an
// And with a value of 0 to 4294967295, whose bits are the whole result; a
// division, a right shift and a comparison without the whole value are refused.
IntegerOperation MixedOperationText(const Operand& left, std::string_view op, const Operand& right) {
  IntegerOperation r;
  const bool onLeft = left.type == kTypeMixed;
  const Operand& mixed = onLeft ? left : right;
  const Operand& other = onLeft ? right : left;
  const bool both = other.type == kTypeMixed;
  const IntegerValue o = Describe(other);
  if (IsComparison(op)) {
    if (both) {
      r.refusal = "compared with another such value";
      return r;
    }
    if (mixed.mixed.empty()) {
      r.refusal = "compared";
      return r;
    }
    const bool unsignedOther = o.cType == kTypeDword && o.low >= 0;
    r.text = std::string(unsignedOther ? "(_MX_CMPU(" : "(_MX_CMPS(")
                 .append(mixed.mixed)
                 .append(",")
                 .append(unsignedOther ? other.text : AsLong(other.text))
                 .append(")")
                 .append(onLeft ? op : Mirrored(op))
                 .append("0)");
    r.type = kTypeBoolean;
    return r;
  }
  if (op == "/" || op == "%") {
    r.refusal = op == "/" ? "divided" : "taken Mod";
    return r;
  }
  if (op == ">>" || (op == "<<" && right.type == kTypeMixed)) {
    r.refusal = op == ">>" ? "shifted right" : "a shift count";
    return r;
  }
  r.text = Joined(left.text, op, right.text);
  r.type = op == "&" && !both && o.low >= 0 ? kTypeDword : kTypeMixed;
  return r;
}

// A shift. A left shift goes where the product by its power of 2 goes: into
// a wide place whole, else its low bits; no count past the operand's width
// reaches C, whose shift by one is undefined: the bits are all gone (or, a
// negative value shifted right, all its sign's).
IntegerOperation ShiftText(const Operand& left, std::string_view op, const Operand& right, OperationPlace place) {
  IntegerValue a = Describe(left);
  // Shifted by a wrapped count, the value is computed from it as well.
  a.wrapped = a.wrapped || Describe(right).wrapped;
  const int width = a.cType == kTypeLong || a.cType == kTypeDword ? 32 : 16;
  const bool narrow = a.cType == kTypeInteger || a.cType == kTypeWord;
  const bool constantCount = right.kind == kExprConstant && IsIntegerType(right.type);
  // A constant count is taken by its low 8 bits, as a constant shift folds.
  const int count = constantCount ? static_cast<int>(ConstantTextValue(right.text) & 0xFF) : 0;
  const std::string plain = Joined(left.text, op, right.text);
  // No bit is left: the operand is still read, for what its reading does.
  // C's "&" ranks below its comparisons, which may take the shift's value.
  const auto gone = [&] { return "((" + left.text + ")&0)"; };
  // What is left past the width: a negative value shifted right its sign.
  const auto past = [&] { return op == ">>" && a.low < 0 ? Joined(left.text, op, std::to_string(width - 1)) : "0"; };
  // A count that is not a constant reaches C's shift only below the width it
  // shifts in: a variable's is read twice, any other goes once to the
  // run-time's shift of that width, whose bits are unsigned but a negative
  // value's shifted right.
  const auto guarded = [&](const std::string& shifted, const std::string& shiftedLeft, int bits, int cType) {
    if (place.preprocessor) return shifted;
    if (IsName(right.text))
      return "((unsigned long)(" + right.text + ")<" + std::to_string(bits) + "?" + shifted + ":" + past() + ")";
    const bool arithmetic = op == ">>" && a.low < 0;
    std::string call = std::string(op == "<<" ? "_SHL" : arithmetic ? "_SHRS" : "_SHR") + std::to_string(bits) + "(" +
                       shiftedLeft + "," + right.text + ")";
    if (cType == kTypeInteger && !arithmetic) return "(int)" + call;
    if (cType == kTypeLong && !arithmetic) return "(long)" + call;
    return call;
  };
  if (op == ">>") {
    if (constantCount && count >= width) {
      if (a.low >= 0) return Described(gone(), a.cType, {a.cType, 0, 0});
      return Described(past(), a.cType, InType(a.cType, -1, 0));
    }
    const std::string text = constantCount ? plain : guarded(plain, left.text, width, a.cType);
    if (a.low < 0) return Described(text, a.cType, TypeValues(a.cType));
    return Described(text, a.cType, {a.cType, 0, constantCount ? a.high >> count : a.high, a.wrapped});
  }
  // What a difference of 16 bits gave keeps no carry.
  const bool wide = place.wideTarget && !place.preprocessor && narrow && !a.wrapped;
  if (!constantCount) {
    if (!wide)
      return Described(guarded(plain, left.text, width, a.cType), a.cType, Wrapped(TypeValues(a.cType), a.wrapped));
    const int t = a.low < 0 ? kTypeLong : kTypeDword;
    const std::string cast = WideCast(t, left.text);
    return Carried(Described(guarded(Joined(cast, op, right.text), cast, 32, t), t, TypeValues(t)));
  }
  if (count < 40) {
    const __int128 factor = static_cast<__int128>(1) << count;
    const std::int64_t low = Clamped(a.low * factor), high = Clamped(a.high * factor);
    const IntegerValue all = TypeValues(a.cType);
    if (count < width && low >= all.low && high <= all.high)
      return Described(plain, a.cType, {a.cType, low, high, a.wrapped});
    // Into a wide place: the product's 32 bits, as a long product keeps them.
    if (wide && count < 32) {
      const int t = WideHolding(low, high);
      const int bits = t ? t : a.low < 0 ? kTypeLong : kTypeDword;
      return Carried(Described(Joined(WideCast(bits, left.text), op, right.text), bits, InType(bits, low, high)));
    }
  }
  if (count >= width) return Described(gone(), a.cType, {a.cType, 0, 0});
  return Described(plain, a.cType, Wrapped(TypeValues(a.cType), a.wrapped));
}

// A sum, difference or product of operands that no sign mix parts. Values
// of 0 to 65535 with a Word among them are C's unsigned 16 bits: their
// difference wraps below 0; their sum or product keeps its carry in a wide
// place. Two C ints: a sum that may pass an int's range goes into a wide
// place whole; of values C promotes to int (an Integer's own overflow is the
// Integer's), it wraps as 16 bits do. Values that cannot be negative beside a
// long constant: an unsigned long where they may pass a long's top.
IntegerOperation SumText(const Operand& left, const IntegerValue& a, std::string_view op, const Operand& right,
                         const IntegerValue& b, bool wide) {
  std::int64_t low, high;
  WholeRange(a, op, b, low, high);
  const std::string plain = Joined(left.text, op, right.text);
  // Values of C's 16-bit types; a constant of 32768 to 65535 is one of them,
  // though C writes it as a long.
  const auto sixteen = [](const Operand& o, const IntegerValue& v) {
    return Within(v, 0, kWordHigh) && (v.cType == kTypeInteger || v.cType == kTypeWord || o.kind == kExprConstant);
  };
  const bool word = a.cType == kTypeWord || b.cType == kTypeWord;
  if (word && sixteen(left, a) && sixteen(right, b)) {
    // A difference wraps, and what is computed from one stays in 16 bits.
    const bool wrapped = op == "-" || a.wrapped || b.wrapped;
    if (const int t = WideHolding(low, high); !wrapped && wide && high > kWordHigh && t)
      return Carried(Described(Joined(WideCast(t, left.text), op, right.text), t, {t, low, high}));
    // A constant of 32768 to 65535 is a long in C: the sum is taken to 16 bits.
    const bool longOperand = a.cType == kTypeLong || b.cType == kTypeLong;
    return Described(longOperand ? "(unsigned)(" + plain + ")" : plain, kTypeWord,
                     Wrapped(InType(kTypeWord, low, high), wrapped));
  }
  if (a.cType == kTypeInteger && b.cType == kTypeInteger) {
    if (low >= kIntLow && high <= kIntHigh) return Described(plain, kTypeInteger, {kTypeInteger, low, high});
    if (wide)
      return Carried(Described(Joined(AsLong(left.text), op, right.text), kTypeLong, {kTypeLong, low, high}));
    if (Promoted(left) && Promoted(right))
      return Described("(int)(" + Joined("(unsigned)(" + left.text + ")", op, right.text) + ")", kTypeInteger,
                       TypeValues(kTypeInteger));
  }
  const int cType = Converted(a.cType, b.cType);
  // Values that cannot be negative stay unsigned: past a long's top, C's
  // long would overflow where unsigned long holds them (or wraps them).
  if (cType == kTypeLong && a.low >= 0 && b.low >= 0 && high > kLongHigh)
    return Described(Joined(WideCast(kTypeDword, left.text), op, right.text), kTypeDword,
                     InType(kTypeDword, low, high));
  return Described(plain, cType, InType(cType, low, high));
}

// A division, remainder, And, Or or Xor of a Word and a constant of 32768 to
// 65535, which C writes as a long: the board's 16 bits give the same value,
// and it stays in them, a Word wherever it goes (its wrapped mark kept), as
// the Word it is computed from would be: a mask that changes no bit changes
// no value.
//   (w2 - w1) And &HFFFF, w1 = 40000, w2 = 30000: 55536 of 16 bits, so that
//   times 2 into a Long is 45536 as (w2 - w1) * 2 is;
//   (now And &HFFFF) - start into a Long, now = 500, start = 65000: 1036 as
//   now - start is.
IntegerOperation SixteenBitsText(const Operand& left, const IntegerValue& a, std::string_view op,
                                 const Operand& right, const IntegerValue& b) {
  const bool longConstant = (a.cType == kTypeLong && left.kind == kExprConstant && Within(a, 0, kWordHigh)) ||
                            (b.cType == kTypeLong && right.kind == kExprConstant && Within(b, 0, kWordHigh));
  const bool word = a.cType == kTypeWord || b.cType == kTypeWord;
  if (!longConstant || !word) return {};
  const IntegerValue v = OtherValues(kTypeWord, {kTypeWord, a.low, a.high}, op, {kTypeWord, b.low, b.high});
  const bool wrapped = a.wrapped || b.wrapped;
  return Described("(unsigned)(" + Joined(left.text, op, right.text) + ")", kTypeWord, Wrapped(v, wrapped));
}
}  // namespace

IntegerOperation IntegerOperationText(const Operand& left, std::string_view op, const Operand& right,
                                      OperationPlace place) {
  if (left.type == kTypeMixed || right.type == kTypeMixed) return MixedOperationText(left, op, right);
  if (op == "<<" || op == ">>") return ShiftText(left, op, right, place);
  const IntegerValue a = Describe(left), b = Describe(right);
  const bool comparison = IsComparison(op);
  const bool sum = op == "+" || op == "-" || op == "*";
  IntegerOperation r;
  // A Word beside a value that may be negative: long holds both.
  if ((a.cType == kTypeWord && b.cType == kTypeInteger && b.low < 0) ||
      (b.cType == kTypeWord && a.cType == kTypeInteger && a.low < 0)) {
    const std::string text = AsLong(left.text).append(op) + AsLong(right.text);
    if (comparison) return Described(text, kTypeBoolean, kTruth);
    const IntegerValue l{kTypeLong, a.low, a.high}, w{kTypeLong, b.low, b.high};
    std::int64_t low, high;
    if (sum) WholeRange(l, op, w, low, high);
    const IntegerValue v = sum ? InType(kTypeLong, low, high) : OtherValues(kTypeLong, l, op, w);
    return Described(text, kTypeLong, v);
  }
  // A DWord beside a value that may be negative: no wider type holds both, so
  // the run-time's routines of mixed signs take them by their values.
  const bool signedLeft = b.cType == kTypeDword && a.cType != kTypeDword && a.low < 0;
  const bool signedRight = a.cType == kTypeDword && b.cType != kTypeDword && b.low < 0;
  if (signedLeft || signedRight) {
    const std::string pair = signedLeft ? AsLong(left.text) + "," + right.text : AsLong(right.text) + "," + left.text;
    if (comparison) {
      r.text = ("(_CMP_SU(" + pair + ")").append(signedLeft ? op : Mirrored(op)) + "0)";
      r.type = kTypeBoolean;
      return r;
    }
    if (op == "/" || op == "%") {
      const std::string routine = std::string(op == "/" ? "_DIV_" : "_MOD_") + (signedLeft ? "SU(" : "US(");
      r.text = routine + (signedLeft ? AsLong(left.text) : left.text) + "," +
               (signedLeft ? right.text : AsLong(right.text)) + ")";
      r.type = kTypeLong;
      return r;
    }
    // The 32 bits are C's; the whole value stays reachable for the routines.
    if (sum && !place.preprocessor) {
      const char* code = op == "+" ? "0," : op == "*" ? "3," : signedLeft ? "1," : "2,";
      r.mixed = code + pair;
      r.text = "_MX(" + r.mixed + ")";
      r.type = kTypeMixed;
      return r;
    }
  }
  if (sum && !place.preprocessor && !left.text.empty() && !right.text.empty())
    return SumText(left, a, op, right, b, place.wideTarget);
  if (!comparison && !place.preprocessor) {
    if (IntegerOperation r = SixteenBitsText(left, a, op, right, b); !r.text.empty()) return r;
  }
  const int cType = Converted(a.cType, b.cType);
  if (comparison) return Described(Joined(left.text, op, right.text), kTypeBoolean, kTruth);
  std::int64_t low = 0, high = -1;
  if (sum) WholeRange(a, op, b, low, high);
  return Described(Joined(left.text, op, right.text), cType,
                   Wrapped(sum ? InType(cType, low, high) : OtherValues(cType, a, op, b), a.wrapped || b.wrapped));
}

std::string AsLong(std::string_view text) { return "(long)(" + std::string(text) + ")"; }

namespace {
void NegateValue(std::string_view op, Operand& o) {
  const IntegerValue v = Describe(o);
  if (op == "-" && o.kind != kExprConstant && v.cType == kTypeWord) {
    // The difference 0 - w of the board's 16 unsigned bits, as C negates it.
    o.text = Joined("", op, o.text);
    o.type = kTypeWord;
    o.wrapped = true;
    const IntegerValue n = v.low > 0 ? IntegerValue{kTypeWord, kWordHigh + 1 - v.high, kWordHigh + 1 - v.low}
                                     : TypeValues(kTypeWord);
    o.low = n.low, o.high = n.high;
    return;
  }
  o.text = Joined("", op, o.text);
  if (op == "+") return;
  o.low = 1, o.high = 0;
  // C negates or inverts a Byte or Short as the int it promotes it to.
  const int t = NormaliseType(o.type);
  if (o.kind != kExprConstant && (op == "-" || op == "~") && (t == kTypeByte || t == kTypeShort)) o.type = kTypeInteger;
  if (op == "-" && o.kind != kExprConstant && v.cType != kTypeDword) {
    const IntegerValue n = InType(v.cType, -v.high, -v.low);
    o.low = n.low, o.high = n.high;
  }
}
}  // namespace

void NegateInteger(std::string_view op, Operand& o) {
  NegateValue(op, o);
  if (o.narrow) {
    auto narrow = std::make_shared<Operand>(*o.narrow);
    NegateValue(op, *narrow);
    o.narrow = std::move(narrow);
  }
}

std::string_view IntegerResult(const Operand& left, std::string_view op, const Operand& right,
                               OperationPlace place, Operand& result) {
  const auto constant = [](const Operand& o) { return o.kind == kExprConstant || o.kind == kExprNamedConstant; };
  const bool bitwise = op == "&" || op == "|" || op == "^";
  result.constantBits = left.constantBits || right.constantBits || (bitwise && (constant(left) || constant(right)));
  // By the operands' values, in the type that holds them (C would take a
  // signed operand beside a Word or DWord as unsigned). What is computed
  // from a wrapped value stays in 16 bits whichever side it stands on: the
  // operation takes its operands as a narrow place computes them.
  const bool wide = place.wideTarget && !place.preprocessor;
  const bool wrapped = left.wrapped || right.wrapped;
  const auto narrowOf = [](const Operand& o) -> const Operand& { return o.narrow ? *o.narrow : o; };
  const OperationPlace narrowPlace{false, place.preprocessor};
  IntegerOperation operation = wide && wrapped ? IntegerOperationText(narrowOf(left), op, narrowOf(right), narrowPlace)
                                               : IntegerOperationText(left, op, right, place);
  if (!operation.refusal.empty()) return operation.refusal;
  // A value the wide place keeps the carry of keeps beside it the value a
  // narrow place gives, for an operation with a wrapped value around it.
  if (wide && !wrapped && (operation.carried || left.narrow || right.narrow)) {
    IntegerOperation n = IntegerOperationText(narrowOf(left), op, narrowOf(right), narrowPlace);
    if (n.refusal.empty() && n.type != kTypeMixed) {
      auto narrow = std::make_shared<Operand>();
      narrow->type = n.type, narrow->kind = kExprCompound, narrow->text = std::move(n.text);
      narrow->low = n.low, narrow->high = n.high, narrow->wrapped = n.wrapped;
      result.narrow = std::move(narrow);
    }
  }
  result.text = std::move(operation.text);
  result.type = operation.type;
  result.low = operation.low, result.high = operation.high;
  result.wrapped = operation.wrapped;
  result.mixed = std::move(operation.mixed);
  return {};
}

void Bracket(Operand& o) {
  o.text = "(" + o.text + ")";
  if (o.narrow) {
    auto narrow = std::make_shared<Operand>(*o.narrow);
    narrow->text = "(" + narrow->text + ")";
    o.narrow = std::move(narrow);
  }
}

bool ReadsWhole(const Place& place) {
  switch (place.kind) {
    case Place::kCondition: case Place::kCompared: case Place::kSelect: case Place::kRoutine: case Place::kShown:
      return true;
    case Place::kBusByte: case Place::kIndex: return false;
    default: return IsWideTarget(place.type);
  }
}

namespace {
// The type a place stores: a persistent variable's is its plain type's.
int StoredType(int type) {
  switch (NormaliseType(type)) {
    case kTypePersistentByte: return kTypeByte;
    case kTypePersistentShort: return kTypeShort;
    case kTypePersistentInteger: return kTypeInteger;
    case kTypePersistentWord: return kTypeWord;
    case kTypePersistentLong: return kTypeLong;
    case kTypePersistentDword: return kTypeDword;
    case kTypePersistentFloat: return kTypeFloat;
    default: return NormaliseType(type);
  }
}

// An And, Or or Xor with a constant into a narrower type, cast explicitly.
void NarrowConstantBits(Operand& value, int target) {
  if (!value.constantBits || value.kind == kExprConstant || !IsIntegerType(value.type) || value.type == kTypeMixed)
    return;
  const int t = StoredType(target);
  const int bits = t == kTypeByte || t == kTypeShort ? 8 : t == kTypeInteger || t == kTypeWord ? 16 : 0;
  const int c = IntegerClass(value);
  if (bits == 0 || bits >= (c == kTypeLong || c == kTypeDword ? 32 : 16)) return;
  value.text = std::string("(") + CTypeName(t) + ")(" + value.text + ")";
}
}  // namespace

void IntoPlace(Operand& value, const Place& place) {
  switch (place.kind) {
    case Place::kBeside: return;
    case Place::kSelect:
      // C would take a negative Case value beside a Word as a large one.
      if (IsIntegerType(value.type) && IntegerClass(value) == kTypeWord) value.text = AsLong(value.text);
      return;
    case Place::kBusByte: return NarrowConstantBits(value, kTypeByte);
    default: return NarrowConstantBits(value, place.type);
  }
}

Operand AsHeldBy(const Operand& held, Operand value) {
  if (!IsIntegerType(held.type) || !IsIntegerType(value.type)) return value;
  const IntegerValue h = Describe(held), v = Describe(value);
  if (value.type != kTypeMixed && v.low >= h.low && v.high <= h.high) return value;
  value.text = std::string("(").append(CTypeName(held.type)).append(")(").append(value.text).append(")");
  value.type = held.type;
  value.kind = kExprCompound;
  value.mixed.clear();
  value.low = 1, value.high = 0;
  return value;
}

// The type's own C type; a value of no integer type named is taken as a long.
const char* ValueCType(int type) { return CTypeName(type); }

int ConstantBytes(std::int64_t v) {
  if (v >= -128 && v <= 255) return 1;
  if (v >= -32768 && v <= 65535) return 2;
  return 4;
}

std::string PersistentRead(int persistentType, const std::string& address) {
  const int b = NormaliseType(persistentType);
  const char* peek = "_PEEKBYTE";
  if (b == kTypePersistentInteger || b == kTypePersistentWord) peek = "_PEEKWORD";
  else if (b == kTypePersistentLong || b == kTypePersistentDword) peek = "_PEEKDWORD";
  else if (b == kTypePersistentFloat) peek = "_PEEKFLOAT";
  std::string read = std::string(peek) + "(" + address + ")";
  if (b == kTypePersistentShort || b == kTypePersistentInteger || b == kTypePersistentLong)
    read = "((" + std::string(CTypeName(b)) + ")" + read + ")";
  return read;
}

IntegerValue AbsoluteValues(int argument, int routine) {
  Operand a, r;
  a.type = argument, r.type = routine;
  const IntegerValue v = Describe(a), held = Describe(r);
  return {held.cType, std::max<std::int64_t>(0, held.low), std::min(std::max(-v.low, v.high), held.high)};
}

IntegerOperation CompoundAssignment(const Operand& stored, std::string_view op, const Operand& by) {
  if (op == "/=") {
    IntegerOperation division = IntegerOperationText(stored, "/", by);
    if (division.refusal.empty() && division.text == stored.text + "/" + by.text) division.text.clear();
    return division;
  }
  const int t = NormaliseType(stored.type);
  if ((t != kTypeByte && t != kTypeShort) || (op != "+=" && op != "-=" && op != "*=")) return {};
  // The range needs no text but a constant's.
  Operand value = by;
  if (value.kind != kExprConstant) value.text.clear();
  if (!PromotedMayPassInt(stored, op.substr(0, 1), value)) return {};
  return IntegerOperationText(stored, op.substr(0, 1), by);
}

std::string MixedRefusal(std::string_view what) {
  return "a sum, difference or product of a signed value and a DWord may lie below 0 or past 2147483647 and "
         "cannot be " +
         std::string(what) + " here: give it to a Long or a DWord variable first";
}

std::string TruthValue(const std::string& text, int kind) {
  const bool number = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
  if (kind == kExprConstant && number) return ConstantTextValue(text) != 0 ? "1" : "0";
  return "(" + text + ")!=0";
}

}  // namespace brisbc
