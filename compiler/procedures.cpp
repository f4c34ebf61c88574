#include "catalog_bridge.h"
#include "parser.h"
#include "platform/text.h"
#include "text_concat.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kByRefOffset = 100;
// A string parameter holds at most this many characters.
constexpr int kMaxStringParameter = 100;
// The event's global definition is built in a buffer of this size.
constexpr std::size_t kEventPragmaBuffer = 260;
// The catalog keeps a function name in a record of 2048 units.
constexpr std::size_t kMaxFunctionName = 2047;
constexpr std::size_t kMaxIdentifierLength = 31;
}  // namespace

// Identifier = identifier   (a display word counts as one)
void CParser::ParseIdentifier(std::string& name, std::string& sourceText) {
  Expect(kIdentifier);
  sourceText = lastToken_->text;
  name = sourceText;
  for (char& c : name)  // lower case in place: every name of the program passes here
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (name.size() > kMaxIdentifierLength)
    ReportSemanticError("too many characters!");
  else if (!name.empty() && name[0] == '_')
    ReportSemanticError(sourceText + " : illegal identifier!");
  else if (IsCKeyword(name))
    name = RenamedCWord(name, sourceText);
  else if (IsRefusedWord(name))
    ReportSemanticError("'" + sourceText + "' reserved word!");
}

std::string CParser::RenamedCWord(const std::string& lower, const std::string& written) {
  return renamedWords_.try_emplace(lower, "_" + written).first->second;
}

// Procedures may be called and labels jumped to before they are declared.
void CParser::SpellRenamedWordsOfPreScan() {
  for (const CFunctionSignature& head : preScan_.Signatures())
    if (IsCKeyword(head.name)) RenamedCWord(plat::ToLowerAscii(head.name), head.name);
  for (const std::string& label : preScan_.Labels())
    if (IsCKeyword(label)) RenamedCWord(plat::ToLowerAscii(label), label);
}

void CParser::ParseDeclaredName(std::string& name, std::string& sourceText) {
  ParseIdentifier(name, sourceText);
  RefuseTargetName(name, sourceText);
}

// A declared name that C or the run-time already uses would clash in the C
// file. A parameter or local of a procedure shadows the run-time's variable
// of its name there, as C scopes go; at program level it would clash.
void CParser::RefuseTargetName(const std::string& name, const std::string& sourceText) {
  const bool programLevel = symbols_->CurLevel() <= 0;
  if (IsTargetName(name) || (programLevel && IsSystemVariable(name))) ReportTargetName(sourceText);
}

// Labels have names of their own in C: only C's own words clash with them.
// A routine's name is refused as well: a reader would take the call of that
// name for the label, and a call is always the routine's.
void CParser::RefuseLabelName(const std::string& name, const std::string& sourceText) {
  if (IsWordOfC(name)) {
    ReportTargetName(sourceText);
  } else if (const std::size_t head = preScan_.SignatureIndex(name); head != PreScan::kNone) {
    ReportSemanticError("label '" + sourceText + "' and the procedure '" + preScan_.Signatures()[head].name +
                        "' share a name: rename one of them");
  } else if (IsSystemFunction(name)) {
    ReportSemanticError("label '" + sourceText + "' and the System function '" + plat::ToUpperAscii(name) +
                        "' share a name: rename the label");
  }
}

void CParser::ReportTargetName(const std::string& sourceText) {
  ReportSemanticError("'" + sourceText + "' is a name of C or of the run-time!");
}

// The System definitions' variables and named constants, which the target
// header declares under the same names; its functions are called by other names.
bool CParser::IsSystemVariable(const std::string& name) {
  std::string typeText;
  return catalog::GetVariableDefine(name, typeText) == catalog::kDone && !IsSystemFunction(name);
}

// Sub = ["sub"] Identifier "(" FormalParameters ")" ProcedureBody "end" "sub" [StatementEnd]
void CParser::ParseSub() {
  const bool keyword = LookaheadIs(kSub);
  if (keyword) Get();
  std::string name, sourceText;
  ParseIdentifier(name, sourceText);
  RefuseProcedureUnderUndecidedBranch(sourceText);
  blockKinds_.push_back(kBlockSub);
  inMain_ = plat::EqualsNoCase(name, "main");
  if (inMain_)
    code_->mainDefined = true;
  else if (!keyword)
    ReportSemanticError("'sub' is missing!");
  if (!inMain_) RefuseTargetName(name, sourceText);

  code_->EmitText(CLine({"void ", name}), true);
  StartProcedure(name);
  Expect(kLParen);
  code_->EmitText("(", false);
  symbols_->NewObj(name, kKindProcedure, 0);
  symbols_->OpenScope();
  std::string parameters, truths;
  ParseFormalParameters(parameters, truths);
  code_->EmitText(parameters, false);
  const int closeLine = lookahead_->line;
  Expect(kRParen);
  code_->EmitLine(") {", false, closeLine);
  if (!truths.empty()) code_->EmitLine(truths, true, closeLine);
  missingReturnValue_ = true;
  if (!inMain_) RecordFunctionName(Concatenated({"void ", name, "(", parameters, ")"}));

  ParseProcedureBody();
  Expect(kEnd);
  Expect(kSub);
  if (!missingReturnValue_) ReportSemanticError("extraneous return value!");
  EndProcedure();
}

// Function = "function" Identifier "(" FormalParameters ")" "as" ReturnType ProcedureBody
//            "end" "function" [StatementEnd]
void CParser::ParseFunction() {
  Expect(kFunction);
  blockKinds_.push_back(kBlockFunction);
  inMain_ = false;
  std::string name, sourceText;
  ParseDeclaredName(name, sourceText);
  RefuseProcedureUnderUndecidedBranch(sourceText);
  Expect(kLParen);
  code_->EmitText("", true);
  CSymbol* symbol = symbols_->NewObj(name, kKindProcedure, 0);
  StartProcedure(name);
  symbols_->OpenScope();
  std::string parameters, truths;
  ParseFormalParameters(parameters, truths);
  Expect(kRParen);
  Expect(kAs);
  std::string_view cType;
  int length;
  ParseReturnType(currentReturnType_, cType, length);
  symbol->type = currentReturnType_;
  currentReturnElement_ = cType;
  if (currentReturnType_ >= kTypePersistentByte) ReportSemanticError("Return type cannot be Persistent Type");
  // Strings and arrays come back as a pointer to their elements.
  const bool pointer = currentReturnType_ == kTypeString || currentReturnType_ == kTypeArray;
  const std::string header = Concatenated({cType, pointer ? " *" : " ", name, "(", parameters, ")"});
  code_->EmitLine(CLine({header, " {"}), false, lastToken_->line);
  if (!truths.empty()) code_->EmitLine(truths, true, lastToken_->line);
  RecordFunctionName(header);
  missingReturnValue_ = true;

  ParseProcedureBody();
  Expect(kEnd);
  Expect(kFunction);
  if (missingReturnValue_ && currentReturnType_ != kUndefined) ReportSemanticError("missing return value!");
  EndProcedure();
}

// Event = "event" Identifier "." Identifier "(" ")" ProcedureBody "end" "event" [StatementEnd]
void CParser::ParseEventProcedure() {
  Expect(kEvent);
  RefuseUnderUndecidedBranch("a procedure");
  code_->EmitText("void ", true);
  currentProcedure_.clear();
  currentProcedureIndex_ = PreScan::kNone;
  inMain_ = false;
  inEvent_ = true;
  std::string object, objectSource;
  ParseIdentifier(object, objectSource);
  const CSymbol* symbol = symbols_->Find(object, true);
  const bool peripheral = symbol->kind == kKindPeripheral;
  if (!peripheral) ReportSemanticError("Event function must be a method of module!");
  missingReturnValue_ = true;
  Expect(kDot);
  std::string event, eventSource;
  ParseIdentifier(event, eventSource);
  Expect(kLParen);
  Expect(kRParen);
  const std::string eventText = event + "()";

  std::string cName;
  if (peripheral) {
    TranslatePeripheralEvent(symbol->text, object, &eventText, symbol->type, cName);
    // Aliases of one event resolve to the same C function: compare that.
    if (!AddEventName(object, cName.empty() ? eventText : cName)) ReportSemanticError("event name declared twice");
  }
  // Without a C name the procedure has been refused already; there is nothing to announce.
  if (cName.size() > 2) {
    const std::string pragma = "#pragma eventfunc " + cName.substr(0, cName.size() - 2);
    if (pragma.size() >= kEventPragmaBuffer)
      ReportSemanticError("event function name is too long!");
    else
      catalog::WriteGlobalDefine(pragma);
  }
  code_->EmitText(cName, false);
  code_->EmitLine(" {", false, lastToken_->line);

  symbols_->OpenScope();
  blockKinds_.push_back(kBlockEvent);
  ParseProcedureBody();
  Expect(kEnd);
  Expect(kEvent);
  if (!missingReturnValue_) ReportSemanticError("extraneous return value!");
  EndProcedure();
  inEvent_ = false;
}

// ProcedureBody = StatementEnd {LocalDeclaration} {Statement}
void CParser::ParseProcedureBody() {
  lastWasLabel_ = false;
  procedureLabels_.clear();
  ParseStatementEnd();
  ParseBlockBody(false);
}

// The procedure's calls are noted from here on: it counts as compiled.
void CParser::StartProcedure(const std::string& name) {
  currentProcedure_ = name;
  if (callees_.empty()) callees_.resize(preScan_.Signatures().size());
  currentProcedureIndex_ = preScan_.SignatureIndex(name);
  if (currentProcedureIndex_ != PreScan::kNone) callees_[currentProcedureIndex_].compiled = true;
}

// The close of every procedure: a statement after a trailing label, the
// scope and the closing brace.
void CParser::EndProcedure() {
  if (lastWasLabel_) code_->EmitLine(";", true, lastToken_->line);
  blockKinds_.pop_back();
  symbols_->CloseScope();
  code_->EmitLine("}", true, lastToken_->line);
  if (LookaheadIsStatementEnd()) ParseStatementEnd();
}

// FormalParameters = [Parameter {"," Parameter}]
// Parameter = ["byval" | "byref"] Identifier ["(" ")"] "as" Type
void CParser::ParseFormalParameters(std::string& out, std::string& truths) {
  out.clear();
  truths.clear();
  if (!LookaheadIs(kByval) && !LookaheadIs(kByref) && !LookaheadIs(kIdentifier)) return;
  for (std::size_t position = 0;; ++position) {
    bool byRef = false;
    if (LookaheadIs(kByval) || LookaheadIs(kByref)) {
      byRef = LookaheadIs(kByref);
      Get();
    }
    std::string name, sourceText;
    ParseDeclaredName(name, sourceText);
    bool array = false;
    if (LookaheadIs(kLParen)) {
      Get();
      Expect(kRParen);
      array = true;
    }
    Expect(kAs);
    int type, length;
    std::string_view cType;
    ParseType(type, cType, length);
    const bool string = type == kTypeString;
    CSymbol* symbol =
        symbols_->NewObj(name, kKindVariable, byRef && !array && !string ? type + kByRefOffset : type);
    symbol->byReference = string || array;

    // Only the first of two messages without a token between shows, so the
    // order of the two checks decides which one a position reports.
    auto checkSize = [&] {
      if (!string) return;
      symbol->stringLength = length;
      symbol->dimensions.push_back(length + 1);
      if (length == 0 || length > kMaxStringParameter) ReportSemanticError("Array count is out of range (1..100).");
    };
    auto checkByValue = [&] {
      if ((string || array) && !byRef) ReportSemanticError("parameters of String/Array type are not supported");
    };
    if (position == 0) {
      checkSize();
      checkByValue();
    } else {
      checkByValue();
      checkSize();
    }
    NoteStringParameterChars(position, name, string ? length : 0);

    if (type >= kTypePersistentByte) {
      ReportSemanticError("Type of parameters cannot be Persistent.");
    } else {
      if (!out.empty()) out += ",";
      AppendAll(out, {cType, string || byRef || array ? " *" : " ", name});
      // A caller may pass any number: the procedure sees 0 or 1, as an assignment gives.
      if (!byRef && !array && (type == kTypeBoolean || type == kTypeBit)) truths += name + "=" + name + "!=0; ";
    }
    if (!LookaheadIs(kComma)) break;
    Get();
  }
}

// The compiled head's size of a String parameter (0 for another type), for
// the calls below it; a call above that took another size for it is refused.
void CParser::NoteStringParameterChars(std::size_t position, const std::string& name, std::int64_t chars) {
  if (currentProcedureIndex_ >= callees_.size()) return;
  CalledProcedures& procedure = callees_[currentProcedureIndex_];
  if (procedure.stringChars.size() <= position) procedure.stringChars.resize(position + 1);
  procedure.stringChars[position] = chars;
  const auto above = procedure.stringCharsAbove.find(position);
  if (above != procedure.stringCharsAbove.end() && above->second != chars)
    ReportSemanticError("the size of " + name + " is " + std::to_string(chars) + " here and " +
                        std::to_string(above->second) + " where " + currentProcedure_ + " is called above");
}

void CParser::RecordFunctionName(const std::string& header) {
  if (header.size() > kMaxFunctionName)
    ReportSemanticError("procedure header is too long for the function names!");
  else
    catalog::WriteFunctionName(header);
}

}  // namespace brisbc
