#include "prescan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/text.h"
#include "scanner.h"
#include "types.h"

namespace brisbc {

namespace {

// A procedure's or label's name as the parser hands it to the look-ups: lower case, and
// a C keyword behind "_" as the parser renames it.
std::string CSpelling(const std::string& name) {
  std::string lower = plat::ToLowerAscii(name);
  if (IsCKeyword(lower)) lower.insert(0, 1, '_');
  return lower;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// `s` without white space at either end.
std::string_view TrimmedWhite(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsWhite(s[b])) ++b;
  while (e > b && IsWhite(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Reads the source as text lines, a block at a time: a line is handed out as
// a view into the block (valid until the next line) and copied only where it
// runs over a block's end. The scans say nothing when the source cannot be
// read, and stop where a file that grows meanwhile passes the limit.
class LineSource {
 public:
  explicit LineSource(const std::string& path)
      : file_(OpenSourceToRead(path)), buf_(file_ ? new char[kBlock] : nullptr) {}
  ~LineSource() {
    if (file_) std::fclose(file_);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  // The line without its line feed and a carriage return before that.
  bool Next(std::string_view& line) {
    // Most lines lie whole in the block read last.
    if (next_ != end_) {
      const char* from = buf_.get() + next_;
      if (const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - next_))) {
        const std::size_t start = next_;
        const std::size_t n = static_cast<std::size_t>(feed - from);
        read_ += n + 1;
        next_ += n + 1;
        hasColon_ = ColonBefore(start, start + n);
        line = std::string_view(from, n && from[n - 1] == '\r' ? n - 1 : n);
        return read_ <= kMostSourceBytes;
      }
    }
    return NextAcrossBlocks(line);
  }
  // Whether the line Next handed out last holds a colon.
  bool HasColon() const { return hasColon_; }

 private:
  // Next for a line that runs over the block's end, or starts the next block.
  bool NextAcrossBlocks(std::string_view& line) {
    if (!file_) return false;
    bool spilled = false;
    spill_.clear();
    for (;;) {
      if (next_ == end_) {
        next_ = 0;
        end_ = std::fread(buf_.get(), 1, kBlock, file_);
        colonKnown_ = false;
        if (end_ == 0) {
          if (!spilled) return false;
          line = spill_;  // the last line has no line feed
          hasColon_ = spill_.find(':') != std::string::npos;
          break;
        }
      }
      const char* from = buf_.get() + next_;
      const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - next_));
      if (!feed) {
        spill_.append(from, end_ - next_);
        spilled = true;
        read_ += end_ - next_;
        next_ = end_;
        if (read_ > kMostSourceBytes) return false;
        continue;
      }
      const std::size_t n = static_cast<std::size_t>(feed - from);
      const std::size_t start = next_;
      read_ += n + 1;
      next_ += n + 1;
      if (spilled) {
        spill_.append(from, n);
        line = spill_;
        hasColon_ = spill_.find(':') != std::string::npos;
      } else {
        line = std::string_view(from, n);
        hasColon_ = ColonBefore(start, start + n);
      }
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return read_ <= kMostSourceBytes;
  }

  static constexpr std::size_t kBlock = 1 << 16;
  std::FILE* file_;
  std::unique_ptr<char[]> buf_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  // Whether the block holds a colon in [from, to): the block's next colon is
  // searched once and kept, as most lines hold none.
  bool ColonBefore(std::size_t from, std::size_t to) {
    if (!colonKnown_ || colon_ < from) {
      const auto* at = static_cast<const char*>(std::memchr(buf_.get() + from, ':', end_ - from));
      colon_ = at ? static_cast<std::size_t>(at - buf_.get()) : end_;
      colonKnown_ = true;
    }
    return colon_ < to;
  }

  std::string spill_;  // a line that runs over a block's end
  unsigned long read_ = 0;
  std::size_t colon_ = 0;  // the block's first colon at or after the last line searched, or end_
  bool colonKnown_ = false;
  bool hasColon_ = false;
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where `upperWord` stands in `text` compared without regard to case, from `from` on.
std::size_t FindNoCase(std::string_view text, std::string_view upperWord, std::size_t from = 0) {
  for (std::size_t at = from; at + upperWord.size() <= text.size(); ++at) {
    if ((text[at] | 0x20) != (upperWord[0] | 0x20)) continue;  // the words start with a letter
    std::size_t i = 1;
    while (i < upperWord.size() && UpperAscii(text[at + i]) == upperWord[i]) ++i;
    if (i == upperWord.size()) return at;
  }
  return std::string_view::npos;
}

// The same, its last place.
std::size_t FindLastNoCase(std::string_view text, std::string_view upperWord) {
  for (std::size_t at = text.size() + 1; at-- > upperWord.size();) {
    const std::size_t start = at - upperWord.size();
    std::size_t i = 0;
    while (i < upperWord.size() && UpperAscii(text[start + i]) == upperWord[i]) ++i;
    if (i == upperWord.size()) return start;
  }
  return std::string_view::npos;
}

// SplitFirst with the word as a view into the same text.
void SplitFirstView(std::string_view& word, std::string_view& rest, char separator) {
  rest = TrimmedWhite(rest);
  const std::size_t at = rest.find(separator);
  if (at == std::string_view::npos) {
    word = rest;
    rest = {};
    return;
  }
  word = rest.substr(0, at);
  while (!word.empty() && IsWhite(word.back())) word.remove_suffix(1);
  rest.remove_prefix(at + 1);
  std::size_t b = 0;
  while (b < rest.size() && IsWhite(rest[b])) ++b;
  rest.remove_prefix(b);
}

// The return type of a function head: the text after the last "AS ".
int ReturnTypeOf(std::string_view rest) {
  const std::size_t as = FindLastNoCase(rest, "AS ");
  if (as == std::string_view::npos) return kUndefined;
  std::string_view type = rest.substr(as + 3);
  if (type.find('(') != std::string_view::npos && type.find(')') != std::string_view::npos) return kTypeArray;
  std::string_view word;
  SplitFirstView(word, type, ' ');
  return TypeCodeOfName(word);
}

// The size written after "STRING *" in a parameter item, upper case, without
// blanks and the list's closing parenthesis; empty for any other type.
std::string StringSizeText(std::string_view item) {
  const std::size_t string = FindNoCase(item, "STRING");
  const std::size_t star = string == std::string_view::npos ? string : item.find('*', string);
  if (star == std::string_view::npos) return {};
  std::string size;
  // The last parameter's ")" may be followed by a Function's "As" type.
  for (char c : item.substr(star + 1)) {
    if (c == ')') break;
    if (c != ' ' && c != '\t') size += UpperAscii(c);
  }
  return size;
}

// The type of a parameter item ("ByVal x As Long", "t() As Byte)", "n As
// Word) As Float"): the code of the word after its first "As", kTypeArray for
// an array; 0 without one.
int ParameterTypeOf(std::string_view item) {
  // ") As String" after an empty list is a Function's type.
  if (!item.empty() && item.front() == ')') return kUndefined;
  std::size_t as = 0;
  while ((as = FindNoCase(item, "AS ", as)) != std::string_view::npos && (as == 0 || item[as - 1] != ' ')) ++as;
  if (as == std::string_view::npos) return kUndefined;
  if (item.substr(0, as).find('(') != std::string_view::npos) return kTypeArray;
  std::size_t begin = as + 3;
  while (begin < item.size() && item[begin] == ' ') ++begin;
  std::size_t end = begin;
  while (end < item.size() && item[end] != ' ' && item[end] != ')' && item[end] != '*') ++end;
  return TypeCodeOfName(item.substr(begin, end - begin));
}

bool IsWhiteOrTab(char c) { return IsWhite(c) || c == '\t'; }

// Whether the first word of a line may be Sub or Function: its first letter tells for most lines.
bool MayStartHead(std::string_view line) {
  const char* at = line.data();
  const char* const end = at + line.size();
  // Indentation is mostly blanks: four of them are passed over at once.
  constexpr std::uint32_t kFourBlanks = 0x20202020;
  for (std::uint32_t four; end - at >= 4 && (std::memcpy(&four, at, 4), four == kFourBlanks);) at += 4;
  // A letter is passed by its first comparison: white space codes lie at or below the blank's.
  while (at != end && static_cast<unsigned char>(*at) <= ' ' && (*at == ' ' || *at == '\t' || *at == '\r')) ++at;
  return at != end && ((*at | 0x20) == 's' || (*at | 0x20) == 'f');
}

// The first word of a line as ScanFunctions splits it (tabs count as blanks),
// without copying the line: most lines are no head and are passed over.
std::string_view FirstWord(std::string_view line) {
  while (!line.empty() && IsWhiteOrTab(line.front())) line.remove_prefix(1);
  while (!line.empty() && IsWhiteOrTab(line.back())) line.remove_suffix(1);
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  std::string_view word = line.substr(0, end);
  while (!word.empty() && IsWhiteOrTab(word.back())) word.remove_suffix(1);
  return word;
}

}  // namespace

// `rest` is a view that moves along its line, so a line of many words costs
// its length once, not once per word.
void SplitFirst(std::string& word, std::string_view& rest, char separator) {
  std::string_view view;
  SplitFirstView(view, rest, separator);
  word = view;
}

void PreScan::ScanFunctions(const std::string& path) { ScanLines(path, true, false); }

void PreScan::ScanLabels(const std::string& path) { ScanLines(path, false, true); }

void PreScan::Scan(const std::string& path) { ScanLines(path, true, true); }

void PreScan::ScanLines(const std::string& path, bool functions, bool labels) {
  LineSource source(path);
  std::string_view line;
  std::string head;
  // A head whose parameter list goes on at the next line that holds anything.
  bool continuing = false;
  int number = 0;
  while (source.Next(line)) {
    ++number;
    if (labels && source.HasColon()) LabelsOfLine(line);
    if (!functions) continue;
    if (continuing) {
      const std::string_view rest = TrimmedWhite(line);
      if (!rest.empty()) continuing = ParametersOf(rest, signatures_.back());
    } else if (MayStartHead(line)) {
      const std::size_t heads = signatures_.size();
      continuing = HeadOfLine(line, head);
      if (signatures_.size() != heads) signatures_.back().line = number;
    }
  }
  // The heads stay for the whole compile: without the room their growth left.
  signatures_.shrink_to_fit();
  IndexNames();
}

bool PreScan::HeadOfLine(std::string_view text, std::string& line) {
  const std::string_view first = FirstWord(text);
  const bool isFunction = plat::EqualsNoCase(first, "function");
  if (!isFunction && !plat::EqualsNoCase(first, "sub")) return false;
  // The head is copied into a buffer kept from line to line, with its tabs made blanks.
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  line.assign(text.substr(b, e - b));
  if (line.find('\t') != std::string::npos)
    for (char& c : line)
      if (c == '\t') c = ' ';
  // The first word, split off here, is the one read above.
  std::string_view word;
  std::string_view rest = line;
  SplitFirstView(word, rest, ' ');

  CFunctionSignature& signature = signatures_.emplace_back();
  if (isFunction) signature.returnType = ReturnTypeOf(rest);
  SplitFirst(signature.name, rest, '(');
  return ParametersOf(rest, signature);
}

bool PreScan::ParametersOf(std::string_view rest, CFunctionSignature& head) {
  // Most heads have a few parameters: room for their flags and types at once
  // (a size text, 32 bytes of a string each, grows as it is needed).
  constexpr std::size_t kFewParameters = 4;
  head.byRef.reserve(head.byRef.size() + kFewParameters);
  head.types.reserve(head.types.size() + kFewParameters);
  while (!rest.empty()) {
    std::string_view item;
    SplitFirstView(item, rest, ',');
    if (item == "_") return true;  // the list goes on at the next line
    if (item == ")") break;
    head.byRef.push_back(FindNoCase(item, "BYREF") != std::string_view::npos ? 1 : 0);
    head.stringSizes.push_back(StringSizeText(item));
    head.types.push_back(ParameterTypeOf(item));
    // The head ends at the ")" of its list, not at the "()" of an array parameter.
    if (item.find(')') == std::string_view::npos) continue;
    std::ptrdiff_t depth = 0;
    for (char c : item) depth += (c == ')') - (c == '(');
    if (depth > 0) break;
  }
  return false;
}

void PreScan::LabelsOfLine(std::string_view rest) {
  while (!rest.empty()) {
    std::string_view word;
    SplitFirstView(word, rest, ' ');
    const std::size_t colon = word.find(':');
    if (colon != std::string_view::npos) labels_.emplace_back(word.substr(0, colon));
  }
}

bool HeadsDiffer(const CFunctionSignature& a, const CFunctionSignature& b) {
  return a.returnType != b.returnType || a.byRef != b.byRef || a.types != b.types || a.stringSizes != b.stringSizes;
}

void PreScan::IndexNames() {
  answers_.reserve(answers_.size() + (signatures_.size() - indexedSignatures_) + (labels_.size() - indexedLabels_));
  for (; indexedSignatures_ < signatures_.size(); ++indexedSignatures_) {
    NameAnswer& answer = answers_[CSpelling(signatures_[indexedSignatures_].name)];
    if (answer.signature == NameAnswer::kNoSignature) answer.signature = indexedSignatures_;
    // A head that differs from the first of its name differs from one of them at least.
    else if (HeadsDiffer(signatures_[answer.signature], signatures_[indexedSignatures_])) differingHeads_ = true;
  }
  for (; indexedLabels_ < labels_.size(); ++indexedLabels_) answers_[CSpelling(labels_[indexedLabels_])].label = true;
  hasLast_ = false;
}

void PreScan::DropHeads(int firstLine, int lastLine) {
  bool any = false;
  for (CFunctionSignature& s : signatures_)
    if (!s.dropped && s.line >= firstLine && s.line <= lastLine) s.dropped = any = true;
  if (!any) return;
  for (auto& [name, answer] : answers_) {
    if (answer.signature == NameAnswer::kNoSignature || !signatures_[answer.signature].dropped) continue;
    std::size_t next = answer.signature;
    while (next < signatures_.size() && (signatures_[next].dropped || CSpelling(signatures_[next].name) != name)) ++next;
    answer.signature = next < signatures_.size() ? next : NameAnswer::kNoSignature;
  }
  hasLast_ = false;
}

void PreScan::KeepChoicesOnly() {
  AnswerFromFirstKept();
  // A name left with no head answers from its first again, as before the reading.
  for (std::size_t i = 0; i < signatures_.size(); ++i) {
    if (!signatures_[i].dropped) continue;
    NameAnswer& answer = answers_[CSpelling(signatures_[i].name)];
    if (answer.signature != NameAnswer::kNoSignature) continue;
    signatures_[i].dropped = false;
    answer.signature = i;
  }
  hasLast_ = false;
}

void PreScan::AnswerFromFirstKept() {
  for (auto& entry : answers_) entry.second.signature = NameAnswer::kNoSignature;
  for (std::size_t i = 0; i < signatures_.size(); ++i) {
    if (signatures_[i].dropped) continue;
    NameAnswer& answer = answers_[CSpelling(signatures_[i].name)];
    if (answer.signature == NameAnswer::kNoSignature) answer.signature = i;
  }
  hasLast_ = false;
}

const PreScan::NameAnswer* PreScan::AnswerFor(const std::string& name) const {
  if (hasLast_ && name == lastName_) return lastAnswer_;
  // Callers pass the C spelling, lower case almost always: those are looked up without a copy.
  const bool lower = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  const auto it = lower ? answers_.find(std::string_view(name)) : answers_.find(plat::ToLowerAscii(name));
  lastName_ = name;
  lastAnswer_ = it == answers_.end() ? nullptr : &it->second;
  hasLast_ = true;
  return lastAnswer_;
}

const CFunctionSignature* PreScan::First(const std::string& name) const {
  const NameAnswer* answer = AnswerFor(name);
  return answer && answer->signature != NameAnswer::kNoSignature ? &signatures_[answer->signature] : nullptr;
}

bool PreScan::IsFunctionName(const std::string& name) const { return First(name) != nullptr; }

std::size_t PreScan::SignatureIndex(const std::string& name) const {
  const NameAnswer* answer = AnswerFor(name);
  return answer && answer->signature != NameAnswer::kNoSignature ? answer->signature : kNone;
}

int PreScan::GetFunctionReturnType(const std::string& name) const {
  const CFunctionSignature* s = First(name);
  return s ? s->returnType : 0;
}

std::string PreScan::StringParameterSize(const std::string& name, std::size_t index) const {
  const CFunctionSignature* s = First(name);
  return s && index < s->stringSizes.size() ? s->stringSizes[index] : std::string();
}

int PreScan::IsByRefParameter(const std::string& name, std::size_t index) const {
  const CFunctionSignature* s = First(name);
  return s && index < s->byRef.size() ? s->byRef[index] : 0;
}

int PreScan::ParameterType(const std::string& name, std::size_t index) const {
  const CFunctionSignature* s = First(name);
  return s && index < s->types.size() ? s->types[index] : kUndefined;
}

bool PreScan::IsLabelName(const std::string& name) const {
  const NameAnswer* answer = AnswerFor(name);
  return answer && answer->label;
}

}  // namespace brisbc
