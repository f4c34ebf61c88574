// A scripted tool for tests: does what its command text says, word by word,
// reporting to the window given by "/HIDE=" (or to nobody without one).
//   sender=N     sender kind of the following reports (default 256)
//   started      reports started
//   say=TEXT     reports TEXT as a text line
//   echo         reports its whole command text as a text line
//   pause=MS     waits MS milliseconds
//   pidfile=P    writes its process id to P
//   finish=N     reports finished N and exits with N
//   exit=N       exits with N without a finished report
// With nothing after the switch it echoes its command text and finishes 0.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/toolreport.h"
#include "toolshared/report.h"
#include "toolshared/reportswitch.h"

namespace {

toolshared::ToolProfile profile{plat::report::kCCompiler, nullptr, true, true,
                                {false, 0, toolshared::UnreadableHandle::kNoWindow,
                                 toolshared::RestStart::kAfterDigits, 0}};

}  // namespace

int main(int argc, char** argv) {
  const std::string text = plat::CommandText(argc, argv);
  toolshared::HideSwitch hide = toolshared::RecognizeHideSwitch(text, profile.hide);
  std::optional<plat::msg::Handle> window;
  if (hide.outcome == toolshared::HideOutcome::kWindow) window = hide.handle;
  toolshared::SetReportTarget(profile, window);

  std::string script(hide.rest);
  if (script.find_first_not_of(" \t") == std::string::npos) script = "echo finish=0";

  std::istringstream words(script);
  std::string word;
  while (words >> word) {
    std::size_t eq = word.find('=');
    std::string verb = word.substr(0, eq);
    std::string arg = eq == std::string::npos ? std::string() : word.substr(eq + 1);
    if (verb == "sender") {
      profile.sender = static_cast<std::uint16_t>(std::atoi(arg.c_str()));
      toolshared::SetReportTarget(profile, window);
    } else if (verb == "started") {
      toolshared::ReportToolStatus(plat::report::kStarted, 0);
    } else if (verb == "say") {
      toolshared::ReportToolText(arg);
    } else if (verb == "echo") {
      toolshared::ReportToolText(text);
    } else if (verb == "pause") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str())));
    } else if (verb == "pidfile") {
      if (std::FILE* f = std::fopen(arg.c_str(), "w")) {
        std::fprintf(f, "%d\n", static_cast<int>(getpid()));
        std::fclose(f);
      }
    } else if (verb == "finish") {
      int value = std::atoi(arg.c_str());
      toolshared::ReportToolStatus(plat::report::kFinished, static_cast<std::uint16_t>(value));
      return value;
    } else if (verb == "exit") {
      return std::atoi(arg.c_str());
    }
  }
  return 3;
}
