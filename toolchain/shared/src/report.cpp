/*
 * Sends tool texts and status values either to a window through plat::report, with the profile's
 * sender, or to stderr unless the profile is silent. One static target, shared by every call,
 * holds the profile pointer and the window. Until SetReportTarget runs, it uses kUnsetProfile and
 * no window.
 */
#include "toolshared/report.h"

#include <cstdio>
#include <string>

namespace toolshared {
namespace {

// Used until a command-line parser sets the real program: texts only.
constexpr ToolProfile kUnsetProfile{0, nullptr, true, false, {}};

struct ReportTarget {
  const ToolProfile* tool = &kUnsetProfile;
  bool hasWindow = false;
  plat::msg::Handle window = 0;
};

ReportTarget& Target() {
  static ReportTarget target;
  return target;
}

void WriteDebuggerOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

void SetReportTarget(const ToolProfile& tool, std::optional<plat::msg::Handle> window) {
  ReportTarget& t = Target();
  // Only the pointer is kept, so the profile must outlive later reports.
  t.tool = &tool;
  t.hasWindow = window.has_value();
  t.window = window.value_or(0);
}

bool HasReportWindow() { return Target().hasWindow; }
plat::msg::Handle ReportWindow() { return Target().window; }

void ReportToolText(std::string_view text) {
  const ReportTarget& t = Target();
  if (t.hasWindow) {
    // A wrong handle loses the report; the tool cannot tell.
    plat::report::SendText(t.window, t.tool->sender, text);
    return;
  }
  if (t.tool->silent) return;
  std::string line(text);
  if (t.tool->textLineEnd) line += '\n';
  WriteDebuggerOutput(line);
}

void ReportToolStatus(std::uint16_t kind, std::uint16_t value) {
  const ReportTarget& t = Target();
  if (t.hasWindow) {
    plat::report::SendValue(t.window, t.tool->sender, kind, value);
    return;
  }
  // With prefix S, kind 1 and value 0x20 the line is S(0x0001,0x0020) and a newline.
  if (t.tool->silent || t.tool->statusPrefix == nullptr) return;
  char line[64];
  std::snprintf(line, sizeof line, "%s(0x%04x,0x%04x)\n", t.tool->statusPrefix, kind, value);
  WriteDebuggerOutput(line);
}

}  // namespace toolshared
