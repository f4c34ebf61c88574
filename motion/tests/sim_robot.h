// The simulated board running the built servo manager images, with the
// editor's robot link connected to it; what the link showed is recorded.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "link/robot_link.h"
#include "link/servo_images.h"
#include "simboard_process.h"

namespace motion::test {

class RecordingLinkUi : public RobotLinkUi {
 public:
  void ShowStringBox(unsigned id, int) override {
    std::lock_guard lock(mutex);
    boxes.push_back(id);
  }
  void ShowWorkerError(const QString& text) override {
    std::lock_guard lock(mutex);
    errors.push_back(text);
  }
  void ShowWait(unsigned, int) override {}
  void CloseWait() override {}
  void ShowModuleVersion(int, const QString&) override {}
  void PostConnected() override {}
  void PumpEvents() override;
  void DebuggerOutput(const QString&) override {}

  std::mutex mutex;
  std::vector<unsigned> boxes;
  std::vector<QString> errors;
};

class SimRobot {
 public:
  SimRobot();
  ~SimRobot();
  // Starts a board with these extra options (none: version 0045) and connects the link.
  bool Start(std::vector<std::string> options = {});
  RobotLink& Link() { return *link_; }
  RecordingLinkUi& Ui() { return ui_; }
  // The board's packet log so far, and the servo notes it holds from `from` on.
  std::string Log() const;
  std::vector<std::string> ServoNotes(std::size_t from = 0) const;
  std::string error;

 private:
  simboard::testing::PrivateEndpointFolder endpoints_;
  ServoTempFolder temp_;
  std::string log_;
  RecordingLinkUi ui_;
  std::unique_ptr<RobotLink> link_;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
};

}  // namespace motion::test
