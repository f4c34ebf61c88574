#include "catalog_bridge.h"
#include "parser.h"

namespace brisbc {

void CParser::InitParserConstants() {
  eepromNext_ = 0;
  debugId_ = 1;
  frontPart_ = true;
  inEvent_ = false;
  missingReturnValue_ = true;
  currentReturnType_ = 0;
  selectDepth_ = 0;
}

// Program = [StatementEnd] {GlobalDeclaration} {Sub | Function | Event | GlobalDeclaration} [StatementEnd]
void CParser::ParseProgram() {
  InitParserConstants();
  SpellRenamedWordsOfPreScan();
  catalog::InitialGlobalList();
  if (LookaheadIsStatementEnd()) ParseStatementEnd();
  symbols_->OpenScope();
  while (InTokenSet(8)) ParseGlobalDeclaration();
  frontPart_ = false;
  for (;;) {
    while (InTokenSet(17)) {
      if (LookaheadIs(kIdentifier) || LookaheadIs(kSub))
        ParseSub();
      else if (LookaheadIs(kFunction))
        ParseFunction();
      else if (LookaheadIs(kEvent))
        ParseEventProcedure();
      else
        ParseGlobalDeclaration();
    }
    if (LookaheadIs(kEof)) break;
    // A stray line between procedures (the rest of a broken one, say) is
    // refused and passed over, so that the procedures after it compile.
    ReportSyntaxError(0);
    SkipToLineEnd();
    if (LookaheadIsStatementEnd()) ParseStatementEnd();
  }
  symbols_->CloseScope();
  // The lists are saved whatever the compile reported.
  catalog::SaveRunTimeList();
  catalog::FreeRunTimeEventList();
  if (!conditionals_.empty()) ReportSemanticError("Unterminated #if/#ifdef/#ifndef");
  conditionals_.clear();
  symbols_->Record(false);
  macros_.clear();
  namedConstants_.clear();
  bitVariables_.clear();
  if (!code_->mainDefined) ReportSemanticError("Main function is missing!");
  if (LookaheadIsStatementEnd()) ParseStatementEnd();
}

}  // namespace brisbc
