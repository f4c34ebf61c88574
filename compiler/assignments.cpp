#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "integer_operations.h"
#include "number_text.h"
#include "parser.h"
#include "text_concat.h"
#include "types.h"

namespace brisbc {

namespace {

const char* PokeRoutine(int code) {
  switch (code) {
    case kTypePersistentWord: case kTypePersistentInteger: return "_POKEWORD";
    case kTypePersistentDword: case kTypePersistentLong: return "_POKEDWORD";
    case kTypePersistentFloat: return "_POKEFLOAT";
    default: return "_POKEBYTE";
  }
}

// The float routine of a compound operator (the BrisBASIC "/=" arrives as "\=").
const char* FloatRoutine(std::string_view op) {
  if (op == "+=") return "_ADD";
  if (op == "-=") return "_SUB";
  if (op == "*=") return "_MUL";
  if (op == "\\=") return "_DIV";
  return nullptr;
}

// Counts decimal text up by one: "9" becomes "10".
void CountUp(char* digits, std::size_t& length) {
  std::size_t d = length;
  while (d > 0 && digits[d - 1] == '9') digits[--d] = '0';
  if (d > 0) {
    ++digits[d - 1];
    return;
  }
  digits[0] = '1';
  digits[length++] = '0';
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
  // The target's C text: the name and its subscripts, a persistent variable's
  // subscripts alone; most targets have none, and are their name.
  if (!persistent && !access.empty()) access.insert(0, name);
  const std::string& targetText = persistent || !access.empty() ? access : name;

  std::string_view op;
  ParseAssignOperator(op);
  const bool plain = op == "=";
  // A call at the start of the value may write it into the target itself;
  // a compound operator would then work on the value already stored.
  if (!plain) assignTarget_.clear();
  else if (persistent) assignTarget_ = "'ee-rom'";
  else assignTarget_ = targetText;
  groupCounter_ = 0;
  openGroups_.push_back(0);
  assignedValueStart_ = lookahead_->pos;
  KeptResultsScope kept(*this);
  // A division is by the value as it is; the other forms store it.
  const Operand value = ParseValue({op != "/=" ? Place::kStored : Place::kBeside, target});
  int type = value.type;
  kept.Copy();
  assignedValueStart_ = -1;
  openGroups_.pop_back();
  // "x \= v" divides by the whole value, which no routine gives; "+=", "-="
  // and "*=" store 32 bits, as "=" does.
  if (type == kTypeMixed && op == "/=") return RefuseMixed("divided");
  if (type == kTypeMixed) TakeMixedValue(target, value.mixed, type, lastExprText_);
  const int e = std::abs(type);
  // The value's text, changed in place where the target takes it otherwise:
  // every reader of the expression's text reads it right after its own expression.
  std::string& text = lastExprText_;
  const int kind = lastExprKind_;
  // The bytes of an array variable given as the value (0: not one, or a parameter's unknown size).
  const CSymbol* source = kind == kExprVariable && e == kTypeArray ? symbols_->Find(lastVarName_, false) : nullptr;
  const int sourceBytes = source && !source->byReference ? SizeOfLastVariable(kTypeArray) : 0;
  if (kind == kExprConstant) ReportIfOutOfRange(sourceText, symbol, text);
  const bool integerConstant = IsIntegerType(e) && (kind == kExprConstant || kind == kExprNamedConstant);
  const int line = lastToken_->line;
  if (constant) return;

  if (persistent) {
    if (!plain) return ReportSemanticError("Persistent type variable doesn't support operands of " + std::string(op));
    if (target == kTypePersistentFloat && !IsFloatType(e) && !integerConstant)
      return ReportSemanticError("Type mismatched!");
    code_->EmitLine(CLine({"_EIDI(); ", PokeRoutine(target), "(", targetText, ",", text, ");"}), true, line);
    return;
  }

  // A whole string or array takes only a string or an array: C has no
  // assignment of a number to it, nor to an array parameter's pointer.
  if (symbol.dimensions.size() > static_cast<std::size_t>(count) && e != kTypeArray && e != kTypeString)
    return ReportSemanticError("type mismatched");
  if (symbol.byReference && target != kTypeString && count == 0)
    return ReportSemanticError("'" + sourceText + "' is an array: assign its elements, as in " + sourceText +
                               "(0) = ...");
  if (e == kTypeArray || e == kTypeString) {
    if (!plain) return ReportSemanticError("array/string doesn't support operands of " + std::string(op));
    if (symbol.dimensions.size() != static_cast<std::size_t>(count) + 1)
      return ReportSemanticError("operands of " + std::string(op) + " have illegal types");
    // The bytes of the target's last dimension: a String * N holds N
    // characters and its end mark, which the run-time's sizes include.
    const DecimalText bytes(symbol.dimensions.back());
    if (e == kTypeArray) {
      std::int64_t targetBytes = ElementSize(symbol.type);
      for (std::size_t i = static_cast<std::size_t>(count); i < symbol.dimensions.size(); ++i)
        targetBytes *= symbol.dimensions[i];
      // A parameter's size is its caller's: the copy would read the target's size out of it.
      if (source && source->byReference)
        return ReportSemanticError("the size of the array parameter '" + lastVarAccess_ +
                                   "' is not known here: copy its elements one by one");
      if (sourceBytes > 0 && sourceBytes != targetBytes)
        return ReportSemanticError("'" + lastVarAccess_ + "' holds " + std::to_string(sourceBytes) + " bytes and '" +
                                   sourceText + "' " + std::to_string(targetBytes) +
                                   ": an array copy needs arrays of one size");
      // The run-time copies bytes: the whole target, whatever its element size.
      code_->EmitLine(CLine({"_EIDI(); _COPY_A(", text, ",", targetText, ",sizeof(", targetText, "));"}), true, line);
    } else if (kind == kExprConstant || kind == kExprNamedConstant) {
      int length;
      if (kind == kExprNamedConstant) text = ConstantStringLength(text, length);
      WriteStringConstantCopy(text, targetText, symbol.dimensions.back());
    } else if (kind == kExprVariable || kind == kExprCall) {
      code_->EmitLine(CLine({"_EIDI(); _COPY_S(", text, ",", targetText, ",", bytes, ");"}), true, line);
    } else {
      // The concatenation builds its result in _tmpS0; each group's buffer is
      // declared, then emptied, each list a line built in the line buffer.
      code_->EmitLine("{", true, line);
      std::string& buffers = lineText_;
      buffers = "unsigned char ";
      for (int i = 0; i <= groupCounter_; ++i)
        AppendPieces(buffers, {i ? "," : std::string_view(), "_tmpS", DecimalText(i), "[", bytes, "]"});
      buffers += ';';
      code_->EmitLine(buffers, true, line);
      std::string& clears = lineText_;
      clears.clear();
      for (int i = 0; i <= groupCounter_; ++i) AppendPieces(clears, {"_tmpS", DecimalText(i), "[0]=0;"});
      code_->EmitLine(clears, true, line);
      code_->EmitLine(CLine({"_EIDI(); ", text, " _COPY_S(_tmpS0,", targetText, ",", bytes, ");"}), true, line);
      code_->EmitLine("}", true, line);
    }
    return;
  }

  // "x += 1" is "x = x + 1", which a flag refuses as an operand of a sum.
  if ((target == kTypeBoolean || target == kTypeBit) && !plain) {
    const std::string_view written = op == "\\=" ? "/=" : op == "/=" ? "\\=" : op;
    return ReportSemanticError("'" + sourceText + "' is a " + (target == kTypeBit ? "Bit" : "Boolean") +
                               ": it holds 0 or 1 and takes no " + std::string(written) + "; set it from a value or a condition");
  }
  if (target == kTypeFloat && (IsFloatType(e) || integerConstant)) {
    if (integerConstant) text += ".0";
    if (op == "/=") {
      ReportSemanticError("float doesn't support '\\=' operation");
      code_->EmitLine("_EIDI(); ", true, line);
    } else if (plain) {
      code_->EmitLine(CLine({"_EIDI(); ", targetText, "=", text, ";"}), true, line);
    } else {
      code_->EmitLine("_EIDI(); " + targetText + "=" + FloatRoutine(op) + "(" + targetText + "," + text + ");",
                      true, line);
    }
    return;
  }
  if (!plain && op == "\\=") return ReportSemanticError("integer doesn't support '/=' operation");
  if ((target == kTypeBoolean || target == kTypeBit) && plain && IsIntegerType(e)) text = TruthValue(text, kind);
  if (!plain && IsIntegerType(target) && IsIntegerType(e)) {
    Operand stored, by;
    stored.type = target, stored.kind = kExprVariable, stored.text = targetText;
    by.type = e, by.kind = kind, by.text = text;
    const IntegerOperation compound = CompoundAssignment(stored, op, by);
    if (!compound.refusal.empty()) return ReportSemanticError(MixedRefusal(compound.refusal));
    if (!compound.text.empty()) return code_->EmitLine("_EIDI(); " + targetText + "=" + compound.text + ";", true, line);
  }
  code_->EmitLine(CLine({"_EIDI(); ", targetText, op, text, ";"}), true, line);
}

// Fills a string from a constant character by character: `size` bytes, the
// declared length and the end mark, which the last position always holds.
void CParser::WriteStringConstantCopy(const std::string& literal, const std::string& target, int size) {
  static constexpr std::string_view kStart = "_EIDI(); ";
  // Written through a cursor into room for the longest statements: "t[p]='\\x'; ".
  const std::size_t characters = static_cast<std::size_t>(size > 0 ? size : 0);
  // The statements are one C line: they are built in the statements' line buffer.
  std::string& line = lineText_;
  line.clear();
  line.resize(kStart.size() + characters * (target.size() + 20));
  char* out = std::copy(kStart.begin(), kStart.end(), line.data());
  std::size_t i = 1;
  const std::size_t closing = literal.size() > 0 ? literal.size() - 1 : 0;
  bool tooLong = false;
  // The index p as decimal text, counted up with it.
  char index[12] = {'0'};
  std::size_t indexLength = 1;
  for (int p = 0; p < size; ++p) {
    // The body of the C character constant: the end mark unless a character is left.
    char body[2] = {'\\', '0'};
    std::size_t bodyLength = 2;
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
        body[1] = literal[i++];
      } else if (c == '\'' || c == '\\') {
        body[1] = c;
      } else {
        body[0] = c;
        bodyLength = 1;
      }
    } else if (p == size - 1 && i < closing) {
      tooLong = true;
    }
    // One statement per character of a string.
    out = std::copy(target.begin(), target.end(), out);
    *out++ = '[';
    // The digits go as one copy of fixed size, which each statement's room holds.
    std::memcpy(out, index, sizeof index);
    out += indexLength;
    *out++ = ']';
    *out++ = '=';
    *out++ = '\'';
    *out++ = body[0];
    if (bodyLength > 1) *out++ = body[1];
    *out++ = '\'';
    *out++ = ';';
    *out++ = ' ';
    CountUp(index, indexLength);
  }
  line.resize(static_cast<std::size_t>(out - line.data()));
  if (tooLong) ReportSemanticError("String size is unmatched!");
  code_->EmitLine(line, true, lastToken_->line);
}

}  // namespace brisbc
