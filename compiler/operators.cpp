/*
 * Each production reads one operator token, writes its C spelling into the caller's view and then
 * takes the token with Get. A token outside the production's alternatives reports that
 * production's own syntax error number and leaves the lookahead where it is, so the caller sees
 * the same token again. The texts are fixed literals or TokenSpelling's, so the views stay valid
 * after later tokens are read.
 */
#include "parser.h"

namespace brisbc {

// The operators' C texts are views of static texts: they outlive the tokens.

// LogicOperator = "and" | "or" | "xor"
void CParser::ParseLogicOperator(std::string_view& bitwise, std::string_view& logical) {
  if (LookaheadIs(kAnd)) {
    bitwise = "&", logical = "&&";
  } else if (LookaheadIs(kOr)) {
    bitwise = "|", logical = "||";
  } else if (LookaheadIs(kXor)) {
    // C has no logical xor operator, so both spellings are the bitwise "^".
    bitwise = "^", logical = "^";
  } else {
    ReportSyntaxError(141);
    return;
  }
  Get();
}

// EqualityOperator = "=" | "<>"
void CParser::ParseEqualityOperator(std::string_view& op) {
  if (LookaheadIs(kEqual)) op = "==";
  else if (LookaheadIs(kNotEqual)) op = "!=";
  else return ReportSyntaxError(142);
  Get();
}

// RelationalOperator = "<" | ">" | ">=" | "<="
void CParser::ParseRelationalOperator(std::string_view& op) {
  // Start set 5 holds token numbers 43 to 46, and TokenSpelling gives each of them its C text.
  if (!InTokenSet(5)) return ReportSyntaxError(143);
  op = TokenSpelling(lookahead_->kind);
  Get();
}

// ShiftOperator = ">>" | "<<"
void CParser::ParseShiftOperator(std::string_view& op) {
  if (!LookaheadIs(kShiftRight) && !LookaheadIs(kShiftLeft)) return ReportSyntaxError(144);
  op = TokenSpelling(lookahead_->kind);
  Get();
}

// AddOperator = "+" | "-"
void CParser::ParseAddOperator(std::string_view& op) {
  if (!LookaheadIs(kPlus) && !LookaheadIs(kMinus)) return ReportSyntaxError(145);
  op = TokenSpelling(lookahead_->kind);
  Get();
}

namespace {
// The two divisions swap: "\" (integer) is C's "/", and "/" becomes a lone
// backslash that the expression compiler turns into its float division.
const char* MulOperatorText(int kind) {
  switch (kind) {
    case kStar: return "*";
    case kBackslash: return "/";
    case kSlash: return "\\";
    case kMod: return "%";
    default: return nullptr;
  }
}
}  // namespace

// MulOperator = "*" | "\" | "/" | "mod"
void CParser::ParseMulOperator(std::string_view& op) {
  // This differs from ParseMulOperator2 only in its error number, 146 against 147.
  const char* text = MulOperatorText(lookahead_->kind);
  if (!text) return ReportSyntaxError(146);
  op = text;
  Get();
}

// MulOperator2 = "*" | "\" | "/" | "mod"
void CParser::ParseMulOperator2(std::string_view& op) {
  const char* text = MulOperatorText(lookahead_->kind);
  if (!text) return ReportSyntaxError(147);
  op = text;
  Get();
}

// AssignOperator = "=" | "+=" | "-=" | "*=" | "/=" | "\="
void CParser::ParseAssignOperator(std::string_view& op) {
  switch (lookahead_->kind) {
    case kEqual: op = "="; break;
    case kPlusAssign: op = "+="; break;
    case kMinusAssign: op = "-="; break;
    case kStarAssign: op = "*="; break;
    // Compound division swaps the same way MulOperatorText does: "/=" becomes the backslash form,
    // and "\=" becomes C's "/=".
    case kSlashAssign: op = "\\="; break;
    case kBackslashAssign: op = "/="; break;
    default: return ReportSyntaxError(148);
  }
  Get();
}

// StatementEnd = {cr | lf} | ":"
void CParser::ParseStatementEnd(bool& sawLineEnd) {
  sawLineEnd = false;
  // A lookahead with empty text is accepted as a statement end, without taking it and without an
  // error.
  if (lookahead_->text.empty()) return;
  if (LookaheadIs(kCr) || LookaheadIs(kLf)) {
    while (LookaheadIs(kCr) || LookaheadIs(kLf)) Get();
    sawLineEnd = true;
  } else if (LookaheadIs(kColon)) {
    Get();
  } else {
    // The offending token stays unread, and sawLineEnd stays false.
    ReportSyntaxError(133);
  }
}

}  // namespace brisbc
