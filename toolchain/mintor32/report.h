// How Mintor32 reports: to the window given by "/HIDE=", else to the
// debugger output (standard error) with the status prefix "MINTOR".
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace mintor {

inline constexpr std::uint16_t kSenderKind = 64;  // code generator
inline constexpr std::uint16_t kStarted = 1;
inline constexpr std::uint16_t kFinished = 0x8000;

// Set once by the command-line parser, before the first report.
void SetReportWindow(std::optional<std::uint16_t> window);

void ReportText(std::string_view text);
void ReportStatus(std::uint16_t kind, std::uint16_t value);

// A plain line to the debugger output, whatever the window.
void DebugOutput(std::string_view text);

}  // namespace mintor
