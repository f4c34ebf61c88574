// The reports of a toolchain program: to the window given by "/HIDE=", or to
// the debugger output (standard error here) without one. The target is
// process-wide state, set once by the command-line parser before the first report.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include "platform/message.h"
#include "toolshared/reportprofile.h"

namespace toolshared {

// `window` empty: no "/HIDE=" was given.
void SetReportTarget(const ToolProfile& tool, std::optional<plat::msg::Handle> window);
bool HasReportWindow();
plat::msg::Handle ReportWindow();

// A kind-2 report with the text.
void ReportToolText(std::string_view text);
// A report of kind 1 (started), 4 (linker notice) or 0x8000 (finished).
void ReportToolStatus(std::uint16_t kind, std::uint16_t value);

}  // namespace toolshared
