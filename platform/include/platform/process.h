// Starting child programs with a Windows-style command text, and reading it.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace plat {

// The command text of this program: when started by one of ours, argv[1]
// verbatim; when started by hand with several arguments, argv[1..] joined by
// single blanks; empty without arguments.
std::string CommandText(int argc, char** argv);

struct StartOptions {
  bool hidden = true;          // no terminal input: stdin from /dev/null
  bool newProcessGroup = false;  // so a parent can end the child and its children
  // So a parent can end the child and all it started, whatever groups they make.
  bool newSession = false;
  std::string workingFolder;   // empty: inherit
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();  // does not end the child; reaps it when it has ended

  // Starts `program` with `commandText` as its single argument (omitted when
  // empty) and the inherited environment.
  static std::optional<ChildProcess> Start(const std::string& program, const std::string& commandText,
                                           const StartOptions& options = {});

  pid_t Pid() const { return pid_; }
  bool Running();  // false once it has ended (and been reaped)
  // Waits up to `timeout`; returns the exit status (a signal gives 128 + n).
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  int WaitForever();
  // Ends the child (its whole group, or session, when started in a new one) and reaps it.
  void Kill();
  // The signal that ended the child; nothing while it runs or when it exited by itself.
  std::optional<int> EndSignal() const { return endSignal_; }

 private:
  pid_t pid_ = -1;
  bool groupLeader_ = false;
  bool sessionLeader_ = false;
  std::optional<int> status_;
  std::optional<int> endSignal_;
  void Record(int raw);
};

}  // namespace plat
