#include "builder.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "build_script.h"
#include "builder_messages.h"
#include "platform/binio.h"
#include "rule_times.h"
#include "toolshared/report.h"

namespace ferrule {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ScriptFile = std::unique_ptr<std::FILE, FileCloser>;

// Far beyond any make file.
constexpr std::size_t kMostMakeFileBytes = std::size_t{16} << 20;

enum class Step { kGoOn, kSucceed, kFail };

// The make file's lines with their numbers, for the messages about them.
class ScriptLines {
 public:
  explicit ScriptLines(std::FILE* file) : file_(file) {}
  // A line that is too long has been reported when this returns kTooLong.
  ScriptRead Next(std::string& line) {
    const ScriptRead read = ReadScriptLine(file_, line);
    if (read != ScriptRead::kEnd) ++number_;
    if (read == ScriptRead::kTooLong) toolshared::ReportToolText(FormatLineTooLong(number_, kMaxScriptLine - 1));
    return read;
  }

 private:
  std::FILE* file_;
  int number_ = 0;
};

// Reads the continuation lines of a dependency list and then the rule's
// command line into `line`.
Step ReadRest(ScriptLines& lines, const std::string& ruleLine, std::vector<std::string>& dependencies,
              std::string& line) {
  bool continued = ParseDependencyText(RuleDependencyText(ruleLine), dependencies);
  ScriptRead read = ScriptRead::kLine;
  while (continued) {
    read = lines.Next(line);
    if (read != ScriptRead::kLine) break;
    continued = ParseDependencyText(line, dependencies);
  }
  if (read == ScriptRead::kLine) read = lines.Next(line);
  if (read == ScriptRead::kTooLong) return Step::kFail;
  if (read == ScriptRead::kEnd) {
    if (continued) ReportBuilderError(BuilderError::kInvalidFormat);
    ReportBuilderError(BuilderError::kNoExecutionLine);
    return Step::kFail;
  }
  return Step::kGoOn;
}

}  // namespace

bool RunBuildScript(const BuilderCommandLine& cmd, ProgramRunner& runner) {
  // As every reader of a user's file: a named pipe, a device or a file far beyond any make file is refused.
  ScriptFile file(plat::OpenFileToRead(cmd.makeFile, kMostMakeFileBytes));
  if (!file) {
    ReportBuilderError(BuilderError::kOpenError, cmd.makeFile);
    return false;
  }
  runner.ClearChildFailed();

  ScriptLines lines(file.get());
  std::string line;
  for (;;) {
    ScriptRead read = lines.Next(line);
    if (read == ScriptRead::kEnd) return true;
    if (read == ScriptRead::kTooLong) return false;

    bool runIt = true;
    switch (ClassifyLine(line)) {
      case LineKind::kComment:
        continue;
      case LineKind::kControl:
        if (!IsCheckBreak(line)) {
          ReportBuilderError(BuilderError::kUnrecognizedCommand);
          return false;
        }
        if (runner.ChildFailed()) return false;
        continue;
      case LineKind::kRule: {
        std::string target = RuleTarget(line);
        std::vector<std::string> dependencies;
        std::string ruleLine = line;
        if (ReadRest(lines, ruleLine, dependencies, line) == Step::kFail) return false;
        runIt = cmd.buildAll || !RuleIsUpToDate(target, dependencies);
        break;
      }
      case LineKind::kCommand:
        break;
    }
    if (runIt && !runner.RunCommand(line)) return false;
  }
}

}  // namespace ferrule
