#include "prescan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/binio.h"
#include "platform/text.h"
#include "scanner.h"
#include "types.h"

namespace brisbc {

namespace {

// A procedure's or label's name as the parser hands it to the look-ups: lower case, and
// a C keyword behind "_" as the parser renames it.
std::string CSpelling(const std::string& name) {
  const std::string lower = plat::ToLowerAscii(name);
  return IsCKeyword(lower) ? "_" + lower : lower;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void TrimWhite(std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsWhite(s[b])) ++b;
  while (e > b && IsWhite(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

void TrimBlanks(std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  s = s.substr(b, e - b);
}

// Reads the source as text lines, a block at a time: a line is handed out as
// a view into the block (valid until the next line) and copied only where it
// runs over a block's end. The scans say nothing when the source cannot be
// read, and stop where a file that grows meanwhile passes the limit.
class LineSource {
 public:
  explicit LineSource(const std::string& path)
      : file_(plat::OpenFileToRead(path, kMostSourceBytes)), buf_(file_ ? new char[kBlock] : nullptr) {}
  ~LineSource() {
    if (file_) std::fclose(file_);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  // The line without its line feed and a carriage return before that.
  bool Next(std::string_view& line) {
    if (!file_) return false;
    bool spilled = false;
    spill_.clear();
    for (;;) {
      if (next_ == end_) {
        next_ = 0;
        end_ = std::fread(buf_.get(), 1, kBlock, file_);
        if (end_ == 0) {
          if (!spilled) return false;
          line = spill_;  // the last line has no line feed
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
      read_ += n + 1;
      next_ += n + 1;
      if (spilled) {
        spill_.append(from, n);
        line = spill_;
      } else {
        line = std::string_view(from, n);
      }
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return read_ <= kMostSourceBytes;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::FILE* file_;
  std::unique_ptr<char[]> buf_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::string spill_;  // a line that runs over a block's end
  unsigned long read_ = 0;
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where `upperWord` stands in `text` compared without regard to case, from `from` on.
std::size_t FindNoCase(std::string_view text, std::string_view upperWord, std::size_t from = 0) {
  for (std::size_t at = from; at + upperWord.size() <= text.size(); ++at) {
    std::size_t i = 0;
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
  std::size_t b = 0, e = rest.size();
  while (b < e && IsWhite(rest[b])) ++b;
  while (e > b && IsWhite(rest[e - 1])) --e;
  rest = rest.substr(b, e - b);
  const std::size_t at = rest.find(separator);
  if (at == std::string_view::npos) {
    word = rest;
    rest = {};
    return;
  }
  word = rest.substr(0, at);
  while (!word.empty() && IsWhite(word.back())) word.remove_suffix(1);
  rest.remove_prefix(at + 1);
  b = 0;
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

bool IsWhiteOrTab(char c) { return IsWhite(c) || c == '\t'; }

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
  while (source.Next(line)) {
    if (labels) LabelsOfLine(line);
    if (!functions) continue;
    if (continuing) {
      head = line;
      TrimWhite(head);
      if (!head.empty()) continuing = ParametersOf(head, signatures_.back());
    } else {
      continuing = HeadOfLine(line, head);
    }
  }
  IndexNames();
}

bool PreScan::HeadOfLine(std::string_view text, std::string& line) {
  // Most lines start with neither word: their first letter tells.
  std::size_t at = 0;
  while (at < text.size() && IsWhiteOrTab(text[at])) ++at;
  if (at == text.size() || ((text[at] | 0x20) != 'f' && (text[at] | 0x20) != 's')) return false;
  const std::string_view first = FirstWord(text.substr(at));
  if (!plat::EqualsNoCase(first, "function") && !plat::EqualsNoCase(first, "sub")) return false;
  line = text;
  TrimBlanks(line);
  for (char& c : line)
    if (c == '\t') c = ' ';
  std::string_view word;
  std::string_view rest = line;
  SplitFirstView(word, rest, ' ');
  const bool isFunction = plat::EqualsNoCase(word, "function");
  if (!isFunction && !plat::EqualsNoCase(word, "sub")) return false;

  CFunctionSignature& signature = signatures_.emplace_back();
  if (isFunction) signature.returnType = ReturnTypeOf(rest);
  SplitFirst(signature.name, rest, '(');
  return ParametersOf(rest, signature);
}

bool PreScan::ParametersOf(std::string_view rest, CFunctionSignature& head) {
  while (!rest.empty()) {
    std::string_view item;
    SplitFirstView(item, rest, ',');
    if (item == "_") return true;  // the list goes on at the next line
    if (item == ")") break;
    head.byRef.push_back(FindNoCase(item, "BYREF") != std::string_view::npos ? 1 : 0);
    head.stringSizes.push_back(StringSizeText(item));
    // The head ends at the ")" of its list, not at the "()" of an array parameter.
    if (std::count(item.begin(), item.end(), ')') > std::count(item.begin(), item.end(), '(')) break;
  }
  return false;
}

void PreScan::LabelsOfLine(std::string_view rest) {
  // Only a word with a colon names a label.
  if (rest.find(':') == std::string_view::npos) return;
  while (!rest.empty()) {
    std::string_view word;
    SplitFirstView(word, rest, ' ');
    const std::size_t colon = word.find(':');
    if (colon != std::string_view::npos) labels_.emplace_back(word.substr(0, colon));
  }
}

void PreScan::IndexNames() {
  for (; indexedSignatures_ < signatures_.size(); ++indexedSignatures_) {
    NameAnswer& answer = answers_[CSpelling(signatures_[indexedSignatures_].name)];
    if (answer.signature == NameAnswer::kNoSignature) answer.signature = indexedSignatures_;
  }
  for (; indexedLabels_ < labels_.size(); ++indexedLabels_) answers_[CSpelling(labels_[indexedLabels_])].label = true;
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

bool PreScan::IsLabelName(const std::string& name) const {
  const NameAnswer* answer = AnswerFor(name);
  return answer && answer->label;
}

}  // namespace brisbc
