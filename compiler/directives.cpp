#include <algorithm>
#include <cctype>
#include <cstdlib>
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

HeaderMacros::State CParser::MacroDefined(const std::string& name, const std::string& source, std::string& why) {
  for (auto m = macros_.rbegin(); m != macros_.rend(); ++m)
    if (plat::EqualsNoCase(m->name, name))
      return m->defined ? HeaderMacros::State::kDefined : HeaderMacros::State::kUndefined;
  const HeaderMacros::State state = headerMacros_.Of(name);
  const std::vector<std::string>& unreadable = headerMacros_.Unreadable();
  // A header the build includes and that cannot be read may define any name the others leave undefined.
  if (state != HeaderMacros::State::kDefined && !unreadable.empty()) {
    why = source + " : " + unreadable.front() + " cannot be read: whether it defines the name is not known here";
    return HeaderMacros::State::kUnknown;
  }
  if (state == HeaderMacros::State::kUnknown)
    why = source + " : whether the board's C compiler or headers define it is not known here: #define or #undef it "
                   "before the test";
  return state;
}

const ConditionalBlock* CParser::UndecidedBlock() const {
  for (const ConditionalBlock& block : conditionals_)
    if (block.branch == ConditionalBlock::kUnknown) return &block;
  return nullptr;
}

bool CParser::RefuseDefinitionUnderUnknownBranch() {
  const ConditionalBlock* block = UndecidedBlock();
  if (!block) return false;
  ReportSemanticError(!block->undecidedWhy.empty()
                          ? block->undecidedWhy
                          : "a #define or #undef under a condition that is no constant leaves the definition in force "
                            "unknown: write the #if or #elif with constants");
  return true;
}

void CParser::RefuseUnderUndecidedBranch(const std::string& what) {
  const ConditionalBlock* block = UndecidedBlock();
  if (!block) return;
  ReportSemanticError(!block->undecidedWhy.empty()
                          ? block->undecidedWhy
                          : what + " under a condition that is no constant: whether it is in the program is not "
                                   "known here: write the #if or #elif with constants");
}

void CParser::RefuseProcedureUnderUndecidedBranch(const std::string& sourceText) {
  const ConditionalBlock* block = UndecidedBlock();
  if (!block) return;
  // The head at this line, and one of the same name above it that differs.
  const std::vector<CFunctionSignature>& heads = preScan_.Signatures();
  const CFunctionSignature* here = nullptr;
  for (const CFunctionSignature& head : heads)
    if (head.line == lastToken_->line && plat::EqualsNoCase(head.name, sourceText)) here = &head;
  const bool differs = here && std::any_of(heads.begin(), heads.end(), [&](const CFunctionSignature& head) {
    return head.line < here->line && plat::EqualsNoCase(head.name, sourceText) && HeadsDiffer(head, *here);
  });
  if (!differs) return RefuseUnderUndecidedBranch("a procedure");
  ReportSemanticError(sourceText + " has heads that differ under a condition brisbc cannot decide: which one a call " +
                      "means is not known here: " +
                      (block->undecidedWhy.empty() ? "write the #if or #elif with constants" : block->undecidedWhy));
}

void CParser::SkipDroppedBranch(int directiveLine) {
  if (conditionals_.empty() || conditionals_.back().branch != ConditionalBlock::kDropped) return;
  int depth = 0;
  for (;;) {
    if (LookaheadIs(kEof)) break;
    if (depth == 0 && (LookaheadIs(kCr) || LookaheadIs(kLf))) {
      scanner_.ResetPeek();
      const int next = scanner_.Peek().kind;
      scanner_.ResetPeek();
      // The line end stays for the directive's own statement end.
      if (next == kHashElse || next == kHashElif || next == kHashEndif) break;
    }
    if (LookaheadIs(kHashIf) || LookaheadIs(kHashIfdef) || LookaheadIs(kHashIfndef)) ++depth;
    else if (LookaheadIs(kHashEndif) && depth > 0) --depth;
    Get();
  }
  preScan_.DropHeads(directiveLine + 1, lookahead_->line);
  // A call above the branch of a procedure only it held calls what the program does not have.
  const std::vector<CFunctionSignature>& heads = preScan_.Signatures();
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const CFunctionSignature& head = heads[i];
    if (!head.dropped || head.line <= directiveLine || head.line > lookahead_->line) continue;
    if (preScan_.IsFunctionName(head.name)) {
      RefuseCallsTypedByDroppedHead(i);
      continue;
    }
    for (std::size_t j = 0; j < heads.size() && j < callees_.size(); ++j) {
      if (callees_[j].firstCallLine == 0 || !plat::EqualsNoCase(heads[j].name, head.name)) continue;
      ++errorsRaised_;
      errors_.Error(callees_[j].firstCallLine, 0,
                    head.name + " is in a branch that the #if conditions leave out: the program has no " + head.name +
                        " to call");
      callees_[j].firstCallLine = 0;
    }
  }
}

void CParser::ReadDirectivesAhead() {
  readingAhead_ = true;
  TakeFirstToken();
  symbols_->OpenScope();
  while (!LookaheadIs(kEof)) {
    if (lookahead_->kind >= kHashDefine && lookahead_->kind <= kHashElif) {
      ParseDirective(false);
    } else if (frontPart_ && LookaheadIs(kConst)) {
      // A condition may test a Const, and Consts stand in front of the procedures.
      ParseConstStatement(true);
    } else {
      if (LookaheadIs(kSub) || LookaheadIs(kFunction) || LookaheadIs(kEvent)) frontPart_ = false;
      Get();
    }
  }
}

// The conditions are read ahead of the parse as far as the directives and the
// Consts in front of the procedures decide them; one that needs more is decided
// only at its line, after calls above it were typed by the first head of their name.
void CParser::RefuseCallsTypedByDroppedHead(std::size_t dropped) {
  const std::vector<CFunctionSignature>& heads = preScan_.Signatures();
  const CFunctionSignature& head = heads[dropped];
  const CFunctionSignature& kept = heads[preScan_.SignatureIndex(head.name)];
  if (dropped >= callees_.size() || callees_[dropped].firstCallLine == 0 || !HeadsDiffer(head, kept)) return;
  ++errorsRaised_;
  errors_.Error(std::max(head.line, kept.line), 0,
                head.name + " has heads that differ, and a call above them came before the #if that chooses one "
                            "was decided: decide it with #define values or Consts in front of the procedures, or call " +
                    head.name + " below its heads");
  callees_[dropped].firstCallLine = 0;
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
  return lastExprKind_ == kExprConstant && (IsIntegerType(t) || t == kTypeBoolean);
}

namespace {
// Whether the C preprocessor reads `text`: no text literal, call or float.
bool PreprocessorReads(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return false;
    if (c == '\'' && (i = text.find('\'', i + 1)) == std::string::npos) return false;
    const bool name = std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    if (!name) continue;
    const bool number = std::isdigit(static_cast<unsigned char>(c));
    while (i + 1 < text.size() && (std::isalnum(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '_')) ++i;
    std::size_t next = i + 1;
    while (next < text.size() && text[next] == ' ') ++next;
    if (next < text.size() && ((number && text[next] == '.') || (!number && text[next] == '('))) return false;
  }
  return true;
}
}  // namespace

std::vector<CParser::ConditionWord> CParser::ConditionWords() {
  std::vector<ConditionWord> words;
  scanner_.ResetPeek();
  int kind = lookahead_->kind;
  std::string text = lookahead_->text;
  for (std::size_t peeked = 0; peeked < CScanner::MostPeeked(); ++peeked) {
    if (kind == kCr || kind == kLf || kind == kEof) break;
    const CToken& next = scanner_.Peek();
    if (kind == kIdentifier) words.push_back({text, next.kind == kLParen});
    kind = next.kind;
    text = next.text;
  }
  scanner_.ResetPeek();
  return words;
}

std::string CParser::UnreadConditionItem(const std::vector<ConditionWord>& words) const {
  for (const ConditionWord& word : words) {
    if (word.called) return word.text + "(...) is a call";
    const CSymbol* symbol = symbols_->Find(plat::ToLowerAscii(word.text), false);
    if (symbol == symbols_->Undefined() || symbol->kind != kKindVariable) continue;
    const int t = NormaliseType(symbol->type);
    if (t == kTypeString) return word.text + " is a text";
    if (IsFloatType(t) && (symbol->type <= 50 || symbol->type > 100)) return word.text + " is a Float variable";
  }
  return "";
}

// The condition of #if or #elif as its line writes it: what the compiler
// decides, as 1 or 0 where the C preprocessor could not read it.
std::string CParser::DirectiveCondition(bool& constant, bool evaluated) {
  int sign, type;
  // Only a refused condition needs them: read ahead, as its tokens are gone once parsed.
  const std::vector<ConditionWord> words = ConditionWords();
  ParseDirectiveValue(sign, type);
  // After a branch that is taken, the C preprocessor reads no #elif's condition.
  if (!evaluated) {
    constant = true;
    return lastExprText_;
  }
  const int t = NormaliseType(type);
  if (lastExprKind_ == kExprConstant && t == kTypeFloatConstant) {
    constant = true;
    lastConstValue_ = std::strtod(lastExprText_.c_str(), nullptr) != 0 ? 1 : 0;
    return lastConstValue_ ? "1" : "0";
  }
  constant = DirectiveValueIsConstant(type);
  if (constant && !PreprocessorReads(lastExprText_)) return lastConstValue_ ? "1" : "0";
  if (!constant && !PreprocessorReads(lastExprText_)) {
    const std::string item = UnreadConditionItem(words);
    ReportSemanticError(item.empty() ? "#if and #elif take whole numbers and their comparisons, as the C preprocessor "
                                       "reads them: a text, a Float variable or a call is no condition: test a "
                                       "#define of a whole number"
                                     : item + ": #if and #elif take whole numbers and their comparisons, as the C "
                                              "preprocessor reads them: test a #define of a whole number");
  }
  return lastExprText_;
}

// Directive = "#define" Identifier [Value] | "#undef" Identifier | "#if" Expression
//           | "#else" | "#endif" | "#ifdef" Identifier | "#ifndef" Identifier | "#elif" Expression
void CParser::ParseDirective(bool programLevel) {
  std::string line, name, source;
  switch (lookahead_->kind) {
    case kHashDefine: {
      Get();
      ParseIdentifier(name, source);
      // Refused, the definition is not entered: nothing after it is refused for it again.
      const bool refused = RefuseDefinitionUnderUnknownBranch();
      line = "#define " + name;
      std::string value;
      std::int64_t number = 0;
      int type = kUndefined;
      if (LookaheadIs(kConString)) {
        ParseStringConstant(value);
        type = kTypeString;
      } else if (LookaheadIs(kConChar)) {
        ParseCharConstant(value);
        type = kTypeCharLiteral;
      } else if (InTokenSet(16)) {
        bool notInteger;
        ParseIntegerConstant(number, value, notInteger);
        type = notInteger ? kTypeFloatConstant : kTypeInteger;
      }
      if (refused) {
        line += value.empty() ? "" : " " + value;
        break;
      }
      if (type != kUndefined) symbols_->NewObj(name, kKindVariable, type + 50);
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
      line = "#undef " + name;
      if (RefuseDefinitionUnderUnknownBranch()) break;
      symbols_->Remove(name);
      macros_.push_back({name, false});
      break;
    case kHashIf: {
      Get();
      bool constant;
      line = "#if " + DirectiveCondition(constant, true);
      OpenConditional(BranchOf(constant, lastConstValue_ != 0, nullptr));
      break;
    }
    case kHashIfdef:
    case kHashIfndef: {
      const bool wanted = LookaheadIs(kHashIfdef);
      line = wanted ? "#ifdef " : "#ifndef ";
      Get();
      ParseIdentifier(name, source);
      line += name;
      std::string why;
      const HeaderMacros::State state = MacroDefined(name, source, why);
      // A name neither the program nor the headers settle leaves both branches
      // to the C compiler: only what needs the choice is refused, at its line.
      const bool known = state != HeaderMacros::State::kUnknown;
      OpenConditional(BranchOf(known, (state == HeaderMacros::State::kDefined) == wanted, nullptr));
      if (!known) conditionals_.back().undecidedWhy = why;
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
      bool constant;
      line = "#elif " + DirectiveCondition(constant, !block || !block->taken);
      if (!block) ReportSemanticError("#elif with no #if/#ifdef/#ifndef");
      else StartBranch(*block, BranchOf(constant, lastConstValue_ != 0, block));
      break;
    }
    default:
      ReportSyntaxError(167);
      break;
  }
  const int directiveLine = lastToken_->line;
  code_->EmitLine(line, true, directiveLine);
  if (programLevel) {
    if (line.size() > kMaxGlobalDirective) ReportSemanticError("Directive line is too long!");
    else catalog::WriteGlobalDefine(line);
  }
  SkipDroppedBranch(directiveLine);
}

}  // namespace brisbc
