// Relabel: copies a task file and writes another chip name into the copy.
// It reports only its finished result, and nothing without a window.
#include "command_line.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "relabel.h"
#include "toolshared/report.h"

int main(int argc, char** argv) {
  const auto command = relabel::ParseCommandLine(plat::CommandText(argc, argv));
  if (!command) return 1;
  toolshared::SetReportTarget(toolshared::kTaskPatcherProfile, command->window);
  const relabel::RelabelResult result = relabel::RelabelTaskFile(command->source, command->destination, command->chipName);
  if (result == relabel::RelabelResult::kNoSource) return 1;
  const int finished = result == relabel::RelabelResult::kDone ? 0 : 1;
  toolshared::ReportToolStatus(plat::report::kFinished, static_cast<std::uint16_t>(finished));
  return finished;
}
