#include <cctype>
#include <cstdlib>

#include "integer_operations.h"
#include "number_text.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

bool IsPersistent(int code) { return code >= kTypePersistentByte && code <= kTypePersistentDword; }

const char* PokeRoutine(int code) {
  switch (code) {
    case kTypePersistentWord: case kTypePersistentInteger: return "_POKEWORD";
    case kTypePersistentDword: case kTypePersistentLong: return "_POKEDWORD";
    case kTypePersistentFloat: return "_POKEFLOAT";
    default: return "_POKEBYTE";
  }
}

// The float routine of a compound operator (the BrisBASIC "/=" arrives as "\=").
const char* FloatRoutine(const std::string& op) {
  if (op == "+=") return "_ADD";
  if (op == "-=") return "_SUB";
  if (op == "*=") return "_MUL";
  if (op == "\\=") return "_DIV";
  return nullptr;
}

// One character of a string constant as the body of a C character constant.
std::string CharacterConstantBody(char c) {
  if (c == '\'' || c == '\\') return std::string("\\") + c;
  return std::string(1, c);
}

}  // namespace

// Assignment = Subscripts AssignOperator Expression
void CParser::ParseAssignment(const std::string& name, const std::string& sourceText, CSymbol& symbol,
                              bool callStatement) {
  if (callStatement) ReportSemanticError("'call' sytax error!");
  // A constant has no storage to write: C would refuse the line, or the
  // run-time constant would change under the program.
  const bool constant = symbol.systemConstant || (symbol.type > 50 && symbol.type <= 100);
  if (constant) ReportSemanticError("'" + sourceText + "' is a constant and cannot be assigned");
  std::string access;
  int count = 0;
  ParseSubscripts(access, count, symbol, false);
  const int target = NormaliseType(symbol.type);
  const bool persistent = IsPersistent(target);
  const std::string targetText = persistent ? access : name + access;

  std::string op;
  ParseAssignOperator(op);
  // A call at the start of the value may write it into the target itself;
  // a compound operator would then work on the value already stored.
  assignTarget_ = op != "=" ? "" : persistent ? "'ee-rom'" : targetText;
  groupCounter_ = 0;
  openGroups_.push_back(0);
  int sign, type;
  assignedValueStart_ = lookahead_.pos;
  ParseExpression(sign, type, 0);
  assignedValueStart_ = -1;
  openGroups_.pop_back();
  const int e = std::abs(type);
  std::string text = lastExprText_;
  const int kind = lastExprKind_;
  // The bytes of an array variable given as the value (0: not one, or a parameter's unknown size).
  const CSymbol* source = kind == kExprVariable && e == kTypeArray ? symbols_->Find(lastVarName_, false) : nullptr;
  const int sourceBytes = source && !source->byReference ? SizeOfLastVariable(kTypeArray) : 0;
  if (kind == kExprConstant) ReportIfOutOfRange(sourceText, symbol, text);
  const bool integerConstant = IsIntegerType(e) && (kind == kExprConstant || kind == kExprNamedConstant);
  const int line = lastToken_.line;
  if (constant) return;

  if (persistent) {
    if (op != "=") return ReportSemanticError("Persistent type variable doesn't support operands of " + op);
    if (target == kTypePersistentFloat && !IsFloatType(e) && !integerConstant)
      return ReportSemanticError("Type mismatched!");
    code_->EmitLine("_EIDI(); " + std::string(PokeRoutine(target)) + "(" + targetText + "," + text + ");", true,
                    line);
    return;
  }

  // A whole string or array takes only a string or an array: C has no
  // assignment of a number to it.
  if (symbol.dimensions.size() > static_cast<std::size_t>(count) && e != kTypeArray && e != kTypeString)
    return ReportSemanticError("type mismatched");
  if (e == kTypeArray || e == kTypeString) {
    if (op != "=") return ReportSemanticError("array/string doesn't support operands of " + op);
    if (symbol.dimensions.size() != static_cast<std::size_t>(count) + 1)
      return ReportSemanticError("operands of " + op + " have illegal types");
    // The bytes of the target's last dimension: a String * N holds N
    // characters and its end mark, which the run-time's sizes include.
    const std::string bytes = std::to_string(symbol.dimensions.back());
    if (e == kTypeArray) {
      std::int64_t targetBytes = ElementSize(symbol.type);
      for (std::size_t i = static_cast<std::size_t>(count); i < symbol.dimensions.size(); ++i)
        targetBytes *= symbol.dimensions[i];
      if (sourceBytes > 0 && sourceBytes != targetBytes)
        return ReportSemanticError("'" + lastVarAccess_ + "' holds " + std::to_string(sourceBytes) + " bytes and '" +
                                   sourceText + "' " + std::to_string(targetBytes) +
                                   ": an array copy needs arrays of one size");
      // The run-time copies bytes: the whole target, whatever its element size.
      code_->EmitLine("_EIDI(); _COPY_A(" + text + "," + targetText + ",sizeof(" + targetText + "));", true, line);
    } else if (kind == kExprConstant || kind == kExprNamedConstant) {
      int length;
      if (kind == kExprNamedConstant) text = ConstantStringLength(text, length);
      WriteStringConstantCopy(text, targetText, symbol.dimensions.back());
    } else if (kind == kExprVariable || kind == kExprCall) {
      code_->EmitLine("_EIDI(); _COPY_S(" + text + "," + targetText + "," + bytes + ");", true, line);
    } else {
      // The concatenation builds its result in _tmpS0.
      std::string buffers = "unsigned char ", clears;
      for (int i = 0; i <= groupCounter_; ++i) {
        const std::string buffer = "_tmpS" + std::to_string(i);
        buffers += (i ? "," : "") + buffer + "[" + bytes + "]";
        clears += buffer + "[0]=0;";
      }
      code_->EmitLine("{", true, line);
      code_->EmitLine(buffers + ";", true, line);
      code_->EmitLine(clears, true, line);
      code_->EmitLine("_EIDI(); " + text + " _COPY_S(_tmpS0," + targetText + "," + bytes + ");", true, line);
      code_->EmitLine("}", true, line);
    }
    return;
  }

  // "x += 1" is "x = x + 1", which a flag refuses as an operand of a sum.
  if ((target == kTypeBoolean || target == kTypeBit) && op != "=") {
    const std::string written = op == "\\=" ? "/=" : op == "/=" ? "\\=" : op;
    return ReportSemanticError("'" + sourceText + "' is a " + (target == kTypeBit ? "Bit" : "Boolean") +
                               ": it holds 0 or 1 and takes no " + written + "; set it from a value or a condition");
  }
  if (target == kTypeFloat && (IsFloatType(e) || integerConstant)) {
    if (integerConstant) text += ".0";
    if (op == "/=") {
      ReportSemanticError("float doesn't support '\\=' operation");
      code_->EmitLine("_EIDI(); ", true, line);
    } else if (op == "=") {
      code_->EmitLine("_EIDI(); " + targetText + "=" + text + ";", true, line);
    } else {
      code_->EmitLine("_EIDI(); " + targetText + "=" + FloatRoutine(op) + "(" + targetText + "," + text + ");",
                      true, line);
    }
    return;
  }
  if (op == "\\=") return ReportSemanticError("integer doesn't support '/=' operation");
  if ((target == kTypeBoolean || target == kTypeBit) && op == "=" && IsIntegerType(e)) text = TruthValue(text, kind);
  if (op == "/=" && IsIntegerType(target) && IsIntegerType(e)) {
    // A signed value beside an unsigned one divides by value, not as C would.
    Operand stored, by;
    stored.type = target, stored.kind = kExprVariable, stored.text = targetText;
    by.type = e, by.kind = kind, by.text = text;
    const IntegerOperation division = IntegerOperationText(stored, "/", by);
    if (division.text != targetText + "/" + text)
      return code_->EmitLine("_EIDI(); " + targetText + "=" + division.text + ";", true, line);
  }
  code_->EmitLine("_EIDI(); " + targetText + op + text + ";", true, line);
}

// Fills a string from a constant character by character: `size` bytes, the
// declared length and the end mark, which the last position always holds.
void CParser::WriteStringConstantCopy(std::string literal, const std::string& target, int size) {
  std::string line = "_EIDI(); ";
  line.reserve(line.size() + static_cast<std::size_t>(size > 0 ? size : 0) * (target.size() + 16));
  std::size_t i = 1;
  const std::size_t closing = literal.size() > 0 ? literal.size() - 1 : 0;
  bool tooLong = false;
  for (int p = 0; p < size; ++p) {
    std::string body = "\\0";
    if (p < size - 1 && i < closing) {
      char c = literal[i++];
      if (static_cast<unsigned char>(c) >= 0x80) {
        ReportSemanticError("double byte character is not supported yet");
        if (i < closing) ++i;
        --p;
        continue;
      }
      if (c == '\\' && i < closing) {
        // The literal is C text already: a backslash pair is one escaped character.
        body = std::string("\\") + literal[i++];
      } else {
        body = CharacterConstantBody(c);
      }
    } else if (p == size - 1 && i < closing) {
      tooLong = true;
    }
    // Appended piece by piece: one statement per character of a string.
    line.append(target).append("[").append(std::to_string(p)).append("]='").append(body).append("'; ");
  }
  if (tooLong) ReportSemanticError("String size is unmatched!");
  code_->EmitLine(line, true, lastToken_.line);
}

}  // namespace brisbc
