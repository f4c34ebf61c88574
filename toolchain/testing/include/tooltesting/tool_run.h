// Running a toolchain program under a test window and collecting its reports.
#pragma once
#include <chrono>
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
ToolRun RunToolWithWindow(const std::string& program, const std::string& commandText,
                          std::chrono::milliseconds timeout = std::chrono::seconds(20));
// Starts `program` with `commandText` alone and collects what it writes to standard error.
ToolRun RunToolCapturingStderr(const std::string& program, const std::string& commandText,
                               std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace tooltesting
