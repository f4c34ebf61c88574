// TetherW32: the cross linker. Reads its command line or batch file, then the
// object modules, and reports every line to the window given by "/HIDE=".
#include <cstdio>
#include <optional>

#include "allocation.h"
#include "call_tree.h"
#include "command_line.h"
#include "debug_file.h"
#include "file_names.h"
#include "library_search.h"
#include "link_tables.h"
#include "linker_messages.h"
#include "map_file.h"
#include "pass1.h"
#include "pass2.h"
#include "platform/binio.h"
#include "platform/process.h"
#include "platform/toolreport.h"
#include "resolution.h"
#include "toolshared/report.h"

namespace {

using tether::LinkerMessages;

class LinkRun {
 public:
  LinkRun(tether::LinkSettings& settings, LinkerMessages& messages) : settings_(settings), messages_(messages) {}

  int Link();
  // The end of every run that reaches its totals. After a fatal message the
  // map file is written as far as the link has come, before the message's
  // last line; then the totals line; the temporary objects go; the entry line
  // is printed only with a report window and without errors.
  int End(const std::string& entryLine = {});

 private:
  tether::MapContents Map(const std::string& entryLine) const {
    std::vector<std::string> objects(settings_.objects.begin(),
                                     settings_.objects.begin() + static_cast<std::ptrdiff_t>(commandObjects_));
    return {tables_, banks_, tree_, messages_, objects, settings_.libraries, callTreeBuilt_, entryLine};
  }
  // False after a fatal message about the map file.
  bool WriteMap(const std::string& entryLine);

  tether::LinkSettings& settings_;
  LinkerMessages& messages_;
  tether::LinkTables tables_;
  tether::CallTree tree_;
  tether::Banks banks_;
  tether::TemporaryObjects temporaries_;
  std::size_t commandObjects_ = 0;
  bool callTreeBuilt_ = false;
  std::optional<tether::MapFile> map_;
};

bool LinkRun::WriteMap(const std::string& entryLine) {
  switch (map_->Write(tether::MapText(Map(entryLine)))) {
    case tether::MapFile::Result::kWritten: return true;
    case tether::MapFile::Result::kCannotTruncate:
      return messages_.Fatal(1021, {map_->Path()}, {}, plat::WriteFailureReason());
    case tether::MapFile::Result::kCannotCreate:
      return messages_.Fatal(1024, {map_->Path()}, {}, plat::WriteFailureReason());
  }
  return false;
}

int LinkRun::End(const std::string& entryLine) {
  std::string fatalLine = messages_.TakeFatalLine();
  if (!fatalLine.empty()) {
    // A map file that cannot be written is not tried again here.
    if (map_ && !map_->Attempted() && !WriteMap({})) toolshared::ReportToolText(messages_.TakeFatalLine());
    if (map_) map_->Append(fatalLine);
    toolshared::ReportToolText(fatalLine);
  }
  const std::string totals = messages_.TotalsLine();
  toolshared::ReportToolText(totals);
  if (map_) map_->Append(totals);
  temporaries_.DeleteAll();
  const std::uint16_t result = messages_.ErrorTotal() == 0 ? 0 : 1;
  if (result == 0 && !entryLine.empty() && toolshared::HasReportWindow()) toolshared::ReportToolText(entryLine);
  toolshared::ReportToolStatus(plat::report::kFinished, result);
  return result;
}

int LinkRun::Link() {
  if (!tether::ResolveLibraries(settings_, messages_)) return End();
  if (settings_.objects.empty()) {
    messages_.Fatal(1001);
    return End();
  }
  tether::ApplyDefaultNames(settings_);
  if (settings_.mapFlag) map_.emplace(settings_.mapFile);
  commandObjects_ = settings_.objects.size();

  tether::SendLinkerNotice();
  if (!tether::RunPass1(settings_.objects, false, tables_, messages_) || !tether::ResolveTables(tables_, messages_))
    return End();
  if (!settings_.libraries.empty() && !tether::UnresolvedExternals(tables_).empty()) {
    tether::LibrarySearch search(tables_, messages_, temporaries_);
    if (!search.Run(settings_.libraries, settings_.objects)) return End();
  }

  auto unresolved = tether::UnresolvedExternals(tables_);
  if (!unresolved.empty()) {
    messages_.Unresolved(unresolved);
    std::remove(settings_.taskFile.c_str());
  }
  tether::SendLinkerNotice();
  // Call-tree levels, allocation, then pass 2 and the task file.
  if (!tether::BuildCallTree(tables_, tree_, messages_)) return End();
  callTreeBuilt_ = true;
  if (!tether::AllocateSections(tables_, settings_.sectionAddresses, tree_, banks_, messages_)) return End();
  tether::DebugRecords debug;
  tether::DebugRecords* wanted = settings_.debugFlag ? &debug : nullptr;
  if (unresolved.empty() && !tether::WriteTaskFile(tables_, settings_.objects, settings_.taskFile, messages_, wanted))
    return End();
  if (unresolved.empty() && wanted &&
      !tether::WriteDebugFile(tables_, debug, banks_, settings_.debugFile, messages_))
    return End();
  const std::string entryLine = tether::EntryLine(tables_, banks_);
  if (map_ && !WriteMap(messages_.ErrorTotal() == 0 ? entryLine : std::string())) return End();
  return End(entryLine);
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
  LinkRun run(settings, messages);
  switch (tether::ParseLinkerCommandLine(switches.rest, settings, messages)) {
    case tether::ParseOutcome::kUsage:
      for (std::size_t i = 0; i < tether::kUsageLineCount; ++i) toolshared::ReportToolText(tether::kUsageLines[i]);
      return 0;
    case tether::ParseOutcome::kFatal:
      return run.End();
    case tether::ParseOutcome::kLink:
      break;
  }
  return run.Link();
}
