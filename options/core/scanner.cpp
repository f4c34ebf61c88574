// The line scanner: an automaton over character classes, driven by one table.
#include <algorithm>
#include <array>
#include <cstdint>

#include "token.h"

namespace options {
namespace {

enum Class : std::uint8_t {
  cLetter,      // A-Z a-z
  cUnderscore,  // a letter, but it ends a number
  cDigit,
  cAt,
  cQuestion,
  cQuote,
  cBlank,
  cLess,   // '<' pairs with itself
  cGreat,  // '>' pairs with itself
  cBang,   // '!' pairs with '='
  cBar,    // '|' pairs with itself
  cEqual,
  cDot,
  cSingle,  // punctuation that always stands alone
  cOther,
  kClassCount
};

enum State : std::uint8_t { sStart, sIdent, sNumber, sString, sLess, sGreat, sBang, sBar, sQuestion, kStateCount };

// What a state does with a character of a class.
enum Action : std::uint8_t {
  aSkip,         // drop it (blanks)
  aBegin,        // start a token with it, go to the next state
  aExtend,       // add it to the token, stay or go to the next state
  aEmit,         // the token ends before it: emit, rescan it from sStart
  aEmitWith,     // add it and emit (two-character operators, closing quote)
  aSingle,       // emit it as a one-character token
  aOtherSingle,  // emit it as an "other" token
};

struct Step {
  Action action;
  State next;
};

constexpr Class ClassOf(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return cLetter;
  if (c >= '0' && c <= '9') return cDigit;
  switch (c) {
    case '_': return cUnderscore;
    case '@': return cAt;
    case '?': return cQuestion;
    case '\'': return cQuote;
    case ' ': case '\t': case '\v': case '\0': return cBlank;
    case '<': return cLess;
    case '>': return cGreat;
    case '!': return cBang;
    case '|': return cBar;
    case '=': return cEqual;
    case '.': return cDot;
    case '[': case ']': case '(': case ')': case '{': case '}': case ',': case ':': case '$': case '#':
    case '%': case '~': case '^': case '*': case '/': case '+': case '-': case '&': case '\n':
      return cSingle;
    default: return cOther;
  }
}

using Table = std::array<std::array<Step, kClassCount>, kStateCount>;

constexpr Table MakeTable() {
  Table t{};
  for (auto& row : t)
    for (auto& step : row) step = {aEmit, sStart};
  auto& start = t[sStart];
  for (auto& step : start) step = {aSingle, sStart};
  start[cLetter] = start[cUnderscore] = start[cAt] = {aBegin, sIdent};
  start[cDigit] = {aBegin, sNumber};
  start[cQuote] = {aBegin, sString};
  start[cQuestion] = {aBegin, sQuestion};
  start[cBlank] = {aSkip, sStart};
  start[cLess] = {aBegin, sLess};
  start[cGreat] = {aBegin, sGreat};
  start[cBang] = {aBegin, sBang};
  start[cBar] = {aBegin, sBar};
  start[cOther] = {aOtherSingle, sStart};
  for (Class c : {cLetter, cUnderscore, cDigit, cAt, cQuestion}) t[sIdent][c] = {aExtend, sIdent};
  for (Class c : {cLetter, cDigit, cDot}) t[sNumber][c] = {aExtend, sNumber};
  for (auto& step : t[sString]) step = {aExtend, sString};
  t[sString][cQuote] = {aEmitWith, sStart};
  t[sLess][cLess] = {aEmitWith, sStart};
  t[sGreat][cGreat] = {aEmitWith, sStart};
  t[sBang][cEqual] = {aEmitWith, sStart};
  t[sBar][cBar] = {aEmitWith, sStart};
  // '?' followed by an identifier character opens an identifier.
  for (Class c : {cLetter, cUnderscore, cDigit, cAt, cQuestion}) t[sQuestion][c] = {aExtend, sIdent};
  return t;
}

constexpr Table kTable = MakeTable();

Token Finish(State state, std::string text) {
  switch (state) {
    case sIdent: return {TokenKind::kIdentifier, std::move(text), 0};
    case sNumber: return ReadNumber(text);
    case sString: return {TokenKind::kString, text.substr(1, text.size() - 2), 0};
    default: return {TokenKind::kSymbol, std::move(text), 0};
  }
}

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

}  // namespace

std::int32_t DecimalValue(std::string_view text) {
  std::uint64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
    if (whole > 0xFFFFFFFFull) whole = 0xFFFFFFFFull + 1;  // stays too large
  }
  std::uint64_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    int digits = 0;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      if (digits < 3) fraction = fraction * 10 + static_cast<unsigned>(text[i] - '0'), ++digits;
    for (; digits < 3; ++digits) fraction *= 10;
  }
  // Too large for 32 bits stays too large: it never comes round to a small value.
  const std::uint64_t thousandths = std::min<std::uint64_t>(whole * 1000 + fraction, 0xFFFFFFFFull);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(thousandths));
}

Token ReadNumber(std::string_view text) {
  int base = 10;
  std::string_view digits = text;
  const char suffix = text.empty() ? '\0' : static_cast<char>(text.back() | 0x20);
  if (suffix == 'b' || suffix == 'o' || suffix == 'h' || suffix == 'd') {
    base = suffix == 'b' ? 2 : suffix == 'o' ? 8 : suffix == 'h' ? 16 : 10;
    digits.remove_suffix(1);
  }
  std::uint64_t value = 0;
  bool valid = !digits.empty();
  for (char c : digits) {
    const int d = DigitValue(c);
    if (d >= base) {
      valid = false;
      break;
    }
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    if (value > 0xFFFFFFFFull) return {TokenKind::kBadNumber, std::string(text), 0};
  }
  if (valid) return {TokenKind::kInteger, std::string(text), static_cast<std::int32_t>(value)};
  // Not a number of its base: a decimal with a unit.
  std::size_t lead = 0;
  while (lead < text.size() && ((text[lead] >= '0' && text[lead] <= '9') || text[lead] == '.')) ++lead;
  std::size_t intDigits = 0;
  while (intDigits < text.size() && text[intDigits] >= '0' && text[intDigits] <= '9') ++intDigits;
  std::uint64_t whole = 0;
  for (std::size_t i = 0; i < intDigits; ++i) {
    whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
    if (whole * 1000 + 999 > 0xFFFFFFFFull) return {TokenKind::kBadNumber, std::string(text), 0};
  }
  return {TokenKind::kDecimal, std::string(text.substr(lead)), DecimalValue(text.substr(0, lead))};
}

TokenList ScanLine(std::string_view line) {
  TokenList tokens;
  std::string input(line);
  input += '\n';
  State state = sStart;
  std::string text;
  for (std::size_t i = 0; i < input.size();) {
    const char ch = input[i];
    const Step step = kTable[state][ClassOf(static_cast<unsigned char>(ch))];
    switch (step.action) {
      case aSkip:
        ++i;
        break;
      case aBegin:
        text.assign(1, ch);
        state = step.next;
        ++i;
        break;
      case aExtend:
        text += ch;
        state = step.next;
        ++i;
        break;
      case aEmit:
        tokens.push_back(Finish(state, std::move(text)));
        text.clear();
        state = sStart;
        break;  // the same character again, from the start state
      case aEmitWith:
        text += ch;
        tokens.push_back(Finish(state, std::move(text)));
        text.clear();
        state = sStart;
        ++i;
        break;
      case aSingle:
        if (ch == '\n') {
          tokens.push_back({TokenKind::kEnd, "\n", 0});
        } else {
          tokens.push_back({TokenKind::kSymbol, std::string(1, ch), 0});
        }
        ++i;
        break;
      case aOtherSingle:
        tokens.push_back({TokenKind::kOther, std::string(1, ch), 0});
        ++i;
        break;
    }
  }
  // The line feed ends every token but a string: an open quote spoils the line.
  if (state == sString) return {};
  return tokens;
}

}  // namespace options
