#include "program_runner.h"

#include <algorithm>
#include <cstdlib>

#include "builder_messages.h"
#include "platform/paths.h"
#include "platform/toolreport.h"
#include "toolshared/report.h"

namespace ferrule {
namespace {

// The longest argument text a child's command line holds, with and without the switch.
constexpr std::size_t kMaxArgumentWithHide = 1012;
constexpr std::size_t kMaxArgumentWithoutHide = 1023;
// How often the wait looks whether the program has ended without its finished report.
constexpr std::chrono::milliseconds kExitCheckInterval{20};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

}  // namespace

ProgramRunner::ProgramRunner(std::optional<plat::msg::Handle> parent, std::chrono::milliseconds silenceLimit)
    : parent_(parent), silenceLimit_(silenceLimit) {}

ProgramRunner::~ProgramRunner() { RelayQueued(); }

bool ProgramRunner::CreateFrame() {
  frame_ = plat::msg::Window::Create("FerruleFrame", "FERRULE32",
                                     [this](const plat::msg::Message& m) { return OnMessage(m); });
  return frame_ != nullptr;
}

bool ProgramRunner::RunCommand(std::string_view commandLine) {
  finished_ = false;
  std::size_t split = commandLine.find_first_of(" \t");
  std::string_view name = commandLine.substr(0, split);
  std::string_view arguments = split == std::string_view::npos ? std::string_view{} : commandLine.substr(split + 1);

  // Along VKBIN only: a file in the current folder cannot stand in for a tool.
  const char* vkbin = std::getenv("VKBIN");
  std::optional<std::string> path;
  if (!name.empty() && vkbin != nullptr) path = plat::SearchAlong(vkbin, name);
  if (!path) {
    ReportBuilderError(BuilderError::kCommandNotFound, name);
    finished_ = true;
    return false;
  }
  programPath_ = *path;

  if (arguments.size() > (parent_ ? kMaxArgumentWithHide : kMaxArgumentWithoutHide)) {
    ReportBuilderError(BuilderError::kArgumentTooLong);
    return false;
  }
  std::string commandText;
  if (parent_) commandText = plat::report::FormatHideSwitch(frame_->GetHandle());
  commandText += arguments;

  plat::StartOptions options;
  options.hidden = true;
  options.newProcessGroup = true;  // so a silent program is ended with everything it started
  // The child sees its command line without the blanks behind its name, as a Windows program does.
  child_ = plat::ChildProcess::Start(programPath_, std::string(SkipBlanks(commandText)), options);
  if (!child_) {
    ReportBuilderError(BuilderError::kUnableToExecute, programPath_);
    return false;
  }
  return WaitForFinished();
}

bool ProgramRunner::WaitForFinished() {
  ArmDeadline();
  while (!finished_) {
    auto now = std::chrono::steady_clock::now();
    if (now < deadline_ && !child_->Running()) {
      // It ended: whatever it sent is here by now.
      plat::msg::Pump(std::chrono::milliseconds(0));
      RelayQueued();
      if (finished_) break;
      // Failed at once, and said how: it is not slow, it is gone.
      toolshared::ReportToolText(
          FormatEndedWithoutReport(programPath_, child_->WaitForever(), child_->EndSignal()));
      child_.reset();
      return false;
    }
    if (now >= deadline_) {
      RelayQueued();
      ReportBuilderError(BuilderError::kTimeOut, programPath_);
      child_->Kill();
      child_.reset();
      return false;
    }
    auto slice = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now), kExitCheckInterval);
    plat::msg::Pump(slice);
    RelayQueued();
  }
  RelayQueued();
  return true;
}

void ProgramRunner::RelayQueued() {
  // A report that arrives while one is being relayed joins the queue behind it.
  if (relaying_ || !parent_) return;
  relaying_ = true;
  while (!relay_.empty()) {
    const plat::msg::Message message = std::move(relay_.front());
    relay_.pop_front();
    plat::msg::SendCopyData(*parent_, *parent_, message.dataWord, message.data.data(), message.data.size());
  }
  relaying_ = false;
}

void ProgramRunner::ArmDeadline() { deadline_ = std::chrono::steady_clock::now() + silenceLimit_; }

std::uint32_t ProgramRunner::OnMessage(const plat::msg::Message& message) {
  if (message.id != plat::msg::WM_COPYDATA) return 0;
  if (plat::report::TypeOf(message.dataWord) == plat::report::kFinished) {
    std::uint16_t value = 0;
    if (message.data.size() >= 2) value = static_cast<std::uint16_t>(message.data[0] | (message.data[1] << 8));
    finished_ = true;
    if (!childFailed_) childFailed_ = value != 0;
  }
  if (parent_) relay_.push_back(message);
  ArmDeadline();
  return 1;
}

}  // namespace ferrule
