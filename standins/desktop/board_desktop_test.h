// A test fixture for the programs that download to the board: a desktop
// session, the simulated board in it with its log, and a screenshot of the
// desktop when the test failed. Link simboard_testing with it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop_session.h"
#include "simboard_process.h"

namespace desktop::testing {

class BoardDesktopTest : public ::testing::Test {
 protected:
  // The board's options besides its log.
  explicit BoardDesktopTest(std::vector<std::string> boardOptions = {}) : boardOptions_(std::move(boardOptions)) {}

  void SetUp() override {
    ASSERT_TRUE(session_.Ready()) << session_.Error();
    ::setenv("BRIS_BOARD", "sim", 1);
    boardLog_ = session_.Root() + "board.log";
    ASSERT_TRUE(PlugBoard());
  }
  // The board goes, as when a user unplugs it; PlugBoard brings a fresh one,
  // whose log starts anew. True once it listens.
  void UnplugBoard() { board_.reset(); }
  bool PlugBoard() {
    std::vector<std::string> options{"--log", boardLog_};
    options.insert(options.end(), boardOptions_.begin(), boardOptions_.end());
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
    EXPECT_TRUE(board_->Ready()) << board_->Error();
    return board_->Ready();
  }
  void TearDown() override {
    if (HasFailure()) session_.Screenshot(Name() + "_failed");
    board_.reset();
    ::unsetenv("BRIS_BOARD");
  }
  static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
  std::size_t Downloads() const { return simboard::testing::CompletedDownloads(ReadFile(boardLog_)); }

  DesktopSession session_{DesktopSession::Options{DESKTOP_SHOTS}};
  std::string boardLog_;

 private:
  std::vector<std::string> boardOptions_;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
};

}  // namespace desktop::testing
