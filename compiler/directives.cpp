#include <utility>

#include "catalog_bridge.h"
#include "parser.h"
#include "types.h"

namespace brisbc {

namespace {
constexpr int kOpenedBlock = 1;  // by #if, #ifdef or #ifndef
constexpr int kElseSeen = 2;     // pushed by its #else
// A directive line at program level is handed on in a buffer of this size.
constexpr std::size_t kMaxGlobalDirective = 2047;
}  // namespace

// The condition of #if or #elif, as the preprocessor reads it.
void CParser::ParseDirectiveValue(int& sign, int& type) {
  const bool outer = std::exchange(directiveValue_, true);
  ParseExpression(sign, type, 0);
  directiveValue_ = outer;
}

// Directive = "#define" Identifier [Value] | "#undef" Identifier | "#if" Expression
//           | "#else" | "#endif" | "#ifdef" Identifier | "#ifndef" Identifier | "#elif" Expression
void CParser::ParseDirective(bool programLevel) {
  std::string line, name, source;
  int sign, type;
  switch (lookahead_->kind) {
    case kHashDefine: {
      Get();
      ParseIdentifier(name, source);
      line = "#define " + name;
      std::string value;
      std::int64_t number = 0;
      if (LookaheadIs(kConString)) {
        ParseStringConstant(value);
        symbols_->NewObj(name, kKindVariable, kTypeString + 50);
      } else if (LookaheadIs(kConChar)) {
        ParseCharConstant(value);
        symbols_->NewObj(name, kKindVariable, kTypeCharLiteral + 50);
      } else if (InTokenSet(16)) {
        bool notInteger;
        ParseIntegerConstant(number, value, notInteger);
        symbols_->NewObj(name, kKindVariable, (notInteger ? kTypeFloatConstant : kTypeInteger) + 50);
      }
      // Procedures and events end up below every #define line: a use of the
      // name is written as the definition in force at its own line.
      if (!value.empty()) {
        namedConstants_.push_back({name, value, number});
        line += " " + value;
      }
      break;
    }
    case kHashUndef:
      Get();
      ParseIdentifier(name, source);
      symbols_->Remove(name);
      line = "#undef " + name;
      break;
    case kHashIf:
      Get();
      ParseDirectiveValue(sign, type);
      line = "#if " + lastExprText_;
      conditionalStack_.push_back(kOpenedBlock);
      break;
    case kHashIfdef:
    case kHashIfndef:
      line = LookaheadIs(kHashIfdef) ? "#ifdef " : "#ifndef ";
      Get();
      ParseIdentifier(name, source);
      line += name;
      conditionalStack_.push_back(kOpenedBlock);
      break;
    case kHashElse:
      Get();
      line = "#else";
      if (conditionalStack_.empty()) ReportSemanticError("#else with no #if/#ifdef/#ifndef");
      else if (conditionalStack_.back() == kElseSeen) ReportSemanticError("#else after #else");
      else conditionalStack_.push_back(kElseSeen);
      break;
    case kHashEndif: {
      Get();
      line = "#endif";
      bool closed = false;
      while (!conditionalStack_.empty() && !closed) {
        closed = conditionalStack_.back() == kOpenedBlock;
        conditionalStack_.pop_back();
      }
      if (!closed) ReportSemanticError("#endif with no #if/#ifdef/#ifndef");
      break;
    }
    case kHashElif:
      Get();
      ParseDirectiveValue(sign, type);
      line = "#elif " + lastExprText_;
      if (conditionalStack_.empty() || conditionalStack_.back() != kOpenedBlock)
        ReportSemanticError("#elif with no #if/#ifdef/#ifndef");
      break;
    default:
      ReportSyntaxError(167);
      break;
  }
  code_->EmitLine(line, true, lastToken_->line);
  if (!programLevel) return;
  if (line.size() > kMaxGlobalDirective) {
    ReportSemanticError("Directive line is too long!");
    return;
  }
  catalog::WriteGlobalDefine(line);
}

}  // namespace brisbc
