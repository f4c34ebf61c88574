#include <string>
#include <utility>

#include "integer_operations.h"
#include "number_text.h"
#include "parser.h"
#include "platform/text.h"
#include "text_concat.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kMarkDo = 1;
constexpr int kMarkFor = 2;

// Loop variables may be of the integer types; everything with storage the
// loop cannot step (float, string, flag, persistent data, by-reference
// parameters) is refused, saying what counts instead. Empty when it can.
std::string LoopVariableRefusal(const std::string& name, int code) {
  static constexpr std::string_view whole = ": a For counter must be a whole-number variable";
  const char* kind = code == kTypeFloat    ? "Float"
                     : code == kTypeString ? "String"
                     : code == kTypeBit    ? "Bit"
                     : code == kTypeBoolean ? "Boolean"
                     : code == kTypeLabel  ? "label"
                                           : nullptr;
  if (kind) return "'" + name + "' is a " + kind + std::string(whole) + " (Byte, Short, Integer, Word, Long or DWord)";
  if (code > 100)
    return "'" + name + "' is a parameter passed by reference" + std::string(whole) +
           " of the procedure; count in one and set the parameter from it";
  if (code >= kTypePersistentByte)
    return "'" + name + "' is persistent" + std::string(whole) +
           " of the program; count in one of its type and store the count";
  return {};
}

// Whether a loop value is an integer constant whose value moved by `by`
// still fits the loop variable's type.
bool MovedStillFits(int type, const Operand& value, std::int64_t by) {
  if (value.kind != kExprConstant || !IsIntegerType(value.type)) return false;
  return ConstantFitsType(type, std::to_string(ConstantTextValue(value.text) + by));
}

bool IsWide(int type) { return type == kTypeLong || type == kTypeDword; }

// The loop variable beside a start or end value, by their values.
std::string Compared(const Operand& variable, const std::string& op, const Operand& value) {
  return IntegerOperationText(variable, op, value).text;
}

// The C test of a for loop holds for every value of the variable's type when
// the end is its largest (or, stepping down, its smallest) value: the step
// wraps and the test holds again. Such a loop keeps a flag, set by the step
// when the value just run was the last one; the ordinary test ends the others.
bool ForLoopMayWrap(int type, const Operand& start, const Operand& end, const Operand* step) {
  if (!step) return !MovedStillFits(type, end, 1) && !MovedStillFits(type, start, -1);
  if (step->kind != kExprConstant || !IsIntegerType(step->type)) return true;
  return !MovedStillFits(type, end, ConstantTextValue(step->text));
}
}  // namespace

// Do = "do" ("while" | "until") Condition StatementEnd Statements "loop"
//    | "do" StatementEnd Statements "loop" [("while" | "until") Condition]
void CParser::ParseDo(bool& endedByNewline) {
  Get();
  if (!LookaheadIs(kWhile) && !LookaheadIs(kUntil) && !LookaheadIsStatementEnd()) {
    ReportSyntaxError(163);
    return;
  }
  blockKinds_.push_back(kBlockDo);
  constructMarks_.push_back(kMarkDo);
  ParseDoBody(endedByNewline);
  blockKinds_.pop_back();
  constructMarks_.pop_back();
}

// The body and its "loop"; the stacks are kept by ParseDo.
void CParser::ParseDoBody(bool& endedByNewline) {
  const bool pretest = !LookaheadIsStatementEnd();
  const bool until = LookaheadIs(kUntil);
  std::string condition;
  if (pretest) {
    Get();
    code_->EmitText(CLine({until ? "_EIDI(); while(!(" : "_EIDI(); while("}), true);
    ParseCondition(condition, false, true);
    code_->EmitLine(condition + (until ? ")) {" : ") {"), false, lastToken_->line);
  } else {
    code_->EmitLine("do {", true, lastToken_->line);
  }
  symbols_->OpenScope();
  ParseStatementEnd();
  const BodyResult body = ParseBlockBody(false);
  bool sawLineEnd = false;
  if (LookaheadIsStatementEnd()) ParseStatementEnd(sawLineEnd);
  Expect(kLoop);
  // "loop" must begin a line of its own.
  if (body.statements > 0 && !body.lastEndedByNewline && !sawLineEnd) ReportSemanticError("syntax error");
  symbols_->CloseScope();

  if (pretest) {
    CloseBlockLine("_EIDI(); }");
    ParseStatementEnd(endedByNewline);
    return;
  }
  if (LookaheadIs(kWhile) || LookaheadIs(kUntil)) {
    const bool loopUntil = LookaheadIs(kUntil);
    Get();
    if (lastWasLabel_) code_->EmitLine(";", true, lastToken_->line);
    code_->EmitText(CLine({loopUntil ? "_EIDI(); } while(!(" : "_EIDI(); } while("}), true);
    ParseCondition(condition, false, true);
    code_->EmitLine(condition + (loopUntil ? "));" : ");"), false, lastToken_->line);
    ParseStatementEnd(endedByNewline);
    if (lastWasLabel_) code_->EmitLine(";", true, lastToken_->line);
    return;
  }
  ParseStatementEnd(endedByNewline);
  CloseBlockLine("_EIDI(); } while(1);");
}

// LoopVariable = Identifier Subscripts
CSymbol* CParser::ParseLoopVariable(std::string& cText, std::string& sourceText) {
  ParseIdentifier(cText, sourceText);
  CSymbol* symbol = ByRefName(cText, true);
  if (symbol->kind != kKindVariable) ReportSemanticError("variable expected!");
  return symbol;
}

// ForValue = Expression   (start, end or step of a for loop)
// A Mixed bound of a whole-number counter stays Mixed: the counter is
// compared with its whole value; a Float counter takes it as a float.
Operand CParser::ParseForValue(const CSymbol& variable, const std::string& variableSource,
                               int variableType, bool typeCheck, bool namedConstantGetsPoint, bool bound) {
  // The start goes into the counter; a bound is compared with it and the
  // step added to it, so each is read as a value that goes into it.
  const Place place{typeCheck && bound ? Place::kStored : Place::kBeside, variableType};
  const Operand read =
      ParseValue(place, 0, bound ? MixedUse::Taken() : MixedUse::Refused("the step of a For loop"));
  int type = read.type;
  const int sign = read.sign;
  std::string text = read.text;
  const int kind = read.kind;
  Operand value;
  if (type == kTypeMixed && IsFloatType(variableType)) {
    TakeMixedValue(variableType, read.mixed, type, text);
  } else if (type == kTypeMixed && read.mixed.empty()) {
    RefuseMixed("compared");
    type = kTypeDword;
  } else if (type == kTypeMixed) {
    value.mixed = read.mixed;
  }
  const bool integerConstant =
      IsIntegerType(type) && (kind == kExprConstant || kind == kExprNamedConstant);
  if (typeCheck && !TypesCompatible(type == kTypeMixed ? kTypeDword : type, variableType) && !integerConstant)
    ReportSemanticError("type mismatched");
  if (kind == kExprConstant)
    ReportIfOutOfRange(variableSource, variable.type, text,
                       bound ? "" : StepRangeNote(variableSource, NormaliseType(variable.type)));
  // The loop's C compares and steps with it: an operation of a lower C
  // precedence (And, Or, Xor) stays whole.
  if (kind == kExprCompound && IsIntegerType(type)) text = "(" + text + ")";
  const bool pointRuleApplies = kind == kExprConstant || (namedConstantGetsPoint && kind == kExprNamedConstant);
  if (IsFloatType(variableType) && IsIntegerType(type) && pointRuleApplies) text += ".0";
  value.type = type;
  value.sign = sign;
  value.kind = kind;
  value.text = text;
  return value;
}

// For = "for" LoopVariable "=" ForValue "to" ForValue ["step" ForValue] StatementEnd
//       Statements ["next" [LoopVariable {"," LoopVariable}]]
void CParser::ParseFor() {
  Get();
  blockKinds_.push_back(kBlockFor);
  constructMarks_.push_back(kMarkFor);

  std::string v, source;
  CSymbol* symbol = ParseLoopVariable(v, source);
  if (const std::string refusal = LoopVariableRefusal(source, symbol->type); !refusal.empty())
    ReportSemanticError(refusal);
  std::string index;
  int count = 0;
  ParseSubscripts(index, count, *symbol, true);
  v += index;
  int type = NormaliseType(symbol->type);
  if (count < static_cast<int>(symbol->dimensions.size())) type = kTypeArray;

  forVariables_.push_back({v, source, false});
  const std::size_t depth = forVariables_.size();
  Expect(kEqual);
  Operand variable;
  variable.type = type;
  variable.kind = kExprVariable;
  variable.text = v;
  const Operand startValue = ParseForValue(*symbol, source, type, true, true, true);
  const std::string& start = startValue.text;
  Expect(kTo);
  const Operand endValue = ParseForValue(*symbol, source, type, false, true, true);
  const std::string& end = endValue.text;
  Operand stepValue;
  const bool stepped = LookaheadIs(kStep);
  if (stepped) {
    Get();
    stepValue = ParseForValue(*symbol, source, type, true, false, false);
    // A stepped loop's last round is found from the bounds' 32 bits.
    if (startValue.type == kTypeMixed || endValue.type == kTypeMixed) RefuseMixed("a bound of a loop with a Step");
  }
  std::string step = stepValue.text;
  const Operand held = AsHeldBy(variable, startValue);
  const bool guarded = IsIntegerType(type) &&
                       ForLoopMayWrap(type, startValue, endValue, stepped ? &stepValue : nullptr);
  const std::string flag = "_forEnd" + std::to_string(depth);
  // The head is one C line: it is built in the statements' line buffer.
  std::string& header = lineText_;
  header.clear();
  if (guarded) AppendPieces(header, {"{ unsigned char ", flag, "=0; "});
  AppendPieces(header, {"_EIDI(); for(", v, "=", start, ";"});
  if (guarded) AppendPieces(header, {"!", flag, " && "});
  if (IsFloatType(type)) {
    if (step.empty()) step = "1.0";
    AppendPieces(header, {"_FORLOOP(", v, ",", end, ",", step, ");", v, "=_ADD(", v, ",", step, ")) {"});
  } else if (step.empty()) {
    AppendPieces(header, {"(", Compared(variable, ">=", held), " && ", Compared(variable, "<=", endValue), ");"});
    if (guarded) AppendPieces(header, {flag, "=", Compared(variable, "==", endValue), ","});
    AppendPieces(header, {v, "++) {"});
  } else {
    if (guarded) header += '(';
    AppendPieces(header, {"(", step, ">=0 && ", Compared(variable, ">=", held), " && ",
                          Compared(variable, "<=", endValue), ") ||(", step, "<=0 && ",
                          Compared(variable, "<=", held), " && ", Compared(variable, ">=", endValue), ")"});
    if (guarded) header += ')';
    header += ';';
    if (guarded && IsWide(type)) {
      // No wider C type to step in: the last round is the one whose distance
      // to the end is less than a step.
      AppendPieces(header, {flag, "=", step, ">=0 ? (unsigned long)((", end, ")-(", v, "))<(unsigned long)(", step,
                            ") : (unsigned long)((", v, ")-(", end, "))<0UL-(unsigned long)(", step, "),"});
    } else if (guarded) {
      AppendPieces(header, {flag, "=", step, ">=0 ? (long)(", v, ")+(", step, ")>(long)(", end, ") : (long)(", v,
                            ")+(", step, ")<(long)(", end, "),"});
    }
    AppendPieces(header, {v, "+=", step, ") {"});
  }
  forVariables_.back().guarded = guarded;
  code_->EmitLine(header, true, lastToken_->line);
  symbols_->OpenScope();
  ParseStatementEnd();
  const BodyResult body = ParseBlockBody(false);

  // A "next" with several variables already closed this loop.
  if (forVariables_.size() < depth) return;
  if (!LookaheadIs(kNext)) {
    // Nothing closes the C block; the stacks are still left as they were.
    ReportSemanticError("Missing 'next'");
    forVariables_.pop_back();
    symbols_->CloseScope();
    blockKinds_.pop_back();
    constructMarks_.pop_back();
    return;
  }
  Get();
  if (!LookaheadIs(kIdentifier)) {
    CloseForLoop("", "", body.statements == 0);
    return;
  }
  bool first = true;
  do {
    if (!first) Get();
    std::string name, nextSource;
    ParseLoopVariable(name, nextSource);
    if (forVariables_.empty()) {
      ReportSemanticError("Extraneous next identifier");
    } else {
      CloseForLoop(name, nextSource, first && body.statements == 0);
    }
    first = false;
  } while (LookaheadIs(kComma));
}

// Closes the innermost open for loop; with a next variable, it must be the
// loop's own.
void CParser::CloseForLoop(const std::string& nextName, const std::string& nextSource, bool bodyEmpty) {
  const ForVariable loop = forVariables_.back();
  forVariables_.pop_back();
  if (!nextName.empty() && !plat::EqualsNoCase(loop.cText, nextName)) ReportSemanticError(loop.sourceText + " expected but " + nextSource + " found");
  if (bodyEmpty) code_->EmitLine("_EIDI();", true, lastToken_->line);
  symbols_->CloseScope();
  CloseBlockLine(loop.guarded ? "}}" : "}");
  blockKinds_.pop_back();
  constructMarks_.pop_back();
}

}  // namespace brisbc
