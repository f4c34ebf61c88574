// TetherW32: the cross linker. Reads its command line or batch file, then the
// object modules, and reports every line to the window given by "/HIDE=".
#include <cstdio>

#include "allocation.h"
#include "call_tree.h"

#include "command_line.h"
#include "file_names.h"
#include "link_tables.h"
#include "linker_messages.h"
#include "pass1.h"
#include "pass2.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "resolution.h"
#include "toolshared/report.h"

namespace {

using tether::LinkerMessages;

// The end of every run that reaches its totals: the totals line, then the finished report.
// The entry line is printed only with a report window and without errors.
int EndRun(const LinkerMessages& messages, const std::string& entryLine = {}) {
  toolshared::ReportToolText(messages.TotalsLine());
  const std::uint16_t result = messages.ErrorTotal() == 0 ? 0 : 1;
  if (result == 0 && !entryLine.empty() && toolshared::HasReportWindow()) toolshared::ReportToolText(entryLine);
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
  // Call-tree levels, allocation, then pass 2 and the task file.
  tether::CallTree tree;
  tether::Banks banks;
  if (!tether::BuildCallTree(tables, tree, messages) ||
      !tether::AllocateSections(tables, settings.sectionAddresses, tree, banks, messages))
    return EndRun(messages);
  if (unresolved.empty() && !tether::WriteTaskFile(tables, settings.objects, settings.taskFile, messages))
    return EndRun(messages);
  return EndRun(messages, tether::EntryLine(tables, banks));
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
