// The exports of the option converter. The chip configuration files sit
// beside the library.
#include <string>

#include "convert.h"
#include "platform/paths.h"
#include "session.h"
#include "texts.h"

#define TRANSOM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string Folder() {
  static const char anchor = 0;
  return plat::LibraryFolder(&anchor);
}

std::string Text(const char* text) { return text ? text : ""; }

// The warning list: one box headed by the caption text.
void ShowReport(const std::vector<std::string>& lines) {
  std::string text = "Warning!\n";
  for (const std::string& line : lines) text += line + "\n";
  options::ShowMessage(text);
}

}  // namespace

TRANSOM_EXPORT int Transom(const char* optionPath, const char* source, const char* target) {
  const options::ExportGuard guard;
  if (!guard.Held()) return transom::kNotLoaded;
  return transom::Convert(Folder(), Text(optionPath), Text(optionPath), Text(source), Text(target), ShowReport);
}

TRANSOM_EXPORT int TransomSaveAs(const char* sourceOption, const char* targetOption, const char* source,
                                 const char* target) {
  const options::ExportGuard guard;
  if (!guard.Held()) return transom::kNotLoaded;
  return transom::Convert(Folder(), Text(sourceOption), Text(targetOption), Text(source), Text(target), nullptr);
}

TRANSOM_EXPORT int CompareMCUOptionSelection(const char* first, const char* second) {
  const options::ExportGuard guard;
  if (!guard.Held()) return transom::kNotLoaded;
  return transom::CompareSelections(Folder(), Text(first), Text(second));
}
