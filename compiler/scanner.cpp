#include "scanner.h"

#include <array>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/binio.h"

namespace brisbc {

namespace {

// Keywords are scanned as identifiers and then looked up.
constexpr int kKeywords[] = {
    kCls, kHome, kCsrl, kCsrr, kCsru, kCsrd, kBksp, kTab, kCrWord, kClreol, kClreos, kCsrxy,
    kCsrx, kCsry, kBell, kByval, kByref, kAs, kAnd, kOr, kXor, kMod, kNot,
    kTrue, kFalse, kPi, kNull, kShort, kDword, kInteger, kBoolean, kBit, kByte, kWord, kLong,
    kFloat, kPersistentShort, kPersistentDword, kPersistentInteger, kPersistentByte,
    kPersistentWord, kPersistentLong, kPersistentFloat, kString, kSub, kEnd, kEvent, kFunction,
    kCall, kDebugin, kDebugout, kDebugKeyword, kDebuginfile, kDebugfile, kKeyin, kKeyscan, kGoto,
    kIf, kThen, kElseif, kElse, kDo, kWhile, kUntil, kLoop, kSelect, kCase, kFor, kTo, kStep,
    kNext, kExit, kContinue, kReturn, kEnum, kPeripheral, kConst, kDim,
};
static_assert(std::size(kKeywords) == 78);

int LookUpKeyword(const std::string& text) {
  // Every identifier of a program comes here: the keywords are grouped by
  // length and first letter once, so a name is compared only with the few
  // that could match it.
  struct Keyword {
    std::string_view spelling;
    int kind;
  };
  using Group = std::vector<Keyword>;
  static const auto byLengthAndLetter = [] {
    std::vector<std::array<Group, 26>> made;
    for (int kind : kKeywords) {
      const std::string_view spelling = TokenSpelling(kind);
      if (made.size() <= spelling.size()) made.resize(spelling.size() + 1);
      made[spelling.size()][spelling[0] - 'a'].push_back({spelling, kind});
    }
    return made;
  }();
  if (text.empty() || text.size() >= byLengthAndLetter.size()) return kIdentifier;
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const char first = lower(text[0]);
  if (first < 'a' || first > 'z') return kIdentifier;
  for (const Keyword& k : byLengthAndLetter[text.size()][first - 'a']) {
    bool same = true;
    for (std::size_t i = 1; i < text.size() && same; ++i) same = lower(text[i]) == k.spelling[i];
    if (same) return k.kind;
  }
  return kIdentifier;
}

constexpr const char* kDebugNames[] = {"asc", "chr", "skip", "num", "ary", "str", "dec",
                                       "bin", "hex", "ihex", "ibin", "float", "real", "rep"};
constexpr const char* kDirectiveNames[] = {"define", "undef", "if",   "ifdef",
                                           "ifndef", "else",  "elif", "endif"};
constexpr int kDirectiveKinds[] = {kHashDefine, kHashUndef, kHashIf,   kHashIfdef,
                                   kHashIfndef, kHashElse,  kHashElif, kHashEndif};

int IndexOf(const std::string& word, const char* const* names, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (word == names[i]) return static_cast<int>(i);
  return -1;
}

}  // namespace

CScanner::CScanner(const std::string& path) : path_(path) {
  file_ = plat::OpenFileToRead(path, kMostSourceBytes);
  if (!file_) throw FatalScanStop("--- Cannot open file " + path + "\n");
  buf_ = std::make_unique<char[]>(kBlock);
  ReadChar();
}

CScanner::~CScanner() {
  if (file_) std::fclose(file_);
}

bool CScanner::Refill() {
  next_ = 0;
  end_ = std::fread(buf_.get(), 1, kBlock, file_);
  read_ += end_;
  // A file that grows while it is read is still read only up to the limit.
  if (read_ > kMostSourceBytes) throw FatalScanStop("--- Cannot open file " + path_ + "\n");
  return end_ > 0;
}

int CScanner::NextByte() {
  if (next_ == end_ && !Refill()) return EOF;
  return static_cast<unsigned char>(buf_[next_++]);
}

void CScanner::ReadCharSlowly() {
  int c = NextByte();
  if (c == EOF) {
    c = kEofChar;
  } else {
    ++pos_;
    if (c == '\r') {
      // A carriage return without a line feed after it ends the line itself.
      const int next = NextByte();
      if (next != '\n') c = '\n';
      if (next != EOF) --next_;  // the byte just taken is still in the block
    }
    if (c == '\n') {
      ++line_;
      lineStart_ = pos_ + 1;
    }
  }
  rawChar_ = c;
  ch_ = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

namespace {
// Bytes that go on an identifier: letters, digits, "_" and "$".
constexpr auto kIdentPart = [] {
  std::array<bool, 256> part{};
  for (int c = 0; c < 256; ++c)
    part[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  return part;
}();
}  // namespace

void CScanner::AppendIdentifier() {
  // The current character is the byte before next_ in the block, whichever
  // way it was read: the run is appended from there.
  std::size_t from = next_ - 1;
  for (;;) {
    while (next_ < end_ && kIdentPart[static_cast<unsigned char>(buf_[next_])]) ++next_;
    text_->append(buf_.get() + from, next_ - from);
    pos_ += static_cast<long>(next_ - from);
    if (next_ < end_ || !Refill()) break;
    from = 0;
  }
  --pos_;  // the first character was counted when it was read
  ReadChar();
}

void CScanner::ScanInto(CToken& t) {
  peekPos_ = 0;
  if (aheadFirst_ < aheadEnd_) {
    t.kind = ahead_[aheadFirst_].kind;
    t.pos = ahead_[aheadFirst_].pos;
    t.col = ahead_[aheadFirst_].col;
    t.line = ahead_[aheadFirst_].line;
    t.text.swap(ahead_[aheadFirst_].text);
    if (++aheadFirst_ == aheadEnd_) aheadFirst_ = aheadEnd_ = 0;
    return;
  }
  NextToken(t);
}

const CToken& CScanner::Peek() {
  if (aheadFirst_ + peekPos_ >= aheadEnd_) {
    if (aheadEnd_ == ahead_.size()) ahead_.emplace_back();
    NextToken(ahead_[aheadEnd_++]);
  }
  return ahead_[aheadFirst_ + peekPos_++];
}

bool CScanner::AppendDigits() {
  if (!ChIsDigit()) return false;
  while (ChIsDigit()) AppendChar();
  return true;
}

std::string CScanner::AppendNamePrefix(const char* const* names, std::size_t count) {
  std::string word;
  while (ChIsLetter()) {
    std::string longer = word + static_cast<char>(ch_);
    bool prefix = false;
    for (std::size_t i = 0; i < count && !prefix; ++i)
      prefix = std::strncmp(names[i], longer.c_str(), longer.size()) == 0;
    if (!prefix) break;
    word = std::move(longer);
    AppendChar();
  }
  return word;
}

void CScanner::NextToken(CToken& t) {
  for (;;) {
    while (ch_ == ' ' || ch_ == '\t') ReadChar();
    if (ch_ != '\'') break;
    // A comment runs to the line feed, which is still delivered as a token.
    while (ch_ != '\n' && ch_ != kEofChar) ReadChar();
  }

  t.pos = static_cast<int>(pos_);
  t.line = line_;
  t.col = static_cast<int>(pos_ - lineStart_ + 1);
  if (ch_ == kEofChar) {
    t.kind = kEof;
    t.text.clear();
    return;
  }

  // The text is built in the token's own buffer, which a long text keeps.
  text_ = &t.text;
  text_->clear();
  if (ChIsLetter() || ch_ == '_' || ch_ == '$') {
    AppendIdentifier();
    t.kind = LookUpKeyword(t.text);
  } else {
    if (ChIsDigit()) t.kind = ScanNumber();
    else if (ch_ == '&') t.kind = ScanAmpersandNumber();
    else if (ch_ == '%') t.kind = ScanDebugWord();
    else if (ch_ == '"') t.kind = ScanString();
    else if (ch_ == '#') t.kind = ScanDirective();
    else t.kind = ScanOperator();
    if (t.text.size() >= kMaxTokenText) throw FatalScanStop("--- Too long token value\n");
  }
}

// number: digits ["." digits] ["e" ["+"|"-"] digits]; chexNum: "0x" hexdigits.
int CScanner::ScanNumber() {
  if (ch_ == '0') {
    AppendChar();
    if (ch_ == 'x') {
      AppendChar();
      if (!ChIsHexDigit()) return kNoSymbol;
      while (ChIsHexDigit()) AppendChar();
      return kChexNum;
    }
  }
  AppendDigits();
  if (ch_ == '.') {
    AppendChar();
    if (!AppendDigits()) return kNoSymbol;
  }
  if (ch_ == 'e') {
    AppendChar();
    if (ch_ == '+' || ch_ == '-') AppendChar();
    if (!AppendDigits()) return kNoSymbol;
  }
  return kNumber;
}

// hexNum "&h", octNum "&o", binNum "&b", each with at least one digit.
int CScanner::ScanAmpersandNumber() {
  AppendChar();
  const int letter = ch_;
  if (letter != 'h' && letter != 'o' && letter != 'b') return kNoSymbol;
  AppendChar();
  auto fits = [&] {
    if (letter == 'h') return ChIsHexDigit();
    if (letter == 'o') return ch_ >= '0' && ch_ <= '7';
    return ch_ == '0' || ch_ == '1';
  };
  if (!fits()) return kNoSymbol;
  while (fits()) AppendChar();
  return letter == 'h' ? kHexNum : letter == 'o' ? kOctNum : kBinNum;
}

// The debug formatter words: "%" and a name, with widths and "l"/"r" where allowed.
int CScanner::ScanDebugWord() {
  AppendChar();
  const std::string name = AppendNamePrefix(kDebugNames, std::size(kDebugNames));
  const int which = IndexOf(name, kDebugNames, std::size(kDebugNames));
  if (which < 0) return kNoSymbol;
  auto alignment = [&] {
    if (ch_ == 'l' || ch_ == 'r') AppendChar();
  };
  if (name == "asc" || name == "chr" || name == "skip" || name == "num") return kDebugWord;
  if (name == "rep") {
    AppendDigits();
    return kDebugWord;
  }
  if (name == "float" || name == "real") {
    if (AppendDigits()) {
      if (ch_ != '.') return kNoSymbol;
      AppendChar();
      if (!AppendDigits()) return kNoSymbol;
    }
    alignment();
    return kDebugWord;
  }
  AppendDigits();
  alignment();
  return kDebugWord;
}

// conString: quoted, a doubled quote standing for one; conChar: exactly one
// character (or a doubled quote) between the quotes, followed by "c".
int CScanner::ScanString() {
  AppendChar();
  int inside = 0;
  for (;;) {
    if (ch_ == '"') {
      AppendChar();
      if (ch_ == '"') {  // a doubled quote stands for one character
        AppendChar();
        ++inside;
        continue;
      }
      if (inside == 1 && ch_ == 'c') {
        AppendChar();
        return kConChar;
      }
      return kConString;
    }
    if (ch_ == '\r' || ch_ == '\n' || ch_ == kEofChar) return kNoSymbol;
    AppendChar();
    ++inside;
  }
}

int CScanner::ScanDirective() {
  AppendChar();
  const std::string name = AppendNamePrefix(kDirectiveNames, std::size(kDirectiveNames));
  const int which = IndexOf(name, kDirectiveNames, std::size(kDirectiveNames));
  return which < 0 ? kNoSymbol : kDirectiveKinds[which];
}

int CScanner::ScanOperator() {
  const int first = ch_;
  AppendChar();
  auto followedBy = [&](int c, int kind, int otherwise) {
    if (ch_ != c) return otherwise;
    AppendChar();
    return kind;
  };
  switch (first) {
    case '\r': return kCr;
    case '\n': return kLf;
    case ',': return kComma;
    case '?': return kQuestion;
    case '(': return kLParen;
    case ')': return kRParen;
    case ':': return kColon;
    case '|': return kBar;
    case '[': return kLBracket;
    case ']': return kRBracket;
    case '!': return kBang;
    case '~': return kTilde;
    case '.': return kDot;
    case '{': return kLBrace;
    case '}': return kRBrace;
    case '@': return kAt;
    case '=': return kEqual;
    case '<':
      if (ch_ == '>' || ch_ == '=' || ch_ == '<') {
        const int second = ch_;
        AppendChar();
        return second == '>' ? kNotEqual : second == '=' ? kLessEqual : kShiftLeft;
      }
      return kLess;
    case '>':
      if (ch_ == '=' || ch_ == '>') {
        const int second = ch_;
        AppendChar();
        return second == '=' ? kGreaterEqual : kShiftRight;
      }
      return kGreater;
    case '+': return followedBy('=', kPlusAssign, kPlus);
    case '-': return followedBy('=', kMinusAssign, kMinus);
    case '*': return followedBy('=', kStarAssign, kStar);
    case '\\': return followedBy('=', kBackslashAssign, kBackslash);
    case '/': return followedBy('=', kSlashAssign, kSlash);
    default: return kNoSymbol;  // also every byte of 0x80 and above
  }
}

}  // namespace brisbc
