#include "integer_operations.h"

#include <cctype>

#include "number_text.h"
#include "types.h"

namespace brisbc {

namespace {

bool IsComparison(const std::string& op) {
  return op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=";
}

// The comparison that holds with its operands swapped.
std::string Mirrored(const std::string& op) {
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

std::string AsLong(const std::string& text) { return "(long)(" + text + ")"; }

}  // namespace

std::string Joined(const std::string& left, const std::string& op, const std::string& right) {
  const auto isSign = [](char c) { return c == '-' || c == '+'; };
  const bool apart = !op.empty() && isSign(op.back()) && !right.empty() && isSign(right.front());
  return left + op + (apart ? " " : "") + right;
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
    case kTypeDword: return kTypeDword;
    default: return kTypeInteger;
  }
}

IntegerOperation IntegerOperationText(const Operand& left, const std::string& op, const Operand& right,
                                      bool plainBits) {
  const int a = IntegerClass(left), b = IntegerClass(right);
  const bool comparison = IsComparison(op);
  const bool sameLowBytes = op == "+" || op == "-" || op == "*" || op == "&" || op == "|" || op == "^";
  IntegerOperation r;
  // A Word beside a value that may be negative: long holds both.
  if (((a == kTypeWord && MayBeNegativeNarrow(right)) || (b == kTypeWord && MayBeNegativeNarrow(left))) &&
      !(plainBits && sameLowBytes)) {
    r.text = AsLong(left.text) + op + AsLong(right.text);
    r.type = comparison ? kTypeBoolean : kTypeLong;
    return r;
  }
  // A DWord beside a value that may be negative: no wider type holds both, so
  // comparisons and divisions go to the run-time's routines of mixed signs;
  // sums, products and bit operations have the same bits either way.
  const bool signedLeft = b == kTypeDword && a != kTypeDword && MayBeNegative(left);
  const bool signedRight = a == kTypeDword && b != kTypeDword && MayBeNegative(right);
  if (signedLeft || signedRight) {
    const std::string pair = signedLeft ? AsLong(left.text) + "," + right.text : AsLong(right.text) + "," + left.text;
    if (comparison) {
      r.text = "(_CMP_SU(" + pair + ")" + (signedLeft ? op : Mirrored(op)) + "0)";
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
  }
  r.text = Joined(left.text, op, right.text);
  if (comparison) r.type = kTypeBoolean;
  else if (a == kTypeDword || b == kTypeDword) r.type = kTypeDword;
  else if (a == kTypeLong || b == kTypeLong) r.type = kTypeLong;
  else if (a == kTypeWord || b == kTypeWord) r.type = kTypeWord;
  else r.type = kTypeInteger;
  return r;
}

std::string TruthValue(const std::string& text, int kind) {
  const bool number = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
  if (kind == kExprConstant && number) return ConstantTextValue(text) != 0 ? "1" : "0";
  return "(" + text + ")!=0";
}

}  // namespace brisbc
