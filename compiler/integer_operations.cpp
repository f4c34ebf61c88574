#include "integer_operations.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "number_text.h"
#include "types.h"

namespace brisbc {

namespace {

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

bool IsNegativeConstant(const Operand& o) {
  return o.kind == kExprConstant && IsIntegerType(o.type) && ConstantTextValue(o.text) < 0;
}

// A value of 16 bits or fewer that may be negative: C turns it unsigned beside a Word.
bool MayBeNegativeNarrow(const Operand& o) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) return IsNegativeConstant(o);
  return IntegerClass(o) == kTypeInteger && o.type != kTypeByte && o.type != kTypeBoolean && o.type != kTypeBit;
}

// A value that may be negative: C turns it unsigned beside a DWord.
bool MayBeNegative(const Operand& o) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) return IsNegativeConstant(o);
  return MayBeNegativeNarrow(o) || IntegerClass(o) == kTypeLong;
}

std::string AsLong(std::string_view text) { return "(long)(" + std::string(text) + ")"; }

// The values an operand of C's int may hold: a constant's own, else its type's.
void IntRange(const Operand& o, std::int64_t& low, std::int64_t& high) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) {
    low = high = ConstantTextValue(o.text);
    return;
  }
  switch (NormaliseType(o.type)) {
    case kTypeByte: case kTypeCharLiteral: low = 0, high = 255; return;
    case kTypeShort: low = -128, high = 127; return;
    case kTypeBoolean: case kTypeBit: low = 0, high = 1; return;
    default: low = -32768, high = 32767; return;
  }
}

// A value of a type narrower than int, which C promotes, or a constant.
bool Promoted(const Operand& o) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) return true;
  switch (NormaliseType(o.type)) {
    case kTypeByte: case kTypeCharLiteral: case kTypeShort: case kTypeBoolean: case kTypeBit: return true;
    default: return false;
  }
}

// The values a sum, difference or product of operands in a0..a1 and b0..b1 may take.
void OperationRange(std::int64_t a0, std::int64_t a1, std::string_view op, std::int64_t b0, std::int64_t b1,
                    std::int64_t& low, std::int64_t& high) {
  if (op == "+") {
    low = a0 + b0, high = a1 + b1;
  } else if (op == "-") {
    low = a0 - b1, high = a1 - b0;
  } else {
    const std::int64_t p[] = {a0 * b0, a0 * b1, a1 * b0, a1 * b1};
    low = std::min({p[0], p[1], p[2], p[3]});
    high = std::max({p[0], p[1], p[2], p[3]});
  }
}

// Whether a sum, difference or product of two C ints may pass an int's range.
bool MayPassInt(const Operand& left, std::string_view op, const Operand& right) {
  std::int64_t a0, a1, b0, b1, low, high;
  IntRange(left, a0, a1);
  IntRange(right, b0, b1);
  OperationRange(a0, a1, op, b0, b1, low, high);
  return low < -32768 || high > 32767;
}

}  // namespace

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

int IntegerClass(const Operand& o) {
  if (o.kind == kExprConstant && IsIntegerType(o.type)) {
    const std::int64_t v = ConstantTextValue(o.text);
    if (v >= -32768 && v <= 32767) return kTypeInteger;
    if (v >= -2147483648LL && v <= 2147483647LL) return kTypeLong;
    return kTypeDword;
  }
  switch (NormaliseType(o.type)) {
    case kTypeWord: return kTypeWord;
    case kTypeLong: return kTypeLong;
    case kTypeDword: case kTypeMixed: return kTypeDword;
    default: return kTypeInteger;
  }
}

bool PromotedMayPassInt(const Operand& left, std::string_view op, const Operand& right) {
  return Promoted(left) && Promoted(right) && MayPassInt(left, op, right);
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
  if (IsComparison(op)) {
    if (both) {
      r.refusal = "compared with another such value";
      return r;
    }
    if (mixed.mixed.empty()) {
      r.refusal = "compared";
      return r;
    }
    const bool unsignedOther = IntegerClass(other) == kTypeDword && !MayBeNegative(other);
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
  r.type = op == "&" && !both && !MayBeNegative(other) ? kTypeDword : kTypeMixed;
  return r;
}

// Two C ints: a sum, difference or product that may pass an int's range
// goes into a wide target whole; of values C promotes to int (an Integer's
// own overflow is the Integer's), it wraps as 16 bits do. False for one
// that C writes as it is.
[[gnu::noinline]] bool IntSumText(const Operand& left, std::string_view op, const Operand& right, bool wideTarget,
                                  IntegerOperation& r) {
  if (left.text.empty() || right.text.empty()) return false;
  if (wideTarget ? !MayPassInt(left, op, right) : !PromotedMayPassInt(left, op, right)) return false;
  if (wideTarget) {
    r.text = Joined(AsLong(left.text), op, right.text);
    r.type = kTypeLong;
  } else {
    r.text = "(int)(" + Joined("(unsigned)(" + left.text + ")", op, right.text) + ")";
    r.type = kTypeInteger;
  }
  return true;
}

// A sum, difference or product of 16-bit values with a Word among them,
// which C computes in 16 unsigned bits: into a wide target, one that may
// leave 0 to 65535 is taken in long, whole, as an Integer's is.
bool WordSumText(const Operand& left, std::string_view op, const Operand& right, bool wideTarget,
                 IntegerOperation& r) {
  if (!wideTarget || left.text.empty() || right.text.empty() || (op != "+" && op != "-" && op != "*")) return false;
  const auto range = [](const Operand& o, std::int64_t& low, std::int64_t& high) {
    if (IntegerClass(o) == kTypeWord && o.kind != kExprConstant) low = 0, high = 65535;
    else IntRange(o, low, high);
  };
  std::int64_t a0, a1, b0, b1, low, high;
  range(left, a0, a1);
  range(right, b0, b1);
  OperationRange(a0, a1, op, b0, b1, low, high);
  if (low >= 0 && high <= 65535) return false;
  r.text = Joined(AsLong(left.text), op, right.text);
  r.type = kTypeLong;
  return true;
}
}  // namespace

IntegerOperation IntegerOperationText(const Operand& left, std::string_view op, const Operand& right,
                                      OperationPlace place) {
  if (left.type == kTypeMixed || right.type == kTypeMixed) return MixedOperationText(left, op, right);
  const int a = IntegerClass(left), b = IntegerClass(right);
  const bool comparison = IsComparison(op);
  IntegerOperation r;
  // A Word beside a value that may be negative: long holds both.
  if ((a == kTypeWord && MayBeNegativeNarrow(right)) || (b == kTypeWord && MayBeNegativeNarrow(left))) {
    r.text = AsLong(left.text).append(op) + AsLong(right.text);
    r.type = comparison ? kTypeBoolean : kTypeLong;
    return r;
  }
  // A DWord beside a value that may be negative: no wider type holds both, so
  // the run-time's routines of mixed signs take them by their values.
  const bool signedLeft = b == kTypeDword && a != kTypeDword && MayBeNegative(left);
  const bool signedRight = a == kTypeDword && b != kTypeDword && MayBeNegative(right);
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
    if ((op == "+" || op == "-" || op == "*") && !place.preprocessor) {
      const char* code = op == "+" ? "0," : op == "*" ? "3," : signedLeft ? "1," : "2,";
      r.mixed = code + pair;
      r.text = "_MX(" + r.mixed + ")";
      r.type = kTypeMixed;
      return r;
    }
  }
  if (a == kTypeInteger && b == kTypeInteger && (op == "+" || op == "-" || op == "*") &&
      !place.preprocessor && IntSumText(left, op, right, place.wideTarget, r))
    return r;
  if ((a == kTypeWord || b == kTypeWord) && (a == kTypeWord || a == kTypeInteger) &&
      (b == kTypeWord || b == kTypeInteger) && !place.preprocessor && WordSumText(left, op, right, place.wideTarget, r))
    return r;
  r.text = Joined(left.text, op, right.text);
  if (comparison) r.type = kTypeBoolean;
  else if (a == kTypeDword || b == kTypeDword) r.type = kTypeDword;
  else if (a == kTypeLong || b == kTypeLong) r.type = kTypeLong;
  else if (a == kTypeWord || b == kTypeWord) r.type = kTypeWord;
  else r.type = kTypeInteger;
  return r;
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
