#include "builder.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "build_script.h"
#include "builder_messages.h"
#include "rule_times.h"

namespace ferrule {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using ScriptFile = std::unique_ptr<std::FILE, FileCloser>;

enum class Step { kGoOn, kSucceed, kFail };

// Reads the continuation lines of a dependency list and then the rule's
// command line into `line`.
Step ReadRest(std::FILE* file, const std::string& ruleLine, std::vector<std::string>& dependencies,
              std::string& line) {
  bool continued = ParseDependencyText(RuleDependencyText(ruleLine), dependencies);
  ScriptRead read = ScriptRead::kLine;
  while (continued) {
    read = ReadScriptLine(file, line);
    if (read != ScriptRead::kLine) break;
    continued = ParseDependencyText(line, dependencies);
  }
  if (read == ScriptRead::kLine) read = ReadScriptLine(file, line);
  if (read == ScriptRead::kTooLong) {
    ReportBuilderError(BuilderError::kInvalidFormat);
    return Step::kFail;
  }
  if (read == ScriptRead::kEnd) {
    if (continued) ReportBuilderError(BuilderError::kInvalidFormat);
    ReportBuilderError(BuilderError::kNoExecutionLine);
    return Step::kFail;
  }
  return Step::kGoOn;
}

}  // namespace

bool RunBuildScript(const BuilderCommandLine& cmd, ProgramRunner& runner) {
  ScriptFile file(std::fopen(cmd.makeFile.c_str(), "r"));
  if (!file) {
    ReportBuilderError(BuilderError::kOpenError, cmd.makeFile);
    return false;
  }
  runner.ClearChildFailed();

  std::string line;
  for (;;) {
    ScriptRead read = ReadScriptLine(file.get(), line);
    if (read == ScriptRead::kEnd) return true;
    if (read == ScriptRead::kTooLong) {
      ReportBuilderError(BuilderError::kInvalidFormat);
      return false;
    }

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
        if (ReadRest(file.get(), ruleLine, dependencies, line) == Step::kFail) return false;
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
