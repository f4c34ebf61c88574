/*
 * Runs a simulated board process and connects the editor's robot link to it. The constructor
 * creates a temporary folder and a link that reports to a recording UI. Start prepares the servo
 * manager images and debug information, launches the board with its log file, then connects the
 * link; each failure sets `error` and returns false. Log and ServoNotes read that log file back.
 */
#include "sim_robot.h"

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "catalog/debug_info.h"

namespace motion::test {
namespace {

// Pauses of a millisecond or none, but a five-second wait for each reply.
RobotLinkTimings ShortTimings() {
  RobotLinkTimings t;
  t.transport.readPause = std::chrono::milliseconds(1);
  t.transport.debugInputPause = std::chrono::milliseconds(0);
  t.transport.resetPause = std::chrono::milliseconds(1);
  t.resetPause = std::chrono::milliseconds(1);
  t.replyWait = std::chrono::milliseconds(5000);
  t.replyPumpSlice = std::chrono::milliseconds(1);
  return t;
}

}  // namespace

void RecordingLinkUi::PumpEvents() { QCoreApplication::processEvents(); }

SimRobot::SimRobot() {
  setenv("BRIS_BOARD", "sim", 1);
  if (!temp_.Create(std::filesystem::temp_directory_path().string())) error = "no temporary folder";
  log_ = endpoints_.Path() + "board.log";
  link_ = std::make_unique<RobotLink>(&ui_, ShortTimings());
  usb::BoardSearch sim;
  sim.wt65f4 = sim.hid = false;
  link_->SetSearch(sim);
  link_->SetTempFolder(temp_.Path());
}

// Resetting explicitly drops the link before the board, the reverse of the order the members would
// otherwise be destroyed in.
SimRobot::~SimRobot() {
  link_.reset();
  board_.reset();
}

bool SimRobot::Start(std::vector<std::string> options) {
  ServoImageJob job{STAGE_DIR, temp_.Path(), 0, 1, nullptr};
  if (!PrepareServoManagerImages(job)) {
    error = "servo manager images not prepared";
    return false;
  }
  if (catalog::LoadDebugInfoEx(false, std::string(STAGE_DIR) + "/Lib/debug.tmp") != 1) {
    error = "no debug information";
    return false;
  }
  // Any board from an earlier Start is released and dropped first, so Start can be called again.
  link_->ReleaseDeviceForIde();
  board_.reset();
  // The log path and library folder are appended after the caller's options.
  options.insert(options.end(), {"--log", log_, "--servo-lib", std::string(STAGE_DIR) + "/Lib"});
  board_ = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
  if (!board_->Ready()) {
    error = board_->Error();
    return false;
  }
  if (!link_->ConnectServoManager()) {
    error = "the link did not connect";
    return false;
  }
  return true;
}

std::string SimRobot::Log() const {
  std::ifstream in(log_, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> SimRobot::ServoNotes(std::size_t from) const {
  std::vector<std::string> notes;
  std::istringstream lines(Log());
  std::string line;
  std::size_t index = 0;
  while (std::getline(lines, line)) {
    const auto at = line.find("servo module ");
    if (at == std::string::npos) continue;
    // `index` counts only matching lines, so `from` skips that many notes. The text is kept from
    // six characters past the match, past "servo ", so each note begins with "module ".
    if (index++ >= from) notes.push_back(line.substr(at + 6));
  }
  return notes;
}

}  // namespace motion::test
