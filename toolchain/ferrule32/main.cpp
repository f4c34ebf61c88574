// Ferrule32: runs a make command file, starting each program it names and
// relaying the programs' reports to the parent window.
#include <cstdlib>

#include "builder.h"
#include "builder_messages.h"
#include "command_line.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "program_runner.h"
#include "toolshared/report.h"

namespace {

// The exit status of a rejected command line: no report went out.
constexpr int kRejectedExit = 2;

std::chrono::milliseconds SilenceLimit() {
#ifdef BRIS_TEST_HOOKS
  // Test builds only: the tests cannot wait 40 seconds for a silent program.
  if (const char* ms = std::getenv("BRIS_TEST_SILENCE_LIMIT_MS")) return std::chrono::milliseconds(std::atol(ms));
#endif
  return ferrule::kToolSilenceLimit;
}

int Finish(std::uint16_t result) {
  toolshared::ReportToolStatus(plat::report::kFinished, result);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<ferrule::BuilderCommandLine> cmd = ferrule::ParseBuilderCommandLine(plat::CommandText(argc, argv));
  if (!cmd) return kRejectedExit;
  toolshared::SetReportTarget(toolshared::kBuilderProfile, cmd->parent);
  toolshared::ReportToolStatus(plat::report::kStarted, 0);

  ferrule::ProgramRunner runner(cmd->parent, SilenceLimit());
  if (!runner.CreateFrame()) return Finish(2);
  toolshared::ReportToolText(ferrule::kBuildingText);
  return Finish(ferrule::RunBuildScript(*cmd, runner) ? 0 : 1);
}
