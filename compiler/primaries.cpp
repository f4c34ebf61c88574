#include <utility>

#include "catalog_bridge.h"
#include "integer_operations.h"
#include "number_text.h"
#include "parser.h"
#include "platform/text.h"
#include "target_float.h"
#include "types.h"

namespace brisbc {

namespace {
// Up to 18 decimal digits without a leading zero: the text of its own value.
bool IsValueText(const std::string& text) {
  if (text.empty() || text.size() > 18 || (text[0] == '0' && text.size() > 1)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

// Primary = MemberAccess | Identifier... | IntegerConstant | "true" | "false" | "(" Expression ")"
//         | CharConstant | StringConstant | "pi"
Operand CParser::ParsePrimary(int inArguments) {
  scanner_.ResetPeek();
  if (scanner_.Peek().kind == kDot) return ParseMemberAccess();
  if (LookaheadIs(kIdentifier)) return ParseIdentifierOperand(inArguments);
  if (LookaheadIs(kLParen)) return ParseGroup(inArguments);
  return ParseLiteral();
}

// The literals of Primary; every path returns the one operand it builds.
Operand CParser::ParseLiteral() {
  Operand r;
  if (LookaheadIs(kNumber) || InTokenSet(1)) {  // a plain number, the most frequent, asks no set
    std::int64_t value;
    bool notInteger;
    ParseIntegerConstant(value, r.text, notInteger);
    r.kind = kExprConstant;
    if (notInteger) {
      r.type = kTypeFloatConstant;
    } else {
      r.type = kTypeInteger;
      // A decimal literal past the signed 64-bit range stays as written, so
      // that the range checks refuse it instead of a wrapped value.
      if (!IsValueText(r.text)) {
        bool outOfRange = false;
        ParseIntegerText(r.text, &outOfRange);
        if (!outOfRange) r.text = FormatInt64(value);
      }
      lastConstValue_ = value;
    }
    return r;
  }
  switch (lookahead_->kind) {
    case kTrue:
    case kFalse:
      lastConstValue_ = LookaheadIs(kTrue) ? 1 : 0;
      Get();
      r.type = kTypeBoolean;
      r.text = lastConstValue_ ? "1" : "0";
      r.kind = kExprConstant;
      return r;
    case kConChar:
      ParseCharConstant(r.text);
      r.type = kTypeCharLiteral;
      r.kind = kExprConstant;
      // Its value is its character code: a constant declared from it keeps that.
      lastConstValue_ = ConstantTextValue(r.text);
      return r;
    case kConString:
      ParseStringConstant(r.text);
      r.type = kTypeString;
      r.kind = kExprConstant;
      r.stringLength = lastStringLength_;
      return r;
    case kPi:
      Get();
      r.type = kTypeFloatConstant;
      r.text = "3.14159265";
      r.kind = kExprConstant;
      return r;
    default:
      ReportSyntaxError(151);
      return r;
  }
}

// MemberAccess = Identifier "." Identifier [["("] ActualParameters [")"]]
// An enumeration member, or a method of a peripheral object.
Operand CParser::ParseMemberAccess() {
  Operand r;
  std::string name, source;
  const int start = lookahead_->pos;
  ParseIdentifier(name, source);
  Expect(kDot);
  const CSymbol* symbol = symbols_->Find(name, true);
  if (symbol->kind == kKindPeripheral) {
    // Inside a larger value the template's "%FUNC%=" would assign in its middle.
    if (start == assignedValueStart_ || plat::EqualsNoCase(assignTarget_, "'ee-rom'"))
      return ParseMethodOperand(*symbol, name);
    const std::string target = std::exchange(assignTarget_, std::string());
    r = ParseMethodOperand(*symbol, name);
    assignTarget_ = target;
    return r;
  }
  if (symbol->kind != kKindEnum) ReportSemanticError("syntax error; found '.'");
  if (!LookaheadIs(kIdentifier)) {
    ReportSyntaxError(149);
    return r;
  }
  std::string member;
  ParseIdentifier(member, source);
  r.type = kTypeInteger;
  r.text = name + "_" + member;
  r.kind = kExprNamedConstant;
  return r;
}

// A method call in an expression takes the type its translation reports, so
// a float or string method is not taken for a byte.
Operand CParser::ParseMethodOperand(const CSymbol& object, const std::string& objectName) {
  Operand r;
  std::string method, source;
  ParseIdentifier(method, source);
  CallArguments call;
  const Parentheses p = ParseParenthesisedArguments("", call, false, MethodDefinition(object.text, method),
                                                    RoutineParameterTypes(object.text, method));
  if (p.open != p.close) ReportSemanticError("syntax error; '(' and ')' expected");
  RefuseBuiltArguments(call);
  r.type = kCallWithoutValue;
  const MethodCall methodCall{method, argumentTexts_};
  r.text = methodCall.Text();
  r.kind = kExprCall;
  if (object.text.empty()) return r;
  std::int32_t types[kArgumentListSize];
  BuildArgumentTypeList(types);
  CodeWideConstants(types);
  std::string cText;
  r.type = TranslateMethodCall(object.text, methodCall, types, object.type, cText);
  MarkPeripheralUsed(objectName);
  r.text = cText;
  return r;
}

Operand CParser::ParseIdentifierOperand(int inArguments) {
  std::string name, source;
  ParseIdentifier(name, source);
  // A declared variable is read as one whatever else its name may be: only
  // another name is asked whether it is a label or a System function, and
  // whether it is a function's unless the place refuses functions.
  // A name followed by its argument list is a call: the pre-scanned labels
  // (any word before a colon, in a comment as well) are not asked then, and
  // a label of a function's name, refused where it stands, hides no call.
  const CSymbol* symbol = symbols_->Find(name, false);
  const bool variable = symbol != symbols_->Undefined() && symbol->kind == kKindVariable;
  const bool function = (!variable || inDebugStatement_ || inEvent_) && preScan_.IsFunctionName(name);
  const bool called = LookaheadIs(kLParen);
  const bool label = !variable && !function && !called && preScan_.IsLabelName(name);
  bool systemFunction = false;
  if (!variable && !function && !label) systemFunction = IsSystemFunction(name);
  if (called && (function || systemFunction) && symbol->kind == kKindLabel) symbol = symbols_->Undefined();
  // Not found: asked again only to report it, where no other meaning of the name stands.
  if (symbol == symbols_->Undefined() && !(function || label || systemFunction)) symbol = symbols_->Find(name, true);
  const bool undefined = symbol == symbols_->Undefined();

  if (function) {
    if (inDebugStatement_) ReportSemanticError("user function in debug command not supported yet");
    if (inEvent_) ReportSemanticError("The user function can't be called in EVENT command");
  }
  if (symbol->kind == kKindVariable) return ParseVariableOperand(*symbol, name);

  Operand r;
  if (function && undefined) r.type = preScan_.GetFunctionReturnType(name);
  else if (label && undefined) r.type = kTypeLabel;
  else r.type = symbol->type;
  if (symbol->kind == kKindLabel || r.type == kTypeLabel) {
    r.text = name;
    r.type = kTypeLabel;
    r.kind = kExprLabel;
    return r;
  }
  if (InTokenSet(7)) return ParseCallOperand(name, r.type, function || label || systemFunction);
  ReportSyntaxError(150);
  return r;
}

// What a variable or named constant stands for in C before any index: a
// by-reference scalar its pointer's target, an integer constant its value,
// a string constant its text (C has no object of that name), another
// constant its macro or its own name.
Operand CParser::NamedValue(const CSymbol& symbol, const std::string& name) {
  Operand r;
  const int t = symbol.type;
  r.kind = kExprVariable;
  r.text = name;
  r.type = t;
  if (t > 100) {
    r.type = t - 100;
    r.text = "(*" + name + ")";
  } else if (t > 50) {
    r.type = t - 50;
    r.kind = kExprNamedConstant;
    if (!symbol.macroName.empty()) r.text = symbol.macroName;
    if (IsIntegerType(r.type) && r.type != kTypeCharLiteral && symbol.dimensions.empty()) {
      lastConstValue_ = ConstantValueOf(name);
      r.text = FormatInt64(lastConstValue_);
      r.kind = kExprConstant;
    } else if (r.type == kTypeString && symbol.dimensions.size() <= 1) {
      r.text = ConstantStringLength(name, r.stringLength);
    } else if (symbol.macroName.empty() && symbol.dimensions.empty()) {
      // A #define of a character or a Float: the text of the definition in force.
      if (const NamedConstant* c = NamedConstantInForce(name)) {
        r.text = c->sourceText;
        // The condition of #if is decided here, where its value is known.
        if (directiveValue_ && (r.type == kTypeCharLiteral || r.type == kTypeFloatConstant)) {
          r.kind = kExprConstant;
          if (r.type == kTypeCharLiteral) lastConstValue_ = ConstantTextValue(r.text);
        }
      }
    }
  }
  return r;
}

Operand CParser::ParseVariableOperand(const CSymbol& symbol, const std::string& name) {
  std::string access;
  int count = 0;
  std::vector<std::string> indices;
  // A name without an index and outside the EEPROM has no access text.
  if (LookaheadIs(kLParen) || IsPersistent(symbol.type)) ParseSubscripts(access, count, symbol, true, &indices);
  const int t = symbol.type;
  Operand r = NamedValue(symbol, name);
  if (IsPersistent(r.type)) r.text = access;
  else if (!access.empty()) r.text += access;
  // An array parameter holds no dimensions (its size is the caller's), yet unindexed it is the array.
  const bool arrayParameter = symbol.byReference && t != kTypeString;
  if ((count < static_cast<int>(symbol.dimensions.size()) || (arrayParameter && count == 0)) &&
      r.type != kTypeString)
    r.type = kTypeArray;
  lastVarName_ = name;
  lastVarAccess_ = name;
  lastVarIndexCount_ = count;
  if (!indices.empty()) {
    lastVarAccess_ += "(";
    for (std::size_t i = 0; i < indices.size(); ++i) lastVarAccess_ += (i ? "," : "") + indices[i];
    lastVarAccess_ += ")";
  }
  return r;
}

// Group = "(" Expression ")"
Operand CParser::ParseGroup(int inArguments) {
  Get();
  const int group = ++groupCounter_;
  openGroups_.push_back(group);
  // A group is a value of the expression around it, which handles a Mixed one.
  Operand r = ParseExpression(inArguments, MixedUse::Taken());
  Expect(kRParen);
  if (!openGroups_.empty()) openGroups_.pop_back();
  const bool bare = r.type == kTypeFloatConstant || r.type == kTypeFloat || r.type == kTypeString ||
                    r.kind == kExprConstant;
  if (!bare) Bracket(r);
  r.stringLength = 0;
  // A group that holds only a group has the inner one's value.
  if (r.kind != kExprGroup) r.group = group;
  if (r.kind == kExprCompound) r.kind = kExprGroup;
  return r;
}

// Subscripts = ["(" Expression {"," Expression} ")"]
void CParser::ParseSubscripts(std::string& out, int& count, const CSymbol& symbol, bool read,
                              std::vector<std::string>* indexTexts) {
  const int b = NormaliseType(symbol.type);
  const bool persistent = IsPersistent(symbol.type);
  out.clear();
  count = 0;
  if (LookaheadIs(kLParen)) {
    Get();
    for (;;) {
      ++count;
      if (persistent && count > 1) out += "+";
      const std::string factor = persistent ? PersistentSizeSuffix(static_cast<std::size_t>(count), symbol) : "";
      const int type = ParseValue({Place::kIndex}, 0, MixedUse::Refused("used as an index")).type;
      if (!IsIntegerType(type)) ReportSemanticError("Integer expected!");
      else if (lastExprKind_ == kExprConstant) RefuseIndexPastBounds(symbol, count, lastExprText_);
      out += persistent ? "(" + lastExprText_ + ")" + factor : "[" + lastExprText_ + "]";
      if (indexTexts) indexTexts->push_back(lastExprText_);
      if (!LookaheadIs(kComma)) break;
      Get();
    }
    Expect(kRParen);
    const bool arrayParameter = symbol.byReference && b != kTypeString;
    if (count > 1 && arrayParameter) RefuseParameterIndices(symbol);
    else if (static_cast<std::size_t>(count) > symbol.dimensions.size() + (arrayParameter ? 1 : 0))
      RefuseExtraIndices(symbol, count);
  }
  if (!persistent) return;
  const std::string address = std::to_string(symbol.eepromAddress) + (out.empty() ? "" : "+" + out);
  if (!read) {
    out = address;
    return;
  }
  out = PersistentRead(b, address);
}

// A constant index outside its dimension would reach another variable's
// bytes: refused where the array's own dimensions are known.
void CParser::RefuseIndexPastBounds(const CSymbol& symbol, int count, const std::string& literal) {
  if (symbol.byReference || count > static_cast<int>(symbol.dimensions.size())) return;
  const std::int64_t v = ConstantTextValue(literal);
  const std::int32_t size = symbol.dimensions[static_cast<std::size_t>(count - 1)];
  if (v < 0 || v >= size)
    ReportSemanticError("the index of " + symbol.name + " is out of range (" + literal + "): it takes 0 to " +
                        std::to_string(size - 1));
}

// C indexes only what is an array: a scalar takes no index, an array as
// many as it has dimensions.
void CParser::RefuseExtraIndices(const CSymbol& symbol, int count) {
  const std::size_t dimensions = symbol.dimensions.size();
  if (dimensions == 0) {
    ReportSemanticError("'" + symbol.name + "' is no array: write " + symbol.name + " without an index");
    return;
  }
  ReportSemanticError("'" + symbol.name + "' takes " + std::to_string(dimensions) +
                      (dimensions == 1 ? " index" : " indices") + ", not " + std::to_string(count));
}

// An array parameter is the caller's array from its first byte on, with no
// dimensions: a table is reached by one index that counts its rows.
void CParser::RefuseParameterIndices(const CSymbol& symbol) {
  ReportSemanticError("the array parameter '" + symbol.name +
                      "' takes one index: write " + symbol.name +
                      "(row * <row size> + column), the row size being the caller's last dimension plus 1");
}

}  // namespace brisbc
