// A position in a line of text, for the linker's hand-written grammars.
#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace tether {

class TextCursor {
 public:
  explicit TextCursor(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  void Advance(std::size_t n = 1) { pos_ = std::min(text_.size(), pos_ + n); }
  void SkipBlanks() {
    while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  std::string_view Rest() const { return text_.substr(pos_); }
  // The text from here up to (not including) the first of `delimiters`.
  std::string_view UpTo(std::string_view delimiters) const {
    std::string_view rest = Rest();
    return rest.substr(0, rest.find_first_of(delimiters));
  }

  enum class Quoted { kName, kEmpty, kUnterminated, kTooLong };
  // Reads a name in double quotes, the cursor standing on the opening quote.
  Quoted ReadQuoted(std::string& name, std::size_t maxLength) {
    std::size_t close = text_.find('"', pos_ + 1);
    if (close == std::string_view::npos) {
      name = std::string(text_.substr(pos_ + 1));
      pos_ = text_.size();
      return Quoted::kUnterminated;
    }
    name = std::string(text_.substr(pos_ + 1, close - pos_ - 1));
    pos_ = close + 1;
    if (name.empty()) return Quoted::kEmpty;
    return name.size() > maxLength ? Quoted::kTooLong : Quoted::kName;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace tether
