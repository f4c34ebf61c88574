// CTokenizer: the bytes of one BrisBASIC source become tokens. Lines end in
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

// Opens a source for reading as every reader of its bytes takes it: a file of
// at most kMostSourceBytes, positioned past the UTF-8 byte-order mark that
// some editors write at its start (the IDE's editor hides it); null when it
// cannot be read.
std::FILE* OpenSourceToRead(const std::string& path);

// The scanner's two fatal stops ("--- Cannot open file", "--- Too long token
// value"); the program reports the text and ends the compile.
struct FatalScanStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CTokenizer {
 public:
  // Throws FatalScanStop when the file cannot be opened for reading (also
  // when it is no regular file of at most kMostSourceBytes, or grows past that).
  explicit CTokenizer(const std::string& path);
  ~CTokenizer();
  CTokenizer(const CTokenizer&) = delete;
  CTokenizer& operator=(const CTokenizer&) = delete;

  // The next token into `t`, whose text buffer is reused; at the end of the
  // file an end token, as often as asked. Throws FatalScanStop.
  void NextToken(CToken& t);

 private:
  static constexpr int kEofChar = 256;
  static constexpr std::size_t kMaxTokenText = 65536;
  // The file is read in blocks of its own: no library call per character.
  static constexpr std::size_t kBlock = 1 << 16;

  // The byte `n` places after start_, kEofChar past the end of the file.
  // A token is scanned in place: its bytes stay in the buffer until it is
  // done, so its text is copied once.
  int At(std::size_t n) {
    const std::size_t i = start_ + n;
    return i < end_ ? static_cast<unsigned char>(buf_[i]) : AtSlowly(n);
  }
  int AtSlowly(std::size_t n);
  // The same with A..Z folded: keywords and letters in numbers ignore case.
  int Folded(std::size_t n) {
    const int c = At(n);
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
  }
  // Keeps the bytes from start_ on, moved to the front, and reads more after
  // them; false when the file has no more.
  bool Fill();
  void SkipBlanksAndComments();
  void SetText(std::string& text, std::size_t n) const;  // the `n` bytes at start_
  // Each scans the token at start_, sets its length in `n` and says its kind.
  std::size_t ScanIdentifier(std::size_t n);  // a name's length, the first `n` bytes known
  int ScanNumber(std::size_t& n);
  int ScanAmpersandNumber(std::size_t& n);
  int ScanDebugWord(std::size_t& n);
  int ScanString(std::size_t& n);
  int ScanDirective(std::size_t& n);
  int ScanOperator(std::size_t& n);
  // The longest run of letters from `n` on that stays a prefix of one of
  // `names`, folded; `n` goes past it.
  std::string NamePrefix(std::size_t& n, const char* const* names, std::size_t count);
  std::size_t DigitsFrom(std::size_t n);  // the count of digits at `n`

  std::FILE* file_ = nullptr;
  std::string path_;
  std::size_t read_ = 0;  // bytes read from the file so far
  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0;   // of buf_, more than a block only for a longer token
  std::size_t start_ = 0;  // the next byte not scanned
  std::size_t end_ = 0;    // bytes in buf_
  long base_ = 0;          // the file offset of buf_[0]
  int line_ = 1;
  long lineStart_ = 0;
};

}  // namespace brisbc
