// The copiers that take pieces of brisbc's C file into the final C file. Each
// appends the copied lines with CR LF to the output and pairs each with its
// line in brisbc's file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "event_os_source.h"

namespace studio::eventos {

// The final file's text as it grows, with its line count.
class FinalText {
 public:
  explicit FinalText(std::vector<FinalLinePair>& pairs) : pairs_(pairs) {}
  // Fixed text; every CR LF in it ends a line.
  void Text(std::string_view text);
  // One line of brisbc's file, ended with CR LF and paired.
  void Copied(std::string_view line, std::int32_t compilerLine);
  const std::string& Bytes() const { return bytes_; }
  std::int32_t LineCount() const { return lines_; }

 private:
  std::vector<FinalLinePair>& pairs_;
  std::string bytes_;
  std::int32_t lines_ = 0;
};

bool IsCommentLine(std::string_view line);

// The first "enum {" block; nothing when the file holds none or does not open.
void CopyEnumBlock(const std::string& compilerCPath, FinalText& out);
// The body of main, without its head and closing brace.
void CopyMainBody(const std::string& compilerCPath, FinalText& out);
// The index of the first global definition (list 2) that the program wrote
// after main; the list's size when none was (or brisbc's file does not open).
std::size_t FirstGlobalAfterMain(const std::vector<std::string>& globals, const std::string& compilerCPath);
// The body of the event function `name` after its head, closing brace included.
void CopyEventFunctionBody(const std::string& name, const std::string& compilerCPath, FinalText& out);
// The function whose head holds `head`, head included, comment lines left
// out. `depth` carries over from one function to the next.
void CopyUserFunction(const std::string& head, const std::string& compilerCPath, int& depth, FinalText& out);

}  // namespace studio::eventos
