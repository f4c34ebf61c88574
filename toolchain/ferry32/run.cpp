/*
 * Runs one load: the command text gives the report target, the port and the file. Spindle32 is
 * then opened and its machine connected, and the file's extension picks the option, task or BOT
 * download. Every return goes through Finish, so the finished status always carries the same 0 or
 * 1 as the exit code. A line without a file name finishes before the started status is ever sent.
 */
#include "run.h"

#include "command_line.h"
#include "downloads.h"
#include "loader_messages.h"
#include "platform/text.h"
#include "platform/toolreport.h"
#include "spindle_link.h"
#include "toolshared/report.h"

namespace ferry {
namespace {

// Returns everything from the last dot onward in upper case, so the type match ignores case:
// "/w/p.tsk" gives ".TSK". It returns empty when there is no dot or the last dot sits in a folder
// name, as in "/w/a.b/p".
std::string Extension(const std::string& path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return plat::ToUpperAscii(path.substr(dot));
}

int LoadByType(spindle::Machine& machine, const std::string& file, std::uint16_t cookie) {
  const std::string extension = Extension(file);
  if (extension == ".OPT") {
    toolshared::ReportToolText("Download option...");
    toolshared::ReportToolText(file);
    return DownloadOptionFile(machine, file);
  }
  if (extension == ".TSK") {
    toolshared::ReportToolText("Download " + file + " ...");
    return DownloadTaskFile(machine, file, cookie);
  }
  if (extension == ".BOT") {
    toolshared::ReportToolText("Download stand-alone start-up code...");
    toolshared::ReportToolText(file);
    return DownloadBotFile(machine, file);
  }
  return kUnknownFileType;
}

int Finish(int result) {
  toolshared::ReportToolStatus(plat::report::kFinished, static_cast<std::uint16_t>(result));
  return result;
}

}  // namespace

int RunFerry(std::string_view commandText, const std::string& programFolder) {
  const LoaderCommand command = ParseCommandLine(commandText);
  toolshared::SetReportTarget(toolshared::kLoaderProfile, command.window);
  if (!command.file) return Finish(1);
  toolshared::ReportToolStatus(plat::report::kStarted, 0);

  SpindleLink spindle;
  if (!spindle.Open(programFolder)) return Finish(1);
  spindle::Machine& machine = spindle.Machine();
  // kPortFromSpindle means the command gave no usable port, so the machine is asked for one.
  const int port = command.port == kPortFromSpindle ? machine.getport() : command.port;
  if (machine.xconnect(port) == 0) {
    toolshared::ReportToolText(ErrorLine(kNotConnected));
    spindle.Free();
    return Finish(1);
  }

  const int code = LoadByType(machine, *command.file, command.window.value_or(0));
  if (code != kLoaded) {
    // Only open and close errors put the file name in the error line.
    const bool named = code == kOpenError || code == kCloseError;
    toolshared::ReportToolText(ErrorLine(code, named ? *command.file : std::string()));
  }
  spindle.Free();
  return Finish(code == kLoaded ? 0 : 1);
}

}  // namespace ferry
