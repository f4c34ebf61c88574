#include <limits>
#include <utility>

#include "integer_operations.h"
#include "number_text.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

bool Holds(const std::string& text, char c) { return text.find(c) != std::string::npos; }

// Signedness contribution of a type code or of a level's signedness.
int SignOf(int x) { return (x < 0 || x == kTypeInteger || x == kTypeLong) ? -1 : 0; }

// The signedness a term takes from the type of its first operand.
int SignOfFirstTerm(int type) {
  const bool signedType = type == kTypeInteger || type == kTypeLong || type == -kTypeInteger || type == -kTypeLong ||
                          type == kCallWithoutValue;
  return signedType ? -1 : 0;
}

bool IsIntegerConstant(const Operand& o) { return o.kind == kExprConstant && IsIntegerType(o.type); }
bool IsFloatConstant(const Operand& o) { return o.kind == kExprConstant && o.type == kTypeFloatConstant; }
bool IsLiteralOrNamed(const Operand& o) { return o.kind == kExprConstant || o.kind == kExprNamedConstant; }

// And, Or and Xor take C's logical forms when either operand is a Boolean or a Bit.
bool TakesLogicalForm(const Operand& l, const Operand& r) {
  return l.type == kTypeBoolean || l.type == kTypeBit || r.type == kTypeBoolean || r.type == kTypeBit;
}

std::string AsFloatText(const Operand& o) { return IsIntegerConstant(o) ? o.text + ".0" : o.text; }

float ConstantAsFloat(const Operand& o) {
  return o.type == kTypeFloatConstant ? ParseFloatText(o.text)
                                      : static_cast<float>(ConstantTextValue(o.text));
}

// Float folds take two float constants, or a float constant and an integer constant.
bool FloatFoldable(const Operand& l, const Operand& r) {
  return (IsFloatConstant(l) && (IsFloatConstant(r) || IsIntegerConstant(r))) ||
         (IsIntegerConstant(l) && IsFloatConstant(r));
}

struct LevelRules {
  const char* boolean;  // nullptr: no boolean check
  const char* persistent;
  const char* arrayString;
  bool refusesStrings;
  int defaultType;
};

// The level (as CParser::Level counts) whose operator a token is; -1 for any other token.
int OperatorLevel(int kind) {
  // and or xor, = <>, < > >= <=, >> <<, + -, * \ / mod
  static constexpr signed char kLevels[] = {0, 0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 5};
  static_assert(kMod - kAnd + 1 == sizeof kLevels);
  return kind >= kAnd && kind <= kMod ? kLevels[kind - kAnd] : -1;
}

// The text of a sign's token ("+", "-", "!" or "~"); empty for any other token.
std::string_view SignText(int kind) {
  switch (kind) {
    case kPlus: return "+";
    case kMinus: return "-";
    case kBang: return "!";
    case kTilde: return "~";
    default: return {};
  }
}

constexpr const char* kModuleFunction = "Elements of expression cannot be a module function.";
constexpr const char* kDivisionByZero = "Division by zero in a constant expression!";
constexpr const char* kDivisionOverflow = "Overflow in a constant division!";
constexpr const char* kConstantOverflow = "Overflow in a constant expression!";

}  // namespace

namespace {
const LevelRules& RulesOf(int level) {
  static const LevelRules kRules[] = {
      // logic
      {nullptr, "Persistent type doesn't support logic operation!",
       "array/string doesn't support logic operation!", true, kTypeInteger},
      // equality
      {nullptr, "Persistent type doesn't support relative operation!",
       "array doesn't support relative operation!", false, kTypeBoolean},
      // relation
      {"illegal operation for bit variable", "Persistent type doesn't support relative operation!",
       "array/string doesn't support relative operation!", true, kTypeBoolean},
      // shift
      {"boolean type doesn't support shift operation!", "Persistent type doesn't support shift operation!",
       "array/string doesn't support shift operation!", true, kTypeInteger},
      // sum
      {"illegal operation for bit variable", "Persistent type doesn't support add/sub operation!",
       "array doesn't support add/sub operation!", false, kTypeFloat},
      // term
      {"illegal operation for bit variable", "Persistent type doesn't support Mul/Div/Mod operation!",
       "array/string doesn't support Mul/Div/Mod operation!", true, kTypeFloat},
  };
  return kRules[level];
}
}  // namespace

// Expression = ["not"] Equality {("and" | "or" | "xor") Equality}
Operand CParser::ParseExpression(int inArguments, MixedUse mixed) {
  const NestingLevel level(*this);
  lastExprText_.clear();
  lastExprKind_ = kExprCompound;
  const bool negate = LookaheadIs(kNot);
  if (negate) Get();
  Operand r = ParseLevel(Level::kLogic, inArguments);
  if (r.type == kTypeMixed && (negate || !mixed.refusedAs.empty())) {
    RefuseMixed(negate ? "taken as a truth value" : mixed.refusedAs);
    // What C holds of it, for the rest of the refused line.
    r.type = kTypeDword;
    r.mixed.clear();
  }
  if (negate) {
    r.low = 1, r.high = 0;
    r.wrapped = false;
    r.narrow.reset();
    if (r.kind == kExprConstant) {
      lastConstValue_ = lastConstValue_ == 0 ? 1 : 0;
      r.text = lastConstValue_ ? "1" : "0";
    } else {
      r.text = "!(" + r.text + ")";
      r.kind = kExprCompound;
    }
  }
  lastExprKind_ = r.kind;
  lastExprGroup_ = r.group;
  return r;
}

void CParser::ParseExpression(int& signedness, int& type, int inArguments, MixedUse mixed) {
  Operand r = ParseExpression(inArguments, mixed);
  lastExprText_ = std::move(r.text);
  type = r.type;
  signedness = r.sign;
}

Operand CParser::ParseValue(const Place& place, int inArguments, MixedUse mixed) {
  const bool outerWide = std::exchange(wideTarget_, ReadsWhole(place));
  Operand r = ParseExpression(inArguments, mixed);
  wideTarget_ = outerWide;
  if (IsIntegerType(r.type)) IntoPlace(r, place);
  lastExprText_ = r.text;
  return r;
}

// Operand of `level`: a unary operand, then the operators of every level
// from the tightest (term) out to `level`, each level in turn as the grammar
// nests them:
//   Equality = Relation {("=" | "<>") Relation}
//   Relation = Shift {("<" | ">" | ">=" | "<=") Shift}
//   Shift = Sum {(">>" | "<<") Sum}
//   Sum = Term {("+" | "-") Term}
//   Term = Unary {("*" | "\" | "/" | "mod") Unary}
// A comparison takes its operands whole wherever it stands: its first
// operand, read before its operator is met, is read as a wide place's value
// when a comparison follows it.
Operand CParser::ParseLevel(Level level, int inArguments) {
  const int outer = static_cast<int>(level);
  const bool outerWide = wideTarget_;
  if (!wideTarget_ && level <= Level::kEquality && ComparisonAhead()) wideTarget_ = ReadsWhole({Place::kCompared});
  Operand result = ParseUnary(inArguments);
  // Each level sets the signedness of its first operand: the term level from
  // its type, the others from the signedness the inner level gave, which
  // stays -1 or 0 once set; so a level without its operator next is passed.
  result.sign = SignOfFirstTerm(result.type);
  for (int l = static_cast<int>(Level::kTerm);;) {
    const int next = OperatorLevel(lookahead_->kind);
    if (result.type == kCallFailed || next < outer || next > l) break;
    l = next;
    // And, Or and Xor take comparisons, but are none.
    if (l == static_cast<int>(Level::kLogic)) wideTarget_ = outerWide;
    ContinueLevel(static_cast<Level>(l), result, inArguments);
    if (l == outer) break;
    --l;
    result.sign = SignOf(result.sign);
  }
  wideTarget_ = outerWide;
  return result;
}

// An operand longer than the scanner's reach ahead is read as it stands.
bool CParser::ComparisonAhead() {
  int depth = 0;
  bool continued = false;  // after a "_" that continues the line
  bool compared = false;
  scanner_.ResetPeek();
  try {
    const CToken* t = lookahead_;
    for (std::size_t peeked = 0; peeked < CScanner::MostPeeked(); ++peeked, t = &scanner_.Peek()) {
      const int kind = t->kind;
      if ((kind == kCr || kind == kLf) && continued) continue;
      continued = kind == kIdentifier && t->text == "_";
      if (kind == kLParen) {
        ++depth;
      } else if (kind == kRParen) {
        if (depth-- == 0) break;
      } else if (kind >= kEqual && kind <= kLessEqual) {
        if (depth == 0) {
          compared = true;
          break;
        }
      } else if (kind == kComma || (kind >= kAnd && kind <= kXor)) {
        if (depth == 0) break;
      } else if (!(kind >= kIdentifier && kind <= kConString) && !(kind >= kShiftRight && kind <= kMod) &&
                 !(kind >= kNot && kind <= kPi)) {
        break;  // no expression holds it: the operand has ended
      }
    }
  } catch (...) {
    // What stops the reading is met where the parser reaches it.
  }
  scanner_.ResetPeek();
  return compared;
}

Operand CParser::ParseOperandOf(Level level, int inArguments) {
  if (level == Level::kTerm) return ParseUnary(inArguments);
  return ParseLevel(static_cast<Level>(static_cast<int>(level) + 1), inArguments);
}

// The operators of one level after its first operand, each operation
// checked, folded or written.
void CParser::ContinueLevel(Level level, Operand& result, int inArguments) {
  const int firstType = result.type;
  const int firstSign = result.sign;
  const LevelRules& rules = RulesOf(static_cast<int>(level));
  bool firstOperation = true;
  bool floatRulesTaken = false;
  std::string_view lastLogicOp;  // C ranks And, Or and Xor apart; BrisBASIC reads them in order
  std::string_view op, logical;
  // One operation; true when nothing sound follows it.
  // A comparison's second operand is read whole, as its first is (ParseLevel).
  const bool compared = level == Level::kEquality || level == Level::kRelation;
  auto apply = [&](Operand& left) {
    const bool outerWide = std::exchange(wideTarget_, wideTarget_ || (compared && ReadsWhole({Place::kCompared})));
    Operand right = ParseOperandOf(level, inArguments);
    wideTarget_ = outerWide;
    result.type = rules.defaultType;
    if (level == Level::kTerm) {
      const int f = firstOperation ? firstType : floatRulesTaken ? kTypeFloat : (firstType < 0 ? -firstType : firstType);
      result.sign = SignOf(f) + SignOf(right.type);
    } else {
      result.sign = firstSign + SignOf(right.sign);
    }

    if (rules.boolean && (left.type == kTypeBoolean || right.type == kTypeBoolean)) {
      ReportSemanticError(rules.boolean);
    } else {
      auto moduleCall = [](const Operand& o) {
        return (o.type <= -1 && Holds(o.text, ';')) || o.type == kCallWithoutValue;
      };
      if (moduleCall(left) || moduleCall(right)) {
        ReportSemanticError(kModuleFunction);
        return true;
      }
      // A failed call was reported where it stood; nothing sound follows it.
      if (right.type == kCallFailed) return true;
      if (left.type < 0) left.type = -left.type;
      if (right.type < 0) right.type = -right.type;
    }
    if (left.type == kTypeMixed || right.type == kTypeMixed) {
      const Operand& other = left.type == kTypeMixed ? right : left;
      if (!IsPersistent(other.type) && other.type != kTypeArray && other.type != kTypeString) {
        ApplyMixedRules(level, op, left, right, result);
        return false;
      }
      // The other operand's own rules refuse the operation.
      (left.type == kTypeMixed ? left : right).type = kTypeDword;
    }
    if (left.type >= kTypePersistentByte || right.type >= kTypePersistentByte) {
      ReportSemanticError(rules.persistent);
      if (level == Level::kTerm || level == Level::kSum) result.type = kTypePersistentByte;
      return false;
    }
    const bool array = left.type == kTypeArray || right.type == kTypeArray;
    const bool string = left.type == kTypeString || right.type == kTypeString;
    if (array || (rules.refusesStrings && string)) {
      result.type = array ? kTypeArray : kTypeString;
      ReportSemanticError(rules.arrayString);
      return false;
    }
    if (left.type == kTypeString && right.type == kTypeString) {
      if (level == Level::kSum) ConcatenateStrings(op, std::move(left), std::move(right), firstOperation, result);
      else CompareStrings(op, left, right, result);
    } else if (IsFloatType(left.type) || IsFloatType(right.type)) {
      if (ApplyFloatRules(level, op, left, right, result)) floatRulesTaken = true;
    } else {
      if (level == Level::kLogic) {
        const std::string_view cOp = TakesLogicalForm(left, right) ? logical : op;
        if (!lastLogicOp.empty() && cOp != lastLogicOp && left.kind != kExprConstant) Bracket(left);
        lastLogicOp = cOp;
      }
      ApplyIntegerRules(level, op, logical, left, right, result, inArguments);
    }
    return false;
  };
  while (OperatorLevel(lookahead_->kind) == static_cast<int>(level)) {
    switch (level) {
      case Level::kLogic: ParseLogicOperator(op, logical); break;
      case Level::kEquality: ParseEqualityOperator(op); break;
      case Level::kRelation: ParseRelationalOperator(op); break;
      case Level::kShift: ParseShiftOperator(op); break;
      case Level::kSum: ParseAddOperator(op); break;
      case Level::kTerm:
        if (inArguments) ParseMulOperator2(op);
        else ParseMulOperator(op);
        break;
    }
    // The left operand takes the text so far; an operation that writes no
    // text (a refused one) hands it back to the result.
    Operand left{result.type,         result.sign,  result.kind,           std::move(result.text),
                 result.stringLength, result.group, std::move(result.mixed), result.low, result.high,
                 result.wrapped,      result.constantBits, std::move(result.narrow)};
    result.text.clear();
    result.mixed.clear();
    result.low = 1, result.high = 0;
    result.wrapped = false;
    result.constantBits = false;
    result.narrow.reset();
    result.kind = kExprCompound;
    const bool stop = apply(left);
    if (result.text.empty()) result.text.swap(left.text);
    if (stop) return;
    firstOperation = false;
  }
}

void CParser::ApplyIntegerRules(Level level, std::string_view op, std::string_view logicalOp,
                                const Operand& left, const Operand& right, Operand& result,
                                int inArguments) {
  std::string_view cOp = op;
  bool logical = false;
  switch (level) {
    case Level::kTerm:
      result.type = kTypeInteger;
      if (op == "\\") {
        if (!inArguments) {
          ReportSemanticError("integer doesn't support '/' operation");
          return;
        }
        cOp = "/";
      }
      break;
    case Level::kSum: result.type = kTypeInteger; break;
    case Level::kLogic:
      logical = TakesLogicalForm(left, right);
      if (logical) {
        cOp = logicalOp;
        result.type = kTypeBoolean;
      }
      break;
    default: break;
  }

  if (left.kind == kExprConstant && right.kind == kExprConstant) {
    const std::int64_t a = ConstantTextValue(left.text);
    const std::int64_t b = ConstantTextValue(right.text);
    const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
    std::int64_t v = 0;
    bool fold = true;
    std::string text;
    switch (level) {
      case Level::kTerm:
        if (cOp == "*") {
          if (__builtin_mul_overflow(a, b, &v)) {
            ReportSemanticError(kConstantOverflow);
            fold = false;
          }
        } else if (b == 0) {
          ReportSemanticError(kDivisionByZero);
          fold = false;
        } else if (a == std::numeric_limits<std::int64_t>::min() && b == -1) {
          ReportSemanticError(kDivisionOverflow);
          fold = false;
        } else {
          v = cOp == "%" ? a % b : a / b;
        }
        text = FormatInt64(v);
        break;
      case Level::kSum:
        if (op == "+" ? __builtin_add_overflow(a, b, &v) : __builtin_sub_overflow(a, b, &v)) {
          ReportSemanticError(kConstantOverflow);
          fold = false;
        }
        text = FormatInt64(v);
        break;
      case Level::kShift: {
        const unsigned count = static_cast<unsigned>(ub & 0xFF);
        if (op == ">>") v = count >= 64 ? (a < 0 ? -1 : 0) : a >> count;
        else v = count >= 64 ? 0 : static_cast<std::int64_t>(ua << count);
        text = FormatInt64(v);
        break;
      }
      case Level::kRelation:
        v = op == "<" ? a < b : op == ">" ? a > b : op == ">=" ? a >= b : a <= b;
        text = v ? "1" : "0";
        break;
      case Level::kEquality:
        v = op == "==" ? a == b : a != b;
        text = v ? "1" : "0";
        break;
      case Level::kLogic:
        if (logical) {
          const bool x = a != 0, y = b != 0;
          v = cOp == "&&" ? (x && y) : cOp == "||" ? (x || y) : (x != y);
        } else {
          v = static_cast<std::int64_t>(op == "&" ? (ua & ub) : op == "|" ? (ua | ub) : (ua ^ ub));
        }
        text = FormatInt64(v);
        break;
    }
    if (fold) {
      lastConstValue_ = v;
      result.text = text;
      result.kind = kExprConstant;
      return;
    }
  }
  if (logical) {
    result.text = Joined(left.text, cOp, right.text);
    return;
  }
  if (const std::string_view refusal = IntegerResult(left, cOp, right, {wideTarget_, directiveValue_}, result);
      !refusal.empty())
    RefuseMixed(refusal);
}

// An operation with a Mixed operand: beside a float its whole value as a
// float where the routines reach it, else the integer operation of its 32
// bits or a refusal (IntegerOperationText).
void CParser::ApplyMixedRules(Level level, std::string_view op, const Operand& left, const Operand& right,
                              Operand& result) {
  const bool onLeft = left.type == kTypeMixed;
  if (IsFloatType(onLeft ? right.type : left.type)) {
    const Operand& mixed = onLeft ? left : right;
    if (mixed.mixed.empty()) return RefuseMixed("made a Float");
    Operand whole;
    whole.type = kTypeFloat;
    whole.kind = kExprCall;
    whole.text = "_MX_FLOAT(" + mixed.mixed + ")";
    ApplyFloatRules(level, op, onLeft ? whole : left, onLeft ? right : whole, result);
    return;
  }
  if (level == Level::kLogic && TakesLogicalForm(left, right)) return RefuseMixed("taken as a truth value");
  // The float division of two whole numbers is a division as well.
  const std::string_view cOp = level == Level::kTerm && op == "\\" ? "/" : op;
  IntegerOperation operation = IntegerOperationText(left, cOp, right);
  if (!operation.refusal.empty()) return RefuseMixed(operation.refusal);
  result.text = std::move(operation.text);
  result.type = operation.type;
  result.low = operation.low, result.high = operation.high;
  result.mixed = std::move(operation.mixed);
}

// Returns true when the operation became a run-time call instead of a fold.
bool CParser::ApplyFloatRules(Level level, std::string_view op, const Operand& left,
                              const Operand& right, Operand& result) {
  switch (level) {
    case Level::kShift:
      ReportSemanticError("float type doesn't support shift operation!");
      return false;
    case Level::kLogic:
      ReportSemanticError("float type doesn't support logic operation!");
      return false;
    case Level::kTerm:
    case Level::kSum: {
      if (op == "/") {
        ReportSemanticError("float doesn't support '\\' operation");
        return false;
      }
      if (op == "%") {
        ReportSemanticError("float type doesn't support mod operation");
        return false;
      }
      if (FloatFoldable(left, right)) {
        const float a = ConstantAsFloat(left), b = ConstantAsFloat(right);
        if (op == "\\" && b == 0) {
          ReportSemanticError(kDivisionByZero);
        } else {
          const float v = op == "*" ? a * b : op == "\\" ? a / b : op == "+" ? a + b : a - b;
          result.text = level == Level::kTerm ? FormatFloat6(v) : FormatFloatTrimmed(v);
          result.type = kTypeFloatConstant;
          result.kind = kExprConstant;
          return false;
        }
      }
      const char* call = op == "*" ? "_MUL(" : op == "\\" ? "_DIV(" : op == "+" ? "_ADD(" : "_SUB(";
      const std::string l = left.type == kTypeFloat ? left.text : AsFloatText(left);
      result.text = call + l + "," + AsFloatText(right) + ")";
      result.type = kTypeFloat;
      return true;
    }
    case Level::kRelation:
    case Level::kEquality: {
      const bool relation = level == Level::kRelation;
      // The C preprocessor compares no floats: the condition of #if is decided here.
      if (directiveValue_ && FloatFoldable(left, right)) {
        const float a = ConstantAsFloat(left), b = ConstantAsFloat(right);
        const bool v = op == "<" ? a < b : op == ">" ? a > b : op == ">=" ? a >= b : op == "<=" ? a <= b
                       : op == "==" ? a == b : a != b;
        lastConstValue_ = v ? 1 : 0;
        result.text = v ? "1" : "0";
        result.type = kTypeBoolean;
        result.kind = kExprConstant;
        return false;
      }
      int leftType = left.type;
      std::string text = left.text;
      bool leftFloat = left.type == kTypeFloat;
      if (left.type == kTypeFloatConstant || IsIntegerConstant(left)) {
        if (relation) text = AsFloatText(left);
        leftType = kTypeFloat;
        leftFloat = true;
      }
      if (leftFloat) {
        const char* prefix = op == "<"    ? "_FLT("
                             : op == ">"  ? "_FGT("
                             : op == ">=" ? "_FGE("
                             : op == "<=" ? "_FLE("
                             : op == "==" ? "_FEQ("
                                          : "_FNE(";
        text = prefix + text + ",";
      }
      result.type = kTypeBoolean;
      if (!IsIntegerConstant(right) && !TypesCompatible(leftType, right.type)) {
        result.type = kUndefined;
        ReportSemanticError("Operand type of expression are mismatched!");
      }
      result.text = text + (relation ? AsFloatText(right) : right.text) + ")";
      return false;
    }
  }
  return false;
}

// String concatenation builds the value in the group buffers _tmpS<id>; a
// group's own value is in the buffer of its number.
void CParser::ConcatenateStrings(std::string_view op, Operand left, Operand right,
                                 bool firstOperation, Operand& result) {
  result.type = kTypeString;
  if (op == "-") ReportSemanticError("minus operation not support yet");
  // The concatenation so far, which the left operand holds (it is not read again).
  std::string text = firstOperation && left.kind != kExprGroup ? std::string() : std::move(left.text);
  for (Operand* o : {&left, &right})
    if (o->kind == kExprNamedConstant) o->text = ConstantStringLength(o->text, o->stringLength);
  const int t = openGroups_.empty() ? 0 : openGroups_.back();
  const std::string target = "_tmpS" + std::to_string(t);
  auto concatenate = [&](std::string_view source) {
    text.append("_CONCATE(").append(target).append(",").append(source).append(",sizeof(").append(target).append("));");
  };
  auto concatenateGroup = [&](int id) { concatenate("_tmpS" + std::to_string(id)); };
  auto declare = [&](const char* name, Operand& o) {
    text.append("unsigned char ").append(name).append("[").append(std::to_string(o.stringLength + 1)).append("]=");
    text.append(o.text).append(";\n");
    o.text = name;
  };

  const bool block = IsLiteralOrNamed(left) || IsLiteralOrNamed(right);
  if (block) text += "\n{\n";
  if (IsLiteralOrNamed(left)) declare("_tmpSS0", left);
  if (IsLiteralOrNamed(right)) declare("_tmpSS1", right);
  const bool leftGroup = left.kind == kExprGroup, rightGroup = right.kind == kExprGroup;
  if (rightGroup) text += right.text;
  if (leftGroup) concatenateGroup(left.group);
  else if (firstOperation) concatenate(left.text);
  if (rightGroup) concatenateGroup(right.group);
  else concatenate(right.text);
  if (block) text += "\n}\n";
  result.text = std::move(text);
}

void CParser::CompareStrings(std::string_view op, const Operand& left, const Operand& right,
                             Operand& result) {
  result.type = kTypeString;
  if (IsLiteralOrNamed(left) || IsLiteralOrNamed(right)) {
    ReportSemanticError("Constant string doesn't support relative operation!");
  } else if (left.kind == kExprVariable && right.kind == kExprVariable) {
    result.text = std::string(op == "==" ? "" : "!") + "_COMPARE(" + left.text + "," + right.text + ")";
  } else {
    ReportSemanticError("string expression doesn't support relative operation!");
  }
}

// Unary = ["+" | "-" | "!" | "~"] Primary
Operand CParser::ParseUnary(int inArguments) {
  const std::string_view op = SignText(lookahead_->kind);
  if (!op.empty()) Get();
  Operand p = ParsePrimary(inArguments);
  if (op.empty()) return p;
  if (p.type < -1 && Holds(p.text, ';')) {
    ReportSemanticError("Elements of Expression cannot be a module function.");
    return p;
  }
  if (p.type == kTypeString || p.type == kTypeArray) {
    ReportSemanticError("string/array doesn't support '" + std::string(op) + "'");
    return p;
  }
  if (p.type == kTypeMixed && op != "+") {
    // Negated or inverted, its 32 bits are C's; its truth needs the whole value.
    if (op == "!") RefuseMixed("taken as a truth value");
    else p.text = Joined("", op, p.text);
    p.mixed.clear();
    p.kind = kExprCompound;
    return p;
  }
  if (IsFloatType(p.type) && p.type > 0) {
    if (op == "-") {
      if (p.type == kTypeFloatConstant) {
        // The literal's own minus cancels: the float readers take no "- -".
        p.text = !p.text.empty() && p.text[0] == '-' ? p.text.substr(1) : "-" + p.text;
      } else {
        p.text = "_NEGATE(" + p.text + ")";
        p.kind = kExprCall;
      }
    } else if (op != "+") {
      ReportSemanticError("float type doesn't support '" + std::string(op) + "'!");
    }
    return p;
  }
  NegateInteger(op, p);
  if (p.kind != kExprConstant) {
    p.kind = kExprCompound;
  } else if (IsIntegerType(p.type)) {
    const auto v = static_cast<std::uint64_t>(lastConstValue_);
    if (op == "-") lastConstValue_ = static_cast<std::int64_t>(0 - v);
    else if (op == "!") lastConstValue_ = v == 0 ? 1 : 0;
    else if (op == "~") lastConstValue_ = static_cast<std::int64_t>(~v);
  }
  return p;
}

}  // namespace brisbc
