// The source pre-scan: heads of subs and functions and label names, read as
// plain text lines before the parse so that calls and jumps may come first.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "name_hash.h"

namespace brisbc {

struct CFunctionSignature {
  int returnType = 0;
  std::string name;
  std::vector<int> byRef;  // one flag per parameter
  std::vector<std::string> stringSizes;  // per parameter: the size of a String, as written
  std::vector<int> types;  // per parameter: its type code, kTypeArray for an array, 0 when not written
  int line = 0;            // the source line of the head, from 1
  bool dropped = false;    // in a branch of #if that the conditions leave out
};

// Whether a call is typed differently by the two heads: its value, or a parameter's type or passing.
bool HeadsDiffer(const CFunctionSignature& a, const CFunctionSignature& b);

// Removes white space at both ends of `rest`; when it holds `separator`,
// `word` is the text before it and `rest` the text after it, both trimmed
// where they meet it; otherwise `word` takes all of `rest`.
void SplitFirst(std::string& word, std::string_view& rest, char separator);

class PreScan {
 public:
  void ScanFunctions(const std::string& path);
  void ScanLabels(const std::string& path);
  // Both in one read of the source.
  void Scan(const std::string& path);

  bool IsFunctionName(const std::string& name) const;
  int GetFunctionReturnType(const std::string& name) const;
  int IsByRefParameter(const std::string& name, std::size_t index) const;
  // The type code of a parameter as its head writes it; 0 when not known.
  int ParameterType(const std::string& name, std::size_t index) const;
  // The size text of a String parameter (a number or a Const's name); empty for other types.
  std::string StringParameterSize(const std::string& name, std::size_t index) const;
  bool IsLabelName(const std::string& name) const;
  // The place of the first head of `name` in Signatures(); kNone when there is none.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t SignatureIndex(const std::string& name) const;

  const std::vector<CFunctionSignature>& Signatures() const { return signatures_; }
  // The heads from `firstLine` to `lastLine` are not in the program: each name
  // answers from its first head left, or is no procedure's when none is.
  void DropHeads(int firstLine, int lastLine);
  // Two heads of one name type calls differently: which one a call means is
  // the conditions' choice.
  bool HasDifferingHeads() const { return differingHeads_; }
  // After the conditions were read ahead of the parse: a head stays dropped
  // where its name keeps another; a name left with none gets its first head
  // back, so that the parse refuses the calls typed by it where its branch is
  // passed over.
  void KeepChoicesOnly();
  const std::vector<std::string>& Labels() const { return labels_; }

 private:
  void ScanLines(const std::string& path, bool functions, bool labels);
  // Each true when the head's parameter list goes on at the next line;
  // `line` keeps the head's text.
  bool HeadOfLine(std::string_view text, std::string& line);
  static bool ParametersOf(std::string_view rest, CFunctionSignature& head);
  // For a line that holds a colon: only a word with a colon names a label.
  void LabelsOfLine(std::string_view line);
  // What a name is, by its lower-case C spelling: the first head of that
  // name (an index into signatures_) and whether a label has it.
  struct NameAnswer {
    static constexpr std::size_t kNoSignature = static_cast<std::size_t>(-1);
    std::size_t signature = kNoSignature;
    bool label = false;
  };
  // The parser asks several questions of one name in a row: the last name's
  // answer is kept, so the rest cost a comparison, not a hash look-up.
  const NameAnswer* AnswerFor(const std::string& name) const;
  const CFunctionSignature* First(const std::string& name) const;
  void IndexNames();
  // Each name answers from its first head that is not dropped.
  void AnswerFromFirstKept();
  std::vector<CFunctionSignature> signatures_;
  std::vector<std::string> labels_;
  std::unordered_map<std::string, NameAnswer, NameHash, std::equal_to<>> answers_;
  std::size_t indexedSignatures_ = 0;
  std::size_t indexedLabels_ = 0;
  bool differingHeads_ = false;
  mutable std::string lastName_;
  mutable const NameAnswer* lastAnswer_ = nullptr;
  mutable bool hasLast_ = false;
};

}  // namespace brisbc
