// TetherW32: the cross linker. Reads its command line or batch file, then the
// object modules, and reports every line to the window given by "/HIDE=".
#include <cstdio>

#include "command_line.h"
#include "file_names.h"
#include "link_tables.h"
#include "linker_messages.h"
#include "pass1.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "resolution.h"
#include "toolshared/report.h"

namespace {

using tether::LinkerMessages;

// The end of every run that reaches its totals: the totals line, then the finished report.
int EndRun(const LinkerMessages& messages) {
  toolshared::ReportToolText(messages.TotalsLine());
  const std::uint16_t result = messages.ErrorTotal() == 0 ? 0 : 1;
  toolshared::ReportToolStatus(plat::report::kFinished, result);
  return result;
}

int Link(tether::LinkSettings& settings, LinkerMessages& messages) {
  if (!tether::ResolveLibraries(settings, messages)) return EndRun(messages);
  if (settings.objects.empty()) {
    messages.Fatal(1001);
    return EndRun(messages);
  }
  tether::ApplyDefaultNames(settings);

  tether::LinkTables tables;
  tether::SendLinkerNotice();
  if (!tether::RunPass1(settings.objects, false, tables, messages) || !tether::ResolveTables(tables, messages))
    return EndRun(messages);

  auto unresolved = tether::UnresolvedExternals(tables);
  if (!unresolved.empty()) {
    messages.Unresolved(unresolved);
    std::remove(settings.taskFile.c_str());
  }
  tether::SendLinkerNotice();
  return EndRun(messages);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string text = plat::CommandText(argc, argv);
  tether::ReportSwitches switches = tether::ReadReportSwitches(text);
  toolshared::SetReportTarget(toolshared::kLinkerProfile, switches.window);
  toolshared::ReportToolStatus(plat::report::kStarted, 0);

  tether::LinkSettings settings;
  settings.banner = !switches.nologo;
  LinkerMessages messages;
  switch (tether::ParseLinkerCommandLine(switches.rest, settings, messages)) {
    case tether::ParseOutcome::kUsage:
      for (std::size_t i = 0; i < tether::kUsageLineCount; ++i) toolshared::ReportToolText(tether::kUsageLines[i]);
      return 0;
    case tether::ParseOutcome::kFatal:
      return EndRun(messages);
    case tether::ParseOutcome::kLink:
      break;
  }
  return Link(settings, messages);
}
