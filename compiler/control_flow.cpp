#include <cstdint>
#include <utility>

#include "integer_operations.h"
#include "number_text.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kSetExpressionStart = 3;
constexpr int kMarkSelect = 0;
}  // namespace

// Opens the block of one branch; a line break after its head makes the if a block.
void CParser::OpenIfBlock(bool& blockForm) {
  symbols_->OpenScope();
  if (!LookaheadIsStatementEnd()) return;
  bool sawLineEnd;
  ParseStatementEnd(sawLineEnd);
  blockForm = blockForm || sawLineEnd;
}

// If = "if" Condition "then" (Statements | StatementEnd Statements {ElseIf} [Else] "end" "if")
// ElseIf = "elseif" Condition "then" Statements
// Else = "else" Statements
void CParser::ParseIf(bool& endedByNewline) {
  Get();
  code_->EmitText("_EIDI(); if(", true);
  bool blockForm = false;
  if (LookaheadIsStatementEnd()) ParseStatementEnd(blockForm);
  std::string condition;
  ParseCondition(condition, true, false);
  code_->EmitText(condition, false);
  Expect(kThen);
  code_->EmitLine("){", false, lastToken_->line);

  OpenIfBlock(blockForm);
  BodyResult body = ParseBlockBody(!blockForm);
  symbols_->CloseScope();
  if (!blockForm && body.lastEndedByNewline) {
    CloseBlockLine("}");
    endedByNewline = true;
    return;
  }

  while (LookaheadIs(kElseif)) {
    Get();
    if (lastWasLabel_) code_->EmitLine(";", true, lastToken_->line);
    code_->EmitText("} else if(", true);
    ParseCondition(condition, true, false);
    code_->EmitText(condition, false);
    Expect(kThen);
    code_->EmitLine(") {", false, lastToken_->line);
    OpenIfBlock(blockForm);
    body = ParseBlockBody(false);
    blockForm = blockForm || body.anyEndedByNewline;
    symbols_->CloseScope();
  }

  if (LookaheadIs(kElse)) {
    Get();
    if (lastWasLabel_) code_->EmitLine(";", true, lastToken_->line);
    code_->EmitLine("} else {", true, lastToken_->line);
    OpenIfBlock(blockForm);
    body = ParseBlockBody(!blockForm);
    symbols_->CloseScope();
    if (!blockForm && body.lastEndedByNewline) {
      CloseBlockLine("}");
      endedByNewline = true;
      return;
    }
  }

  if (!blockForm) {
    if (LookaheadIs(kEnd) && plat::EqualsNoCase(scanner_.Peek().text, "if"))
      ReportSemanticError("Block IF statement error!");
    CloseBlockLine("}");
    return;
  }
  if (LookaheadIs(kEnd)) {
    Get();
    Expect(kIf);
    ParseStatementEnd(endedByNewline);
  } else {
    ReportSemanticError("Block IF without END IF!");
  }
  CloseBlockLine("}");
}

namespace {
// Whether the C switch on a selector of this class (a Word is switched on as
// a long) takes a Case value without changing it.
bool SwitchHolds(int selectorClass, std::int64_t value) {
  switch (selectorClass) {
    case kTypeInteger: return value >= -32768 && value <= 32767;
    case kTypeDword: return value >= 0 && value <= 4294967295LL;
    default: return value >= -2147483648LL && value <= 2147483647LL;
  }
}
}  // namespace

// The C switch compares whole numbers only: a text or a float would be
// compared by its address or not at all.
void CParser::RefuseSelectValue(int type) {
  const int t = NormaliseType(type);
  if (!IsIntegerType(t) && t != kTypeBoolean && t != kTypeBit)
    ReportSemanticError("Select Case takes whole numbers only");
}

// Select = "select" ["case"] Expression StatementEnd {Case} "end" "select"
// Case = "case" (Expression {"," Expression} | "else") StatementEnd Statements
void CParser::ParseSelect() {
  Get();
  if (LookaheadIs(kCase)) Get();
  code_->EmitLine("", true, lastToken_->line);
  code_->EmitText(CLine({"_EIDI(); switch("}), true);
  ++selectDepth_;
  constructMarks_.push_back(kMarkSelect);
  int sign, type;
  // The Case values are matched against the whole number a sum or product makes.
  const Operand selector = ParseValue({Place::kSelect}, 0, MixedUse::Refused("selected on"));
  RefuseSelectValue(selector.type);
  const int selectorClass = IntegerClass(selector);
  code_->EmitLine(CLine({selector.text, ") {"}), false, lastToken_->line);
  symbols_->OpenScope();
  ParseStatementEnd();

  bool sawElse = false;
  while (LookaheadIs(kCase)) {
    Get();
    if (sawElse) ReportSemanticError("illegal statement");
    if (InTokenSet(kSetExpressionStart)) {
      for (;;) {
        ParseExpression(sign, type, 0);
        RefuseSelectValue(type);
        // C converts a Case value to the switch's type, where one past its
        // range (a negative one beside a DWord) would meet another value:
        // the selector never holds it, so it has no label.
        if (lastExprKind_ != kExprConstant || !IsIntegerType(type) ||
            SwitchHolds(selectorClass, ConstantTextValue(lastExprText_)))
          code_->EmitLine(CLine({"case ", lastExprText_, ": "}), true, lastToken_->line);
        if (!LookaheadIs(kComma)) break;
        Get();
      }
    } else if (LookaheadIs(kElse)) {
      Get();
      sawElse = true;
      code_->EmitLine("default: ", true, lastToken_->line);
    } else {
      ReportSyntaxError(164);
    }
    ParseStatementEnd();
    code_->EmitLine("{ ", true, lastToken_->line);
    symbols_->OpenScope();
    ParseBlockBody(false);
    // The line before the next "case" or "end": the last line of this body.
    code_->EmitLine("break; ", true, lastToken_->line - 1);
    symbols_->CloseScope();
    code_->EmitLine("}", true, lastToken_->line - 1);
  }
  Expect(kEnd);
  Expect(kSelect);
  symbols_->CloseScope();
  CloseBlockLine("}");
  --selectDepth_;
  constructMarks_.pop_back();
}

}  // namespace brisbc
