/*
 * Sends Mintor32's text and status reports to the window set by SetReportWindow. With no window
 * set, it writes to standard error instead: text followed by a newline, and each status as a
 * "MINTOR(0xkind,0xvalue)" line.
 */
#include "report.h"

#include <cstdio>

#include "platform/toolreport.h"

namespace mintor {
namespace {

std::optional<std::uint16_t> g_window;

}  // namespace

void SetReportWindow(std::optional<std::uint16_t> window) { g_window = window; }

void DebugOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void ReportText(std::string_view text) {
  if (g_window) {
    plat::report::SendText(*g_window, kSenderKind, text);
    return;
  }
  DebugOutput(text);
  DebugOutput("\n");
}

void ReportStatus(std::uint16_t kind, std::uint16_t value) {
  if (g_window) {
    plat::report::SendValue(*g_window, kSenderKind, kind, value);
    return;
  }
  char line[40];
  std::snprintf(line, sizeof line, "MINTOR(0x%04x,0x%04x)\n", kind, value);
  DebugOutput(line);
}

}  // namespace mintor
