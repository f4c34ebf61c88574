#include "catalog_bridge.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {

// Tokens that can neither start nor follow an argument list.
bool EndsNoArgumentList(int kind) {
  switch (kind) {
    case kEof: case kNoSymbol: case kDebugWord: case kQuestion: case kLBracket: case kByval:
    case kByref: case kAs: case kDot: case kSub: case kEvent: case kFunction: case kWhile:
    case kUntil: case kLBrace: case kEnum: case kPeripheral: case kAt: case kConst: case kDim:
      return true;
    default:
      return (kind >= kPlusAssign && kind <= kBackslashAssign) || (kind >= kShort && kind <= kString);
  }
}

}  // namespace

// ActualParameters = [Expression {"," Expression}]
// The arguments of a user procedure or a peripheral method; by-reference
// positions of a pre-scanned procedure pass the variable's address.
void CParser::ParseActualParameters(const std::string& calledName, std::string& args, bool& ok) {
  ok = true;
  groupCounter_ = 0;
  arguments_.clear();
  argumentTexts_.clear();
  args.clear();
  if (EndsNoArgumentList(lookahead_.kind)) {
    ReportSyntaxError(137);
    return;
  }
  if (!InTokenSet(3)) return;
  for (std::size_t i = 0;; ++i) {
    int sign, type;
    ParseExpression(sign, type, 0);
    const std::string text = lastExprText_;
    if (!calledName.empty() && preScan_.IsByRefParameter(calledName, i) && type != kTypeString &&
        type != kTypeArray) {
      if (lastExprKind_ != kExprVariable) {
        ReportSemanticError("'" + text + "' Parameters called by reference cannot be a constant or an expression");
        ok = false;
      }
      args += "&";
    }
    args += text;
    arguments_.push_back({type, lastExprKind_, SizeOfLastVariable(type)});
    argumentTexts_.push_back(text);
    if (!LookaheadIs(kComma)) break;
    Get();
    args += ",";
  }
}

// Call = [ "(" ActualParameters ")" ]
Operand CParser::ParseCallOperand(const std::string& name, int type, bool quietLookup) {
  Operand r;
  r.type = type;
  r.kind = kExprCall;
  std::string definition;
  const bool systemDefinition =
      catalog::GetArgDefine("System", name, definition) == catalog::kDone && !definition.empty();
  const bool open = LookaheadIs(kLParen);
  if (open) Get();
  std::string args;
  bool ok;
  ParseActualParameters(name, args, ok);
  const bool close = LookaheadIs(kRParen);
  if (close) Get();
  if (open != close) ReportSemanticError("syntax error; '(' and ')' expected");
  if (preScan_.IsFunctionName(name)) {
    r.text = name + "(" + args + ")";
  } else if (quietLookup && ok) {
    r.text = name + "(" + args + ")";
    if (systemDefinition) ReportSemanticError("Complex System command not supported yet");
  }
  return r;
}

}  // namespace brisbc
