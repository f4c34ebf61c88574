// Running a toolchain program under a test window and collecting its reports.
#pragma once
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include "platform/message.h"
#include "platform/toolreport.h"

namespace tooltesting {

struct ToolRun {
  std::vector<plat::msg::Message> messages;  // as received, in order
  std::optional<int> exitStatus;             // empty: it did not end in time and was ended
  plat::msg::Handle window = 0;              // the handle the program was given
  std::string standardError;                 // only for RunToolCapturingStderr

  // One line per report: "<sender> started 0", "<sender> text <text>", "<sender> finished <n>", ...
  std::vector<std::string> Described() const;
};

// Starts `program` with "/HIDE=%08x " (a fresh test window), then `commandText`.
// `onReport`, when given, runs in the window's handler after each report is kept.
ToolRun RunToolWithWindow(const std::string& program, const std::string& commandText,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20),
                          const std::function<void(const plat::msg::Message&)>& onReport = {});
// Starts `program` with `commandText` alone and collects what it writes to standard error.
ToolRun RunToolCapturingStderr(const std::string& program, const std::string& commandText,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace tooltesting
