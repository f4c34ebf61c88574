// CParser: the state every grammar production shares, the token machinery
// (Get, Expect, start sets, the error distance) and the productions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "codegen.h"
#include "errors.h"
#include "prescan.h"
#include "scanner.h"
#include "symbols.h"

namespace brisbc {

class CParser {
 public:
  CParser(CScanner& scanner, CErrorReporter& errors, const PreScan& preScan)
      : scanner_(scanner), errors_(errors), preScan_(preScan) {}
  void Attach(CSymbolTable& symbols, CCodeGenerator& codeGenerator) {
    symbols_ = &symbols;
    code_ = &codeGenerator;
  }

  // The whole source: the program production, then the end of the file.
  void Parse();

  void ReportSyntaxError(int n);
  void ReportSemanticError(const std::string& text);

 private:
  // program.cpp
  void ParseProgram();
  void InitParserConstants();
  void ParseUnsupportedItem();

  // procedures.cpp
  void ParseSub();
  void ParseIdentifier(std::string& name, std::string& sourceText);

  // operators.cpp
  void ParseLogicOperator(std::string& bitwise, std::string& logical);
  void ParseEqualityOperator(std::string& op);
  void ParseRelationalOperator(std::string& op);
  void ParseShiftOperator(std::string& op);
  void ParseAddOperator(std::string& op);
  void ParseMulOperator(std::string& op);
  void ParseMulOperator2(std::string& op);
  void ParseAssignOperator(std::string& op);
  void ParseStatementEnd(bool& sawLineEnd);
  void ParseStatementEnd() {
    bool sawLineEnd;
    ParseStatementEnd(sawLineEnd);
  }

  // parser.cpp
  void Get();
  void Expect(int kind);
  bool InTokenSet(int n) const;
  bool LookaheadIs(int kind) const { return lookahead_.kind == kind; }
  bool LookaheadIsStatementEnd() const {
    return LookaheadIs(kCr) || LookaheadIs(kLf) || LookaheadIs(kColon);
  }

  CScanner& scanner_;
  CErrorReporter& errors_;
  const PreScan& preScan_;
  CSymbolTable* symbols_ = nullptr;
  CCodeGenerator* code_ = nullptr;

  CToken lookahead_;
  CToken lastToken_;
  int tokensSinceError_ = 1;
  static constexpr int kMinTokensSinceError = 1;

  // Working state of the productions; InitParserConstants sets the start values.
  bool frontPart_ = true;
  bool inEvent_ = false;
  bool inMain_ = false;
  bool missingReturnValue_ = true;
  bool lastWasLabel_ = false;
  int currentReturnType_ = 0;
  int eepromNext_ = 0;
  int debugId_ = 1;
  int selectDepth_ = 0;
  std::vector<int> blockKinds_;
  std::vector<int> conditionalStack_;
};

}  // namespace brisbc
