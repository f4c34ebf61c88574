// CScanner: the bytes of one BrisBASIC source become tokens. Lines end in
// tokens of their own; keywords and letters in numbers ignore case.
#pragma once
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "token.h"

namespace brisbc {

// The most bytes of a source brisbc reads, as the IDE's editor takes them: a
// larger file, a named pipe or a device is refused before anything is read.
inline constexpr std::size_t kMostSourceBytes = std::size_t{64} << 20;

// The scanner's two fatal stops ("--- Cannot open file", "--- Too long token
// value"); the program reports the text and ends the compile.
struct FatalScanStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CScanner {
 public:
  // Throws FatalScanStop when the file cannot be opened for reading (also
  // when it is no regular file of at most kMostSourceBytes, or grows past that).
  explicit CScanner(const std::string& path);
  ~CScanner();
  CScanner(const CScanner&) = delete;
  CScanner& operator=(const CScanner&) = delete;

  // The next token; peeked tokens are handed out first.
  CToken Scan() {
    CToken t;
    ScanInto(t);
    return t;
  }
  // The same into a token whose text buffer is reused.
  void ScanInto(CToken& t);
  // The token after the peek position; repeated calls look further ahead.
  // The reference holds until the next Peek or Scan.
  const CToken& Peek();
  void ResetPeek() { peekPos_ = 0; }

 private:
  static constexpr int kEofChar = 256;
  static constexpr std::size_t kMaxTokenText = 65536;

  // Most characters are neither line ends nor at the end of the buffer: they
  // take the short way; the rest go through ReadCharSlowly.
  void ReadChar() {
    if (next_ < end_) {
      const int c = static_cast<unsigned char>(buf_[next_]);
      if (c != '\r' && c != '\n') {
        ++next_;
        ++pos_;
        rawChar_ = c;
        ch_ = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
        return;
      }
    }
    ReadCharSlowly();
  }
  void ReadCharSlowly();
  int NextByte();  // EOF at the end of the file
  bool Refill();
  void AppendChar() {
    text_->push_back(static_cast<char>(rawChar_));
    ReadChar();
  }
  // Appends the current character and the rest of its identifier in runs.
  void AppendIdentifier();
  void NextToken(CToken& t);
  int ScanNumber();
  int ScanAmpersandNumber();
  int ScanDebugWord();
  int ScanString();
  int ScanDirective();
  int ScanOperator();
  bool ChIsLetter() const { return ch_ >= 'a' && ch_ <= 'z'; }
  bool ChIsDigit() const { return ch_ >= '0' && ch_ <= '9'; }
  bool ChIsHexDigit() const { return ChIsDigit() || (ch_ >= 'a' && ch_ <= 'f'); }
  bool ChIsIdentPart() const { return ChIsLetter() || ChIsDigit() || ch_ == '_' || ch_ == '$'; }
  // Appends the longest run of letters that stays a prefix of one of `names`.
  std::string AppendNamePrefix(const char* const* names, std::size_t count);
  bool AppendDigits();  // false when there was none

  std::FILE* file_ = nullptr;
  std::string path_;
  std::size_t read_ = 0;  // bytes read from the file so far
  // The file is read in blocks of its own: no library call per character.
  static constexpr std::size_t kBlock = 1 << 16;
  std::unique_ptr<char[]> buf_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  int ch_ = 0;       // current character, A..Z folded; 256 at the end
  int rawChar_ = 0;  // the same as read
  long pos_ = -1;
  int line_ = 1;
  long lineStart_ = 0;
  std::string* text_ = nullptr;  // text of the token being built: that token's own

  // Scanned but not yet handed out by Scan: ahead_[aheadFirst_, aheadEnd_).
  // Its slots are reused, so a peek costs no token of its own.
  std::vector<CToken> ahead_;
  std::size_t aheadFirst_ = 0;
  std::size_t aheadEnd_ = 0;
  std::size_t peekPos_ = 0;
};

}  // namespace brisbc
