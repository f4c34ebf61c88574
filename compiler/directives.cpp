#include <iterator>
#include <utility>

#include "catalog_bridge.h"
#include "parser.h"
#include "platform/text.h"
#include "types.h"

namespace brisbc {

namespace {
// A directive line at program level is handed on in a buffer of this size.
constexpr std::size_t kMaxGlobalDirective = 2047;

// Moves the tail of `from` past `mark` into `to`.
template <typename T>
void TakeTail(std::vector<T>& from, std::size_t mark, std::vector<T>& to) {
  if (mark > from.size()) mark = from.size();
  to.assign(std::make_move_iterator(from.begin() + static_cast<std::ptrdiff_t>(mark)),
            std::make_move_iterator(from.end()));
  from.resize(mark);
}
}  // namespace

// The branch a condition selects, after the block's earlier branches; without
// a block, the first branch of a new one.
ConditionalBlock::Branch CParser::BranchOf(bool constant, bool value, const ConditionalBlock* block) const {
  const bool taken = block && block->taken;
  const bool maybeTaken = block && block->maybeTaken;
  if (taken || (constant && !value)) return ConditionalBlock::kDropped;
  if (!constant || maybeTaken) return ConditionalBlock::kUnknown;
  return ConditionalBlock::kCompiled;
}

void CParser::StartBranch(ConditionalBlock& block, ConditionalBlock::Branch branch) {
  block.branch = branch;
  block.taken = block.taken || branch == ConditionalBlock::kCompiled;
  block.maybeTaken = block.maybeTaken || branch == ConditionalBlock::kUnknown;
  block.symbols = symbols_->Recorded();
  block.constants = namedConstants_.size();
  block.macros = macros_.size();
}

void CParser::OpenConditional(ConditionalBlock::Branch branch) {
  symbols_->Record(true);
  StartBranch(conditionals_.emplace_back(), branch);
}

// The next branch begins in the names in force where the block began: the
// branch that ends takes its changes back, the compiled one keeps them for #endif.
void CParser::EndBranch(ConditionalBlock& block) {
  if (block.branch == ConditionalBlock::kUnknown) return;  // it changed no definition
  std::vector<CSymbolTable::Change> symbols = symbols_->TakeBack(block.symbols);
  std::vector<NamedConstant> constants;
  std::vector<MacroState> macros;
  TakeTail(namedConstants_, block.constants, constants);
  TakeTail(macros_, block.macros, macros);
  if (block.branch != ConditionalBlock::kCompiled) return;
  block.keptSymbols = std::move(symbols);
  block.keptConstants = std::move(constants);
  block.keptMacros = std::move(macros);
}

void CParser::CloseConditional() {
  ConditionalBlock& block = conditionals_.back();
  EndBranch(block);
  symbols_->Redo(block.keptSymbols);
  namedConstants_.insert(namedConstants_.end(), std::make_move_iterator(block.keptConstants.begin()),
                         std::make_move_iterator(block.keptConstants.end()));
  macros_.insert(macros_.end(), std::make_move_iterator(block.keptMacros.begin()),
                 std::make_move_iterator(block.keptMacros.end()));
  conditionals_.pop_back();
  if (conditionals_.empty()) symbols_->Record(false);
}

HeaderMacros::State CParser::MacroDefined(const std::string& name) {
  for (auto m = macros_.rbegin(); m != macros_.rend(); ++m)
    if (plat::EqualsNoCase(m->name, name))
      return m->defined ? HeaderMacros::State::kDefined : HeaderMacros::State::kUndefined;
  return headerMacros_.Of(name);
}

void CParser::RefuseDefinitionUnderUnknownBranch() {
  bool unknown = false;
  for (const ConditionalBlock& block : conditionals_) {
    if (block.branch == ConditionalBlock::kDropped) return;  // the C never sees it
    unknown = unknown || block.branch == ConditionalBlock::kUnknown;
  }
  if (unknown)
    ReportSemanticError("a #define or #undef under a condition that is no constant leaves the definition in force "
                        "unknown: write the #if or #elif with constants");
}

// The condition of #if or #elif, as the preprocessor reads it.
void CParser::ParseDirectiveValue(int& sign, int& type) {
  const bool outer = std::exchange(directiveValue_, true);
  ParseExpression(sign, type, 0);
  directiveValue_ = outer;
}

// Whether the compiler knows the condition's value as the preprocessor
// computes it: an integer constant or a truth value it folded.
bool CParser::DirectiveValueIsConstant(int type) const {
  const int t = NormaliseType(type);
  return lastExprKind_ == kExprConstant && t != kTypeCharLiteral && (IsIntegerType(t) || t == kTypeBoolean);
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
      RefuseDefinitionUnderUnknownBranch();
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
      macros_.push_back({name, true});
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
      RefuseDefinitionUnderUnknownBranch();
      symbols_->Remove(name);
      macros_.push_back({name, false});
      line = "#undef " + name;
      break;
    case kHashIf:
      Get();
      ParseDirectiveValue(sign, type);
      line = "#if " + lastExprText_;
      OpenConditional(BranchOf(DirectiveValueIsConstant(type), lastConstValue_ != 0, nullptr));
      break;
    case kHashIfdef:
    case kHashIfndef: {
      const bool wanted = LookaheadIs(kHashIfdef);
      line = wanted ? "#ifdef " : "#ifndef ";
      Get();
      ParseIdentifier(name, source);
      line += name;
      const HeaderMacros::State state = MacroDefined(name);
      // Refused, its first branch is passed over, so that nothing under it is refused again.
      if (state == HeaderMacros::State::kUnknown)
        ReportSemanticError(source + " : whether the board's C compiler or headers define it is not known here: "
                            "#define or #undef it before the test");
      const bool holds = state != HeaderMacros::State::kUnknown && (state == HeaderMacros::State::kDefined) == wanted;
      OpenConditional(BranchOf(true, holds, nullptr));
      break;
    }
    case kHashElse:
      Get();
      line = "#else";
      if (conditionals_.empty()) {
        ReportSemanticError("#else with no #if/#ifdef/#ifndef");
      } else if (conditionals_.back().elseSeen) {
        ReportSemanticError("#else after #else");
      } else {
        ConditionalBlock& block = conditionals_.back();
        block.elseSeen = true;
        EndBranch(block);
        StartBranch(block, BranchOf(true, true, &block));
      }
      break;
    case kHashEndif:
      Get();
      line = "#endif";
      if (conditionals_.empty()) ReportSemanticError("#endif with no #if/#ifdef/#ifndef");
      else CloseConditional();
      break;
    case kHashElif: {
      Get();
      // The condition is read in the names in force where the block began.
      ConditionalBlock* block = conditionals_.empty() || conditionals_.back().elseSeen ? nullptr : &conditionals_.back();
      if (block) EndBranch(*block);
      ParseDirectiveValue(sign, type);
      line = "#elif " + lastExprText_;
      if (!block) ReportSemanticError("#elif with no #if/#ifdef/#ifndef");
      else StartBranch(*block, BranchOf(DirectiveValueIsConstant(type), lastConstValue_ != 0, block));
      break;
    }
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
