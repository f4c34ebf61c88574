#include <optional>
#include <utility>

#include "catalog_bridge.h"
#include "integer_operations.h"
#include "parser.h"
#include "text_concat.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kSetStatementStart = 9;
constexpr int kSetLocalDeclarationStart = 8;
constexpr int kSetExpressionStart = 3;
constexpr int kSetNameFollow = 14;
constexpr int kSetAssignmentStart = 15;
constexpr int kSetDirective = 10;
constexpr int kMarkSelect = 0;

bool IsDebugKeyword(int kind) { return kind >= kDebugin && kind <= kKeyscan; }

// The words that end a block body (or the procedure around it).
bool EndsBlockBody(int kind) {
  switch (kind) {
    case kEnd: case kElse: case kElseif: case kCase: case kLoop: case kNext: case kEof:
    case kSub: case kFunction: case kEvent:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Statement = SimpleStatement | Goto | If | Do | Select | For | Exit | Continue | Return | Directive
void CParser::Statement(bool& endedByNewline) {
  const NestingLevel level(*this);
  const int errorsBefore = errorsRaised_;
  bool recover = true;
  endedByNewline = false;
  lastWasLabel_ = false;
  inDebugStatement_ = false;
  assignTarget_.clear();
  switch (lookahead_->kind) {
    case kGoto: ParseGoto(); break;
    case kIf: ParseIf(endedByNewline); return;
    // A block's own statements have recovered from their mistakes already.
    case kDo: ParseDo(endedByNewline); recover = false; break;
    case kSelect: ParseSelect(); recover = false; break;
    case kFor: ParseFor(); recover = false; break;
    case kExit: ParseExit(endedByNewline); break;
    case kContinue: ParseContinue(); break;
    case kReturn: ParseReturn(); break;
    default:
      if (InTokenSet(kSetDirective)) {
        ParseDirective(false);
      } else if (InTokenSet(kSetStatementStart)) {
        ParseSimpleStatement();
      } else {
        ReportSyntaxError(166);
        recover = false;  // the body around passes over the line
      }
  }
  // A statement that ended its own line (exit, a label) leaves nothing to skip.
  const bool ended = lastToken_->kind == kCr || lastToken_->kind == kLf || lastToken_->kind == kColon;
  if (recover && !ended && errorsRaised_ != errorsBefore && !LookaheadIsStatementEnd()) SkipToLineEnd();
  if (LookaheadIsStatementEnd()) {
    bool sawLineEnd;
    ParseStatementEnd(sawLineEnd);
    if (sawLineEnd) endedByNewline = true;
  }
}

// The declarations a block opens with.
void CParser::ParseLocalDeclarations() {
  while (InTokenSet(kSetLocalDeclarationStart)) ParseLocalDeclaration();
}

// BlockBody = {LocalDeclaration} {Statement}
// The caller opens and closes the scope; a single-line body ends with the
// first statement that ends at a line break.
CParser::BodyResult CParser::ParseBlockBody(bool singleLine) {
  BodyResult r;
  ParseLocalDeclarations();
  for (;;) {
    while (InTokenSet(kSetStatementStart)) {
      bool ended;
      Statement(ended);
      ++r.statements;
      r.lastEndedByNewline = ended;
      r.anyEndedByNewline = r.anyEndedByNewline || ended;
      if (singleLine && ended) return r;
    }
    // A line that starts no statement is refused, and the body goes on after it.
    if (singleLine || EndsBlockBody(lookahead_->kind)) return r;
    ReportSyntaxError(166);
    SkipToLineEnd();
    if (LookaheadIsStatementEnd()) ParseStatementEnd();
  }
}

// Closes an open block: a label may not be the last thing in a C block.
void CParser::CloseBlockLine(const std::string& text) {
  if (lastWasLabel_) code_->EmitLine(";", true, lastToken_->line);
  code_->EmitLine(text, true, lastToken_->line);
}

const std::string& CParser::CLine(std::initializer_list<std::string_view> pieces) {
  lineText_.clear();
  AppendPieces(lineText_, pieces);
  return lineText_;
}

// Condition = Expression   (of if, elseif and the do loops)
void CParser::ParseCondition(std::string& text, bool checkModuleCall, bool checkType) {
  // A sum or product is compared as the whole number it makes.
  Operand value = ParseValue({Place::kCondition}, 0, MixedUse::Refused("taken as a truth value"));
  const int type = value.type;
  text = std::move(value.text);
  if (checkModuleCall && text.find(';') != std::string::npos)
    ReportSemanticError("Elements of expression cannot be a module function");
  if (checkType) {
    const int t = NormaliseType(type);
    if (!IsIntegerType(t) && t != kTypeBoolean && t != kTypeBit) ReportSemanticError("type mismatched");
  }
}

// SimpleStatement = ["call"] (DebugStatement | DisplayWord | Identifier (Label | MethodCall | Call | Assignment))
void CParser::ParseSimpleStatement() {
  bool callStatement = false;
  if (LookaheadIs(kCall)) {
    Get();
    callStatement = true;
  }
  if (IsDebugKeyword(lookahead_->kind)) return ParseDebugStatement(callStatement);
  if (lookahead_->kind >= kCls && lookahead_->kind <= kBell && lookahead_->kind != kLParen &&
      lookahead_->kind != kRParen) {
    std::string item, types;
    DisplayWordItem(item, types);
    ReportSemanticError(item + " must be used with DEBUG command");
    return;
  }
  if (!LookaheadIs(kIdentifier)) return ReportSyntaxError(162);
  std::string name, sourceText;
  ParseIdentifier(name, sourceText);
  if (LookaheadIs(kColon)) return ParseLabel(name, sourceText, callStatement);
  if (LookaheadIs(kDot)) return ParseMethodCallStatement(name, callStatement);
  if (!InTokenSet(kSetNameFollow)) return ReportSyntaxError(161);

  // Most statements assign a declared variable without subscripts: whether its
  // name may also be called changes nothing then, as the assignment sets its
  // target before any call could read it; subscripts' calls see the target.
  CSymbol* symbol = symbols_->Find(name, false);
  bool systemFunction = false;
  if (symbol->kind != kKindVariable || LookaheadIs(kLParen)) {
    systemFunction = IsSystemFunction(name);
    const bool mayCall = preScan_.IsFunctionName(name) || systemFunction;
    if (!mayCall) assignTarget_ = name;
    if (symbol == symbols_->Undefined() && !mayCall) symbol = symbols_->Find(name, true);
  }
  DereferenceByRef(name, *symbol);
  if (symbol->kind != kKindVariable) return ParseProcedureCall(name, callStatement, systemFunction);
  if (!InTokenSet(kSetAssignmentStart)) return ReportSyntaxError(160);
  ParseAssignment(name, sourceText, *symbol, callStatement);
}

// Label = Identifier ":"
void CParser::ParseLabel(const std::string& name, const std::string& sourceText, bool callStatement) {
  Get();
  if (callStatement) ReportSemanticError("'call' sytax error!");
  RefuseLabelName(name, sourceText);
  symbols_->NewObj(name, kKindLabel, 0);
  // A goto or a timeout names its label alone, so a name marks one place of
  // its procedure, whichever block holds it; a second one in the same block
  // has had the symbol table's report already.
  if (!procedureLabels_.insert(name).second) ReportSemanticError("label '" + sourceText + "' declared twice");
  code_->EmitLine(name + ":", false, lastToken_->line);
  lastWasLabel_ = true;
}

// Goto = "goto" Identifier
// The label is not looked up: the pre-scan collected the labels, and an
// unknown one surfaces in the C compiler.
void CParser::ParseGoto() {
  Get();
  std::string name, sourceText;
  ParseIdentifier(name, sourceText);
  code_->EmitLine(CLine({"_EIDI(); goto ", name, ";"}), true, lastToken_->line);
}

// Exit = "exit" ["do" | "for"]
void CParser::ParseExit(bool& endedByNewline) {
  Get();
  if (LookaheadIs(kDo) || LookaheadIs(kFor)) {
    const bool isDo = LookaheadIs(kDo);
    Get();
    const int wanted = isDo ? kBlockDo : kBlockFor;
    if (!blockKinds_.empty() && blockKinds_.back() == wanted)
      code_->EmitLine("break;", true, lastToken_->line);
    else
      ReportSemanticError(isDo ? "illegal EXIT DO" : "illegal EXIT FOR");
    if (selectDepth_ > 0 && !constructMarks_.empty() && constructMarks_.back() == kMarkSelect)
      ReportSemanticError("EXIT in SELECT CASE not supported yet");
  } else if (!LookaheadIsStatementEnd()) {
    ReportSyntaxError(165);
  }
  ParseStatementEnd(endedByNewline);
}

// Continue = "continue"
void CParser::ParseContinue() {
  Get();
  if (blockKinds_.empty() || (blockKinds_.back() != kBlockDo && blockKinds_.back() != kBlockFor))
    ReportSemanticError("illegal continue statement");
  else
    code_->EmitLine("_EIDI(); continue;", true, lastToken_->line);
}

// Return = "return" [Expression]
void CParser::ParseReturn() {
  Get();
  const bool stored = ReturnsStoredResult();
  if (!stored) code_->EmitText(CLine({"_EIDI(); return "}), true);
  std::string text;
  int type = kUndefined;
  int kind = kExprCompound;
  // A String value that a concatenation builds is built first in a buffer of
  // the statement, as a call's argument is.
  CallArguments built;
  // Only a stored value is written after its expression is read.
  std::optional<KeptResultsScope> kept;
  if (stored) kept.emplace(*this);
  if (InTokenSet(kSetExpressionStart)) {
    int group = 0;
    if (stored) {
      groupCounter_ = 0;
      group = OpenArgumentGroup();
    }
    const Operand value = ParseValue({Place::kStored, currentReturnType_});
    type = value.type;
    if (type == kTypeMixed) TakeMixedValue(stored ? kUndefined : currentReturnType_, value.mixed, type, lastExprText_);
    kind = lastExprKind_;
    // A constant goes into the Function's value as into a variable of its type.
    if (kind == kExprConstant && currentReturnType_ != 0 && !stored)
      ReportIfOutOfRange(currentProcedure_, currentReturnType_, lastExprText_);
    text = stored ? TakeStringArgument(built, group, type, lastExprText_) : std::move(lastExprText_);
    if (!built.built.empty()) kind = kExprVariable;
  }
  // Only a value clears the flag: a bare return in a sub is no extraneous value.
  if (!text.empty()) {
    if (currentReturnType_ == 0)
      ReportSemanticError("extraneous return value");
    else
      missingReturnValue_ = false;
  }
  // A Boolean or Bit Function gives 0 or 1, as an assignment would store.
  const bool truth = currentReturnType_ == kTypeBoolean || currentReturnType_ == kTypeBit;
  if (truth && !text.empty() && IsIntegerType(type)) text = TruthValue(text, kind);
  if (!stored) return code_->EmitLine(text + ";", false, lastToken_->line);
  kept->Copy();
  OpenBuiltArguments(built);
  const BuiltArgumentsScope scope{*this, built};
  code_->EmitLine("_EIDI(); " + (text.empty() ? std::string("return;") : StoredReturnText(text, type, kind)), true,
                  lastToken_->line);
}

}  // namespace brisbc
