#include "parser.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "platform/text.h"

namespace brisbc {

namespace {

using TokenSet = std::array<bool, kMaxTerminal + 2>;

constexpr TokenSet SetOf(std::initializer_list<std::pair<int, int>> ranges) {
  TokenSet set{};
  for (auto [first, last] : ranges)
    for (int k = first; k <= last; ++k) set[k] = true;
  return set;
}

}  // namespace

// By token number ranges; built by the compiler, so the parser's most
// frequent question costs no guard.
constexpr std::array<TokenSet, 19> kStartSets = {
    SetOf({{0, 0}}),
    SetOf({{6, 10}, {49, 50}, {61, 62}, {67, 67}}),
    SetOf({{49, 50}, {61, 62}}),
    SetOf({{5, 12}, {26, 26}, {49, 50}, {60, 62}, {64, 67}}),
    SetOf({{1, 3}, {5, 12}, {14, 32}, {34, 34}, {38, 54}, {60, 62}, {64, 67}, {86, 86},
           {89, 102}, {105, 114}, {116, 116}, {122, 129}}),
    SetOf({{43, 46}}),
    SetOf({{51, 54}}),
    SetOf({{1, 3}, {5, 12}, {14, 34}, {38, 54}, {60, 62}, {64, 67}, {86, 86}, {89, 102},
           {105, 114}, {116, 116}, {122, 129}}),
    SetOf({{117, 118}, {120, 129}}),
    SetOf({{5, 5}, {14, 25}, {28, 30}, {89, 98}, {102, 102}, {106, 106}, {108, 108},
           {112, 114}, {122, 129}}),
    SetOf({{122, 129}}),
    SetOf({{90, 96}}),
    SetOf({{14, 25}, {28, 30}}),
    SetOf({{4, 13}, {26, 26}, {49, 50}, {60, 62}, {64, 67}}),
    SetOf({{1, 2}, {5, 12}, {14, 31}, {33, 33}, {41, 41}, {49, 50}, {55, 62}, {64, 67},
           {86, 86}, {89, 98}, {100, 102}, {105, 108}, {111, 114}, {122, 129}}),
    SetOf({{26, 26}, {41, 41}, {55, 59}}),
    SetOf({{6, 12}, {49, 50}, {61, 62}, {67, 67}}),
    SetOf({{5, 5}, {85, 85}, {87, 88}, {117, 118}, {120, 129}}),
    SetOf({{5, 12}, {26, 26}, {49, 50}, {60, 62}, {64, 67}, {115, 115}}),
};

namespace {

// Display words that may stand where an identifier is expected ("clreol" may not).
constexpr const char* kDisplayIdentifiers[] = {"CLS",  "HOME",   "CSRL",  "CSRR", "CSRU",
                                               "CSRD", "BKSP",   "TAB",   "CR",   "CLREOS",
                                               "CSRXY", "CSRX", "CSRY", "BELL"};

}  // namespace

bool IsDisplayIdentifier(const std::string& text) {
  for (const char* word : kDisplayIdentifiers)
    if (plat::EqualsNoCase(text, word)) return true;
  return false;
}

const CToken CParser::kNoToken;

// A "_" before a line end continues the statement on the next line that
// holds anything.
void CParser::ContinueLine() {
  const CToken& next = scanner_.Peek();
  if (next.kind != kCr && next.kind != kLf) return;
  // The scanner holds only the last two tokens it handed out.
  heldLast_ = *lastToken_;
  lastToken_ = &heldLast_;
  do {
    lookahead_ = &scanner_.Next();
  } while (lookahead_->kind == kCr || lookahead_->kind == kLf);
}

const CParser::SystemAnswer& CParser::SystemFunction(const std::string& name) {
  static const SystemAnswer kNone;
  const auto [it, added] = systemFunctions_.try_emplace(name, kNotSystem);
  if (added) {
    // The catalog reads a call's function name up to its "(": a name and its call get one answer.
    SystemAnswer answer;
    answer.known = catalog::GetArgDefine("System", name, answer.definition) == catalog::kDone;
    if (answer.known) {
      it->second = static_cast<std::uint32_t>(systemAnswers_.size());
      systemAnswers_.push_back(std::move(answer));
    }
  }
  return it->second == kNotSystem ? kNone : systemAnswers_[it->second];
}

void CParser::ExpectOther(int kind) {
  if (kind == kIdentifier && IsDisplayIdentifier(lookahead_->text))
    Get();
  else
    ReportSyntaxError(kind);
}

CParser::NestingLevel::NestingLevel(CParser& parser) : parser_(parser) {
  if (++parser_.nesting_ <= kMaxNesting) return;
  --parser_.nesting_;
  parser_.errors_.Error(parser_.lookahead_->line, parser_.lookahead_->col,
                        "nesting too deep (more than " + std::to_string(kMaxNesting) + " levels)");
  throw NestingStop{};
}

void CParser::ReportSyntaxError(int n) {
  ++errorsRaised_;
  if (tokensSinceError_ >= kMinTokensSinceError) errors_.SyntaxError(*lookahead_, n, MisplacedNotNote(n));
  tokensSinceError_ = 0;
}

// Not stands only at the start of a condition and applies to all of it: where
// an operand of And, Or or another operator should start, the bracket it needs is named.
std::string CParser::MisplacedNotNote(int n) {
  constexpr int kNoOperand = 151;  // the token starts no operand
  if (n != kNoOperand || !LookaheadIs(kNot)) return "";
  scanner_.ResetPeek();
  const CToken& next = scanner_.Peek();
  const bool named = next.kind == kIdentifier || (next.kind >= kNumber && next.kind <= kBinNum);
  const std::string operand = named ? next.text : "...";
  scanner_.ResetPeek();
  return lookahead_->text + " stands only at the start of a condition and applies to all that follows: write (" +
         lookahead_->text + " " + operand + ") in brackets";
}

void CParser::ReportSemanticError(const std::string& text) {
  ++errorsRaised_;
  if (tokensSinceError_ >= kMinTokensSinceError) errors_.Error(lastToken_->line, lastToken_->col, text);
  tokensSinceError_ = 0;
}

// After a mistake the rest of its line is no statement of its own: the
// parse goes on at the next line, so that one mistake hides no other.
void CParser::SkipToLineEnd() {
  while (!LookaheadIs(kCr) && !LookaheadIs(kLf) && !LookaheadIs(kEof)) Get();
}

void CParser::TakeFirstToken() {
  static const CToken kFirstToken{.text = "Dummy Token"};
  lastToken_ = &kNoToken;
  lookahead_ = &kFirstToken;
  Get();
}

void CParser::Parse() {
  TakeFirstToken();
  ParseProgram();
  Expect(kEof);
}

}  // namespace brisbc
