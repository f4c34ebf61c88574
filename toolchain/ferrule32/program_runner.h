// Running one command of the make file: finding the program along VKBIN,
// starting it with "/HIDE=" and the hidden frame's handle, relaying its
// reports to the parent window and waiting for its finished report.
#pragma once
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "platform/message.h"
#include "platform/process.h"

namespace ferrule {

// How long a started program may stay silent before its step fails.
inline constexpr std::chrono::milliseconds kToolSilenceLimit{40000};

class ProgramRunner {
 public:
  ProgramRunner(std::optional<plat::msg::Handle> parent, std::chrono::milliseconds silenceLimit);
  ~ProgramRunner();

  // The hidden frame "FERRULE32" that receives the programs' reports.
  bool CreateFrame();

  // Runs one command line; false (after its error report) when the program
  // is not found, cannot be started, or stays silent too long.
  bool RunCommand(std::string_view commandLine);

  // Set by the first finished report with a result other than 0.
  bool ChildFailed() const { return childFailed_; }
  void ClearChildFailed() { childFailed_ = false; }

 private:
  std::uint32_t OnMessage(const plat::msg::Message& message);
  bool WaitForFinished();
  void ArmDeadline();
  // Passes the reports taken from the program on to the parent, in the order they came.
  void RelayQueued();

  std::optional<plat::msg::Handle> parent_;
  std::chrono::milliseconds silenceLimit_;
  std::unique_ptr<plat::msg::Window> frame_;
  std::optional<plat::ChildProcess> child_;
  std::string programPath_;
  // Reports answered at once and relayed from the wait loop, so that a program
  // does not wait for the parent to take each one.
  std::deque<plat::msg::Message> relay_;
  bool relaying_ = false;
  bool finished_ = true;
  bool childFailed_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace ferrule
