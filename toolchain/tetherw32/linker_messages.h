// The linker's numbered messages: their texts, the error and warning counters
// and the lists kept for the map file. Every text line goes out through
// ReportToolText.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tether {

// One argument of a message: a number (for %d, %u, %x, %X) or a text (for %s).
using MessageArg = std::variant<long long, std::string>;

// Formats `format` with printf-like conversions %d %u %x %X %s, taking the
// arguments in order; a missing argument formats as 0 or an empty text.
std::string FormatMessage(const std::string& format, const std::vector<MessageArg>& args);

class LinkerMessages {
 public:
  // A class-1 message (1001 to 1064): counts it and prints its line, then one
  // detail line per entry of `details` for the numbers that have one. The
  // last of these lines is held back for the end of the run (TakeFatalLine),
  // which writes the map file before it. The caller ends the run; this
  // returns false so that it can do so in one line. A `reason` (why a file
  // could not be made) follows the message's own text, after ": ".
  bool Fatal(int number, std::vector<MessageArg> args = {},
             const std::vector<std::vector<MessageArg>>& details = {}, const std::string& reason = {});
  // Warnings 3001 to 3003: counted, printed and kept; a linker notice follows.
  void Warning(int number, std::vector<MessageArg> args = {});
  // 2001: one line per unresolved external (symbol, file), after one notice.
  void Unresolved(const std::vector<std::pair<std::string, std::string>>& symbolsAndFiles);
  // 2002: the public (name, file) and the external (name, file) whose types differ.
  void SymbolTypeMismatch(const std::string& publicName, const std::string& publicFile,
                          const std::string& externalName, const std::string& externalFile);

  int ErrorTotal() const { return fatalErrors_ + errors_; }
  int Warnings() const { return warnings_; }
  const std::vector<std::string>& WarningList() const { return warningList_; }
  const std::vector<std::string>& ErrorList() const { return errorList_; }

  // "\nTotal %d error(s), Total %d Warning(s)\n".
  std::string TotalsLine() const;

  // The held-back last line of a fatal message; empty when there is none.
  std::string TakeFatalLine() { return std::exchange(fatalLine_, {}); }
  bool HadFatal() const { return fatalErrors_ != 0; }

  // Messages name `shown` wherever a file argument is `path` (ignoring case):
  // a temporary object appears as the library it came from.
  void ShowFileAs(const std::string& path, const std::string& shown);
  const std::string& Shown(const std::string& file) const;

 private:
  void MapFiles(std::vector<MessageArg>& args) const;

  int fatalErrors_ = 0;
  int errors_ = 0;
  int warnings_ = 0;
  std::vector<std::string> warningList_;
  std::vector<std::string> errorList_;
  std::string fatalLine_;
  std::vector<std::pair<std::string, std::string>> shownAs_;
};

// Sends a linker notice (a ToolReport of type 4 with a 2-byte zero).
void SendLinkerNotice();

// The fixed texts of a run.
extern const char* const kLinkingText;
extern const char* const kBannerText;
extern const char* const kBannerSecondLine;
extern const char* const kUsageLines[];
extern const std::size_t kUsageLineCount;

}  // namespace tether
