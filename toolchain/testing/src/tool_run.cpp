/*
 * Runs a child program while pumping this thread's messages, so its reports reach a test window's
 * handler, and kills it if it outlasts the timeout. RunToolWithWindow passes the window handle
 * through the hide switch and keeps each report, in order. RunToolCapturingStderr points the
 * child's standard error at a temporary file and reads the file back once the child has ended.
 * Described renders the kept messages as one line each.
 */
#include "tooltesting/tool_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/process.h"

namespace tooltesting {
namespace {

// Pumps for up to 10 ms between non-blocking waits; after the exit, one more pump delivers reports
// the child posted just before ending. On timeout it kills the child and returns nullopt.
std::optional<int> WaitPumping(plat::ChildProcess& child, std::chrono::milliseconds timeout) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    plat::msg::Pump(std::chrono::milliseconds(10));
    if (auto status = child.Wait(std::chrono::milliseconds(0))) {
      plat::msg::Pump(std::chrono::milliseconds(0));
      return status;
    }
  }
  child.Kill();
  return std::nullopt;
}

}  // namespace

std::vector<std::string> ToolRun::Described() const {
  std::vector<std::string> lines;
  for (const plat::msg::Message& m : messages) {
    plat::report::Decoded d = plat::report::Decode(m);
    std::string line = std::to_string(d.sender) + " ";
    switch (d.type) {
      case plat::report::kStarted: line += "started " + std::to_string(d.value); break;
      case plat::report::kText: line += "text " + d.text; break;
      case plat::report::kLinkerNotice: line += "notice " + std::to_string(d.value); break;
      case plat::report::kFinished: line += "finished " + std::to_string(d.value); break;
      // Unrecognized report types print as "type N".
      default: line += "type " + std::to_string(d.type); break;
    }
    lines.push_back(line);
  }
  return lines;
}

ToolRun RunToolWithWindow(const std::string& program, const std::string& commandText,
                          std::chrono::milliseconds timeout,
                          const std::function<void(const plat::msg::Message&)>& onReport) {
  ToolRun run;
  auto window = plat::msg::Window::Create("", "tool test", [&run, &onReport](const plat::msg::Message& m) {
    run.messages.push_back(m);
    if (onReport) onReport(m);
    return 1u;
  });
  // Without a window the result has no messages, no exit status and handle 0.
  if (!window) return run;
  run.window = window->GetHandle();
  auto child = plat::ChildProcess::Start(program, plat::report::FormatHideSwitch(run.window) + commandText);
  // If the child fails to start, exitStatus stays empty, just as after a timeout.
  if (child) run.exitStatus = WaitPumping(*child, timeout);
  return run;
}

ToolRun RunToolCapturingStderr(const std::string& program, const std::string& commandText,
                               std::chrono::milliseconds timeout) {
  ToolRun run;
  char path[] = "/tmp/tooltest-stderr-XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return run;
  // The child inherits standard error; ours is put back at once.
  std::fflush(stderr);
  // Standard error is flushed first, so our buffered output does not land in the child's file.
  int saved = ::dup(2);
  ::dup2(fd, 2);
  auto child = plat::ChildProcess::Start(program, commandText);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(fd);
  if (child) run.exitStatus = WaitPumping(*child, timeout);
  // The file is read only after the wait, so it holds all the child wrote.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  run.standardError = text.str();
  ::unlink(path);
  return run;
}

}  // namespace tooltesting
