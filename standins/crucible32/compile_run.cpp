#include "compile_run.h"

#include <cstdio>
#include <iterator>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "c_source.h"
#include "chip_layout.h"
#include "host_check.h"
#include "object_module.h"
#include "platform/binio.h"
#include "platform/paths.h"
#include "platform/marked_folder.h"
#include "platform/temp_folder.h"
#include "platform/toolreport.h"
#include "toolshared/report.h"
#include "toolshared/reportswitch.h"

namespace crucible {
namespace {

// Far beyond any C source of a program for these chips.
constexpr std::size_t kMostCSourceBytes = std::size_t{64} << 20;

constexpr int kRejectedExit = 2;

std::string FileName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Through the platform's writer, as every output: replaced whole, never through another user's link.
bool WriteText(const std::string& path, const std::string& text) {
  return plat::WriteFileAtomic(path, std::string_view(text), plat::Flush::kNone);
}

class Compilation {
 public:
  explicit Compilation(const std::string& chipFolder) : chipFolder_(chipFolder) {}
  // False after any error line.
  bool Run(std::string_view argumentText);
  // False, having said why, when the error log cannot be written.
  bool WriteLog() const;

 private:
  bool Fail(const std::string& text);
  // An output it could not write, with `why` or else the writer's reason.
  bool FailWrite(const std::string& path, const std::string& why = {});
  bool FailAtLine(int line, const std::string& text);
  bool Compile();

  const std::string& chipFolder_;
  CompileArguments arguments_;
  std::vector<std::string> errorLines_;
};

// Errors that belong to a line name the source and the line the way the IDE
// maps back to its own source: "Error <path> <line> : <text>".
bool Compilation::FailAtLine(int line, const std::string& text) {
  return Fail("Error " + arguments_.source + " " + std::to_string(line) + " : " + text);
}

std::string UnwrittenLine(const std::string& path, const std::string& why = {}) {
  return "Error : Unable to write '" + path + "': " + (why.empty() ? plat::WriteFailureReason() : why);
}

bool Compilation::FailWrite(const std::string& path, const std::string& why) { return Fail(UnwrittenLine(path, why)); }

bool Compilation::Fail(const std::string& text) {
  toolshared::ReportToolText(text);
  errorLines_.push_back(text);
  return false;
}

bool Compilation::Run(std::string_view argumentText) {
  ArgumentResult read = ReadCompileArguments(argumentText);
  arguments_ = read.arguments;
  if (!read.ok) return Fail("Error : " + read.error);
  // A failed run must not leave an older object behind for the linker.
  std::remove(arguments_.object.c_str());
  toolshared::ReportToolText("Compiling " + arguments_.source);
  if (Compile()) return true;
  std::remove(arguments_.object.c_str());
  return false;
}

bool Compilation::Compile() {
  std::string text;
  if (!plat::ReadTextFile(arguments_.source, text, kMostCSourceBytes)) return Fail("Error : Unable to open '" + arguments_.source + "'");
  // The C is checked as the outside compiler would check it; each error
  // names its line of the C file.
  const std::vector<CDiagnostic> diagnostics = CheckCSyntax(text, plat::JoinPath(chipFolder_, "../Include"));
  for (const CDiagnostic& d : diagnostics) FailAtLine(d.line, d.text);
  if (!diagnostics.empty()) return false;
  const CSource source = ReadCSource(text);
  if (source.error) return FailAtLine(source.error->line, source.error->text);

  const auto chip = LoadChipLayout(chipFolder_, arguments_.chip);
  if (!chip) return Fail("Error : Unable to read the configuration of chip '" + arguments_.chip + "'");
  // A module with a record no object may hold is never written: the line says which record.
  const toolshared::ObjectModuleWriter object = BuildObjectModule(FileName(arguments_.source), arguments_.chip, *chip, source);
  if (!object.Save(arguments_.object)) return FailWrite(arguments_.object, object.Fault());
  if (!arguments_.assembly.empty() &&
      !WriteText(arguments_.assembly, AssemblyListing(FileName(arguments_.source), *chip, source)))
    return FailWrite(arguments_.assembly);
  return true;
}

bool Compilation::WriteLog() const {
  if (arguments_.errorLog.empty()) return true;
  std::string text;
  for (const std::string& line : errorLines_) text += line + "\r\n";
  if (WriteText(arguments_.errorLog, text)) return true;
  toolshared::ReportToolText(UnwrittenLine(arguments_.errorLog));
  return false;
}

}  // namespace

int RunCompiler(std::string_view commandText, const std::string& chipFolder) {
  const toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(commandText, kCompilerProfile.hide);
  if (hide.outcome == toolshared::HideOutcome::kRejected) return kRejectedExit;
  toolshared::SetReportTarget(kCompilerProfile,
                              hide.outcome == toolshared::HideOutcome::kWindow
                                  ? std::optional<plat::msg::Handle>(hide.handle)
                                  : std::nullopt);
  toolshared::ReportToolStatus(plat::report::kStarted, 0);
  // Scratch copies of runs that were killed outright are this run's to clear away.
  if (const auto temp = plat::TempFolder()) plat::SweepAbandonedFolders(*temp);
  Compilation compilation(chipFolder);
  std::uint16_t result = compilation.Run(hide.rest) ? 0 : 1;
  if (!compilation.WriteLog()) result = 1;
  toolshared::ReportToolStatus(plat::report::kFinished, result);
  return result;
}

}  // namespace crucible
