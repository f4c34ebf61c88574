#include "catalog_bridge.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kBlockSub = 1;
constexpr std::size_t kMaxIdentifierLength = 31;
}  // namespace

// Identifier = identifier   (a display word counts as one)
void CParser::ParseIdentifier(std::string& name, std::string& sourceText) {
  Expect(kIdentifier);
  name = sourceText = lastToken_.text;
  name = plat::ToLowerAscii(name);
  if (name.size() > kMaxIdentifierLength)
    ReportSemanticError("too many characters!");
  else if (!name.empty() && name[0] == '_')
    ReportSemanticError(sourceText + " : illegal identifier!");
  else if (IsCKeyword(name))
    name = "_" + sourceText;
  else if (IsRefusedWord(name))
    ReportSemanticError("'" + sourceText + "' reserved word!");
}

// Sub = ["sub"] Identifier "(" ")" StatementEnd "end" "sub" [StatementEnd]
void CParser::ParseSub() {
  const bool keyword = LookaheadIs(kSub);
  if (keyword) Get();
  std::string name, sourceText;
  ParseIdentifier(name, sourceText);
  blockKinds_.push_back(kBlockSub);
  inMain_ = plat::EqualsNoCase(name, "main");
  if (inMain_)
    code_->mainDefined = true;
  else if (!keyword)
    ReportSemanticError("'sub' is missing!");

  std::string header = "void " + name;
  code_->EmitText(header, true);
  Expect(kLParen);
  code_->EmitText("(", false);
  header += "(";
  symbols_->NewObj(name, kKindProcedure, 0);
  symbols_->OpenScope();
  const int closeLine = lookahead_.line;
  Expect(kRParen);
  code_->EmitLine(") {", false, closeLine);
  header += ")";
  missingReturnValue_ = true;
  if (!inMain_) catalog::WriteFunctionName(header);

  ParseStatementEnd();
  ParseBlockBody(false);
  Expect(kEnd);
  Expect(kSub);
  if (!missingReturnValue_) ReportSemanticError("extraneous return value!");
  if (lastWasLabel_) code_->EmitLine(";", true, lastToken_.line);
  blockKinds_.pop_back();
  symbols_->CloseScope();
  code_->EmitLine("}", true, lastToken_.line);
  if (LookaheadIsStatementEnd()) ParseStatementEnd();
}

}  // namespace brisbc
