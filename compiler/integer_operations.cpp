#include "integer_operations.h"

#include <cctype>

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
    case kTypeDword: return kTypeDword;
    default: return kTypeInteger;
  }
}

IntegerOperation IntegerOperationText(const Operand& left, std::string_view op, const Operand& right,
                                      bool plainBits) {
  const int a = IntegerClass(left), b = IntegerClass(right);
  const bool comparison = IsComparison(op);
  const bool sameLowBytes = op == "+" || op == "-" || op == "*" || op == "&" || op == "|" || op == "^";
  IntegerOperation r;
  // A Word beside a value that may be negative: long holds both.
  if (((a == kTypeWord && MayBeNegativeNarrow(right)) || (b == kTypeWord && MayBeNegativeNarrow(left))) &&
      !(plainBits && sameLowBytes)) {
    r.text = AsLong(left.text).append(op) + AsLong(right.text);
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
