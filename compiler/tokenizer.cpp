#include "tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>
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

// Keywords are found by a hash of the folded name in a table with room to
// spare: most names land on an empty slot, a keyword after one comparison.
class KeywordTable {
 public:
  KeywordTable() {
    for (int kind : kKeywords) {
      const std::string_view spelling = TokenSpelling(kind);
      std::size_t at = Hash(spelling);
      while (slots_[at].kind != 0) at = (at + 1) % kSlots;
      slots_[at] = {spelling, kind};
      longest_ = std::max(longest_, spelling.size());
    }
  }
  // `name` holds only letters, digits, "_" and "$": or-ing 0x20 folds its
  // letters and turns no other byte into a letter.
  int Find(std::string_view name) const {
    // One-letter names are the most frequent, and no keyword.
    if (name.size() < 2 || name.size() > longest_) return kIdentifier;
    for (std::size_t at = Hash(name); slots_[at].kind != 0; at = (at + 1) % kSlots) {
      const Slot& slot = slots_[at];
      if (slot.spelling.size() != name.size()) continue;
      std::size_t i = 0;
      while (i < name.size() && (name[i] | 0x20) == slot.spelling[i]) ++i;
      if (i == name.size()) return slot.kind;
    }
    return kIdentifier;
  }

 private:
  static constexpr std::size_t kSlots = 256;
  static std::size_t Hash(std::string_view name) {
    const auto first = static_cast<unsigned char>(name.front() | 0x20);
    const auto last = static_cast<unsigned char>(name.back() | 0x20);
    return (first * 7 + last * 3 + name.size() * 11) % kSlots;
  }
  struct Slot {
    std::string_view spelling;
    int kind = 0;
  };
  std::array<Slot, kSlots> slots_{};
  std::size_t longest_ = 0;
};

const KeywordTable kKeywordTable;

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

// Bytes that go on an identifier: letters, digits, "_" and "$".
constexpr auto kIdentPart = [] {
  std::array<bool, 256> part{};
  for (int c = 0; c < 256; ++c)
    part[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  return part;
}();

constexpr auto kBlank = [] {
  std::array<bool, 256> blank{};
  blank[' '] = blank['\t'] = true;
  return blank;
}();

// Tokens that are always one byte: punctuation, and a return that a line
// feed follows (a lone one is a line feed itself).
constexpr auto kOneByteKinds = [] {
  std::array<int, 256> kinds{};
  kinds.fill(kNoSymbol);
  const std::pair<char, int> oneByte[] = {
      {'\r', kCr},       {',', kComma},     {'?', kQuestion}, {'(', kLParen}, {')', kRParen},
      {':', kColon},     {'|', kBar},       {'[', kLBracket}, {']', kRBracket}, {'!', kBang},
      {'~', kTilde},     {'.', kDot},       {'{', kLBrace},   {'}', kRBrace}, {'@', kAt},
      {'=', kEqual}};
  for (const auto& [c, kind] : oneByte) kinds[static_cast<unsigned char>(c)] = kind;
  return kinds;
}();

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); }  // of a folded byte

}  // namespace

std::FILE* OpenSourceToRead(const std::string& path) {
  std::FILE* file = plat::OpenFileToRead(path, kMostSourceBytes);
  if (!file) return nullptr;
  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  char start[3] = {};
  if (std::fread(start, 1, 3, file) == 3 && std::memcmp(start, kByteOrderMark, 3) == 0) return file;
  // Not a mark: the source is read from its first byte.
  std::rewind(file);
  return file;
}

CTokenizer::CTokenizer(const std::string& path) : path_(path) {
  file_ = OpenSourceToRead(path);
  if (!file_) throw FatalScanStop("--- Cannot open file " + path + "\n");
  size_ = kBlock;
  buf_ = std::make_unique<char[]>(size_);
}

CTokenizer::~CTokenizer() {
  if (file_) std::fclose(file_);
}

bool CTokenizer::Fill() {
  const std::size_t kept = end_ - start_;
  if (start_ > 0) {
    std::memmove(buf_.get(), buf_.get() + start_, kept);
    base_ += static_cast<long>(start_);
    start_ = 0;
    end_ = kept;
  }
  if (end_ == size_) {  // one token fills the buffer: it grows
    auto larger = std::make_unique<char[]>(size_ * 2);
    std::memcpy(larger.get(), buf_.get(), end_);
    buf_ = std::move(larger);
    size_ *= 2;
  }
  const std::size_t got = std::fread(buf_.get() + end_, 1, std::min(kBlock, size_ - end_), file_);
  read_ += got;
  // A file that grows while it is read is still read only up to the limit.
  if (read_ > kMostSourceBytes) throw FatalScanStop("--- Cannot open file " + path_ + "\n");
  end_ += got;
  return got > 0;
}

int CTokenizer::AtSlowly(std::size_t n) {
  while (start_ + n >= end_)
    if (!Fill()) return kEofChar;
  return static_cast<unsigned char>(buf_[start_ + n]);
}

void CTokenizer::SkipBlanksAndComments() {
  for (;;) {
    const char* p = buf_.get() + start_;
    const char* const end = buf_.get() + end_;
    while (p != end && kBlank[static_cast<unsigned char>(*p)]) ++p;
    start_ = static_cast<std::size_t>(p - buf_.get());
    if (p == end) {
      if (Fill()) continue;
      return;  // the end of the file
    }
    if (*p != '\'') return;
    // A comment runs to the line feed, which is still delivered as a token;
    // it takes the return before that feed along, but a lone return ends it.
    ++start_;
    for (;;) {
      const int c = At(0);
      if (c == '\n' || c == kEofChar || (c == '\r' && At(1) != '\n')) break;
      ++start_;
    }
  }
}

inline void CTokenizer::SetText(std::string& text, std::size_t n) const {
  // Cleared and appended to, the token's buffer is reused: a text that fits
  // its place costs no allocation and no overlap check. Most operators and
  // every line end are one byte, which is set without a call.
  if (n == 1) {
    text.assign(1, buf_[start_]);
    return;
  }
  text.clear();
  text.append(buf_.get() + start_, n);
}

void CTokenizer::NextToken(CToken& t) {
  // Blanks are skipped here; comments and the end of the buffer take the long way.
  const char* const buf = buf_.get();
  const char* p = buf + start_;
  const char* const end = buf + end_;
  while (p != end && kBlank[static_cast<unsigned char>(*p)]) ++p;
  start_ = static_cast<std::size_t>(p - buf);
  if (p == end || *p == '\'') SkipBlanksAndComments();
  const long pos = base_ + static_cast<long>(start_);
  int first = At(0);
  if (first == kEofChar) {
    // The end of the file stands on its last byte.
    t.kind = kEof;
    t.pos = static_cast<int>(pos - 1);
    t.line = line_;
    t.col = static_cast<int>(pos - lineStart_);
    t.text.clear();
    return;
  }
  if (first == '\r' && At(1) != '\n') first = '\n';  // a lone return ends the line itself
  if (first == '\n') {
    ++line_;
    lineStart_ = pos + 1;
  }
  t.pos = static_cast<int>(pos);
  t.line = line_;
  t.col = static_cast<int>(pos - lineStart_ + 1);

  if (kIdentPart[first] && !IsDigit(first)) {
    const char* const from = buf_.get() + start_;
    const char* const bufferEnd = buf_.get() + end_;
    const char* q = from + 1;
    while (q != bufferEnd && kIdentPart[static_cast<unsigned char>(*q)]) ++q;
    std::size_t length = static_cast<std::size_t>(q - from);
    if (q == bufferEnd) length = ScanIdentifier(length);  // the name may go on in the next block
    t.kind = kKeywordTable.Find(std::string_view(buf_.get() + start_, length));
    SetText(t.text, length);
    start_ += length;
    return;
  }
  if (first == '\n') {
    t.kind = kLf;
    t.text.assign(1, '\n');
    ++start_;
    return;
  }
  if (const int kind = kOneByteKinds[first]; kind != kNoSymbol) {
    t.kind = kind;
    t.text.assign(1, static_cast<char>(first));
    ++start_;
    return;
  }
  std::size_t n = 1;
  if (IsDigit(first)) t.kind = ScanNumber(n);
  else if (first == '&') t.kind = ScanAmpersandNumber(n);
  else if (first == '%') t.kind = ScanDebugWord(n);
  else if (first == '"') t.kind = ScanString(n);
  else if (first == '#') t.kind = ScanDirective(n);
  else t.kind = ScanOperator(n);
  if (n >= kMaxTokenText) throw FatalScanStop("--- Too long token value\n");
  SetText(t.text, n);
  start_ += n;
}

std::size_t CTokenizer::ScanIdentifier(std::size_t n) {
  for (;;) {
    const char* const from = buf_.get() + start_;
    const char* p = from + n;
    const char* const end = buf_.get() + end_;
    while (p != end && kIdentPart[static_cast<unsigned char>(*p)]) ++p;
    n = static_cast<std::size_t>(p - from);
    if (p != end || !Fill()) return n;
  }
}

inline std::size_t CTokenizer::DigitsFrom(std::size_t n) {
  std::size_t count = 0;
  while (IsDigit(At(n + count))) ++count;
  return count;
}

std::string CTokenizer::NamePrefix(std::size_t& n, const char* const* names, std::size_t count) {
  std::string word;
  for (int c = Folded(n); c >= 'a' && c <= 'z'; c = Folded(n)) {
    std::string longer = word + static_cast<char>(c);
    bool prefix = false;
    for (std::size_t i = 0; i < count && !prefix; ++i)
      prefix = std::strncmp(names[i], longer.c_str(), longer.size()) == 0;
    if (!prefix) break;
    word = std::move(longer);
    ++n;
  }
  return word;
}

// number: digits ["." digits] ["e" ["+"|"-"] digits]; chexNum: "0x" hexdigits.
int CTokenizer::ScanNumber(std::size_t& n) {
  if (At(0) == '0' && Folded(1) == 'x') {
    n = 2;
    if (!IsHexDigit(Folded(n))) return kNoSymbol;
    while (IsHexDigit(Folded(n))) ++n;
    return kChexNum;
  }
  n = DigitsFrom(0);
  if (At(n) == '.') {
    ++n;
    const std::size_t digits = DigitsFrom(n);
    n += digits;
    if (digits == 0) return kNoSymbol;
  }
  if (Folded(n) == 'e') {
    ++n;
    if (At(n) == '+' || At(n) == '-') ++n;
    const std::size_t digits = DigitsFrom(n);
    n += digits;
    if (digits == 0) return kNoSymbol;
  }
  return kNumber;
}

// hexNum "&h", octNum "&o", binNum "&b", each with at least one digit.
int CTokenizer::ScanAmpersandNumber(std::size_t& n) {
  const int letter = Folded(1);
  if (letter != 'h' && letter != 'o' && letter != 'b') return kNoSymbol;
  n = 2;
  auto fits = [&] {
    const int c = Folded(n);
    if (letter == 'h') return IsHexDigit(c);
    if (letter == 'o') return c >= '0' && c <= '7';
    return c == '0' || c == '1';
  };
  if (!fits()) return kNoSymbol;
  while (fits()) ++n;
  return letter == 'h' ? kHexNum : letter == 'o' ? kOctNum : kBinNum;
}

// The debug formatter words: "%" and a name, with widths and "l"/"r" where allowed.
int CTokenizer::ScanDebugWord(std::size_t& n) {
  const std::string name = NamePrefix(n, kDebugNames, std::size(kDebugNames));
  const int which = IndexOf(name, kDebugNames, std::size(kDebugNames));
  if (which < 0) return kNoSymbol;
  auto alignment = [&] {
    if (Folded(n) == 'l' || Folded(n) == 'r') ++n;
  };
  if (name == "asc" || name == "chr" || name == "skip" || name == "num") return kDebugWord;
  if (name == "rep") {
    n += DigitsFrom(n);
    return kDebugWord;
  }
  if (name == "float" || name == "real") {
    if (const std::size_t width = DigitsFrom(n); width > 0) {
      n += width;
      if (At(n) != '.') return kNoSymbol;
      ++n;
      const std::size_t places = DigitsFrom(n);
      n += places;
      if (places == 0) return kNoSymbol;
    }
    alignment();
    return kDebugWord;
  }
  n += DigitsFrom(n);
  alignment();
  return kDebugWord;
}

// conString: quoted, a doubled quote standing for one; conChar: exactly one
// character (or a doubled quote) between the quotes, followed by "c".
int CTokenizer::ScanString(std::size_t& n) {
  int inside = 0;
  for (;;) {
    const int c = At(n);
    if (c == '"') {
      ++n;
      if (At(n) == '"') {  // a doubled quote stands for one character
        ++n;
        ++inside;
        continue;
      }
      if (inside == 1 && Folded(n) == 'c') {
        ++n;
        return kConChar;
      }
      return kConString;
    }
    if (c == '\r' || c == '\n' || c == kEofChar) return kNoSymbol;
    ++n;
    ++inside;
  }
}

int CTokenizer::ScanDirective(std::size_t& n) {
  const std::string name = NamePrefix(n, kDirectiveNames, std::size(kDirectiveNames));
  const int which = IndexOf(name, kDirectiveNames, std::size(kDirectiveNames));
  return which < 0 ? kNoSymbol : kDirectiveKinds[which];
}

// Operators that may take a second byte; one-byte punctuation was taken before.
int CTokenizer::ScanOperator(std::size_t& n) {
  const int second = At(1);
  auto followedBy = [&](int c, int kind, int otherwise) {
    if (second != c) return otherwise;
    n = 2;
    return kind;
  };
  switch (At(0)) {
    case '<':
      if (second == '>' || second == '=' || second == '<') {
        n = 2;
        return second == '>' ? kNotEqual : second == '=' ? kLessEqual : kShiftLeft;
      }
      return kLess;
    case '>':
      if (second == '=' || second == '>') {
        n = 2;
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
