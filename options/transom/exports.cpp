// The exports of the option converter. The chip configuration files sit
// beside the library.
#include <string>

#include "convert.h"
#include "platform/paths.h"
#include "session.h"
#include "texts.h"

#ifdef TRANSOM_WITH_DIALOG
#include "qthost.h"
#endif

#define TRANSOM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Folder() {
  static const char anchor = 0;
  return plat::LibraryFolder(&anchor);
}

std::string Text(const char* text) { return text ? text : ""; }

// Without a window to show it in: one message headed by the dialog's caption.
void ShowReportAsMessage(const std::vector<std::string>& lines) {
  std::string text = "Warning!\n";
  for (const std::string& line : lines) text += line + "\n";
  options::ShowMessage(text);
}

#ifdef TRANSOM_WITH_DIALOG
void ShowReportDialog(const std::vector<std::string>& lines) {
  QStringList list;
  for (const std::string& line : lines) list << QString::fromStdString(line);
  optionsqt::ShowReportDialog(list);
}
#endif

}  // namespace

TRANSOM_EXPORT int Transom(const char* optionPath, const char* source, const char* target) {
  const options::ExportGuard guard;
  if (!guard.Held()) return transom::kNotLoaded;
#ifdef TRANSOM_WITH_DIALOG
  const optionsqt::QtHost host;
  const auto report = host.Usable() ? ShowReportDialog : ShowReportAsMessage;
#else
  const auto report = ShowReportAsMessage;
#endif
  return transom::Convert(Folder(), Text(optionPath), Text(optionPath), Text(source), Text(target), report);
}

TRANSOM_EXPORT int TransomSaveAs(const char* sourceOption, const char* targetOption, const char* source,
                                 const char* target) {
  const options::ExportGuard guard;
  if (!guard.Held()) return transom::kNotLoaded;
  // No dialog here: the list is told as the windowless Transom tells it (this
  // library's messages reach no window during the call).
  return transom::Convert(Folder(), Text(sourceOption), Text(targetOption), Text(source), Text(target),
                          ShowReportAsMessage);
}

TRANSOM_EXPORT int CompareMCUOptionSelection(const char* first, const char* second) {
  const options::ExportGuard guard;
  if (!guard.Held()) return transom::kNotLoaded;
  return transom::CompareSelections(Folder(), Text(first), Text(second));
}
