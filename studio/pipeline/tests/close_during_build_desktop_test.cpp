// Closing the IDE, or the document being built, while a Build runs, as a user
// does it: Ctrl+F7, then Alt+F4 or File > Close while the builder works. The
// IDE asks first; Yes stops the Build before it touches the board and then
// ends the IDE or closes the document, No lets the Build reach the board.
// The IDE runs from an installation of its own whose builder waits for the
// test's word before it starts, so that the close comes at a known step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board_desktop_test.h"

namespace desktop::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kWindowLimit = 30s;
constexpr auto kBuildLimit = 90s;
constexpr char kFrameTitle[] = "^BrisBASIC Studio$";
constexpr char kQuestionTitle[] = "^BrisBASIC Studio2$";
constexpr int kTextX = 512, kTextY = 330;  // inside the editor of a fresh start's frame

// The board's packets that change what it holds or runs; queries are not among them.
bool BoardTouched(const std::string& log) {
  for (const char* change : {"  reset", "  erase", "  write block", "  download", "  option block", "  power"})
    if (log.find(change) != std::string::npos) return true;
  return false;
}

struct CloseCase {
  const char* name;
  std::vector<const char*> keys;  // what closes, key after key
  bool frame;                     // the IDE itself, not only the document
  bool stop;                      // the answer
};

class CloseDuringBuildDesktopTest : public BoardDesktopTest, public ::testing::WithParamInterface<CloseCase> {
 protected:
  CloseDuringBuildDesktopTest() : BoardDesktopTest({"--id", "1"}) {}

  void SetUp() override {
    BoardDesktopTest::SetUp();
    if (HasFatalFailure()) return;
    install_ = session_.Root() + "install/";
    started_ = session_.Root() + "builder-started";
    go_ = session_.Root() + "builder-go";
    fs::create_directories(install_ + "Bin");
    const std::string stage = std::string(STAGE_DIR) + "/";
    for (const auto& entry : fs::directory_iterator(stage)) {
      const std::string name = entry.path().filename().string();
      if (name != "BrisStudio2" && name != "Bin" && name != "MCUSL.LT") fs::create_symlink(entry.path(), install_ + name);
    }
    // The program finds its installation beside itself: a link of its own, not a symbolic one.
    std::error_code linked;
    fs::create_hard_link(stage + "BrisStudio2", install_ + "BrisStudio2", linked);
    if (linked) fs::copy_file(stage + "BrisStudio2", install_ + "BrisStudio2");
    for (const auto& entry : fs::directory_iterator(stage + "Bin")) {
      const std::string name = entry.path().filename().string();
      if (name == "VK-Sorrel.INI") fs::copy_file(entry.path(), install_ + "Bin/" + name);
      else if (name != "Ferrule32") fs::create_symlink(entry.path(), install_ + "Bin/" + name);
    }
    std::ofstream(install_ + "Bin/Ferrule32")
        << "#!/bin/sh\n: > '" << started_ << "'\nwhile [ ! -e '" << go_ << "' ]; do sleep 0.05; done\n"
        << "exec '" << stage << "Bin/Ferrule32' \"$@\"\n";
    fs::permissions(install_ + "Bin/Ferrule32", fs::perms::owner_all);
    source_ = session_.Home() + "prog.brb";
    fs::copy_file(stage + "Example/EepromSerial.brb", source_);
  }

  std::string install_, started_, go_, source_;
};

TEST_P(CloseDuringBuildDesktopTest, ACloseDuringABuildAsksAndYesStopsItBeforeTheBoard) {
  const CloseCase& c = GetParam();
  const bool stop = c.stop;
  const std::string shot = std::string("close-build-") + c.name;
  const pid_t ide = session_.Start("ide", {install_ + "BrisStudio2", source_}, session_.Home());
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session_.WaitForWindow(kFrameTitle, kWindowLimit);
  ASSERT_TRUE(frame) << ReadFile(session_.LogOf("ide"));
  ASSERT_TRUE(session_.Activate(*frame));
  ASSERT_TRUE(session_.Click(*frame, kTextX, kTextY));
  ASSERT_TRUE(session_.Key("ctrl+F7"));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(started_); }, kBuildLimit))
      << session_.Screenshot("close-build-no-builder") << ReadFile(session_.LogOf("ide"));

  ASSERT_TRUE(session_.Activate(*frame));
  for (const char* key : c.keys) ASSERT_TRUE(session_.Key(key));
  const std::optional<WindowId> question = session_.WaitForWindow(kQuestionTitle, kWindowLimit);
  ASSERT_TRUE(question) << "closed without a question: " << session_.Screenshot(shot + "-no-question");
  session_.Screenshot(shot + "-asked");
  EXPECT_FALSE(session_.FindWindows(kFrameTitle).empty());
  ASSERT_TRUE(session_.Activate(*question));
  ASSERT_TRUE(session_.Key(stop ? "alt+y" : "alt+n"));

  if (stop && c.frame) {
    // The IDE ends without the Build going on; the builder's word comes too late for it.
    EXPECT_EQ(session_.WaitForExit(ide, kWindowLimit), 0) << ReadFile(session_.LogOf("ide"));
    std::ofstream(go_).flush();
    EXPECT_FALSE(BoardTouched(ReadFile(boardLog_))) << ReadFile(boardLog_);
  } else if (stop) {
    // The document closes at once; the builder's word comes when the Build has ended without it.
    ASSERT_TRUE(session_.WaitForNoWindow(kQuestionTitle, kWindowLimit));
    std::ofstream(go_).flush();
    // Alt+F4 now ends the IDE without a question: nothing runs any more.
    ASSERT_TRUE(session_.Activate(*frame));
    ASSERT_TRUE(session_.Key("alt+F4"));
    EXPECT_EQ(session_.WaitForExit(ide, kWindowLimit), 0)
        << session_.Screenshot(shot + "-not-ended") << ReadFile(session_.LogOf("ide"));
    EXPECT_FALSE(BoardTouched(ReadFile(boardLog_))) << ReadFile(boardLog_);
  } else {
    ASSERT_TRUE(session_.WaitForNoWindow(kQuestionTitle, kWindowLimit));
    std::ofstream(go_).flush();
    EXPECT_TRUE(WaitUntil([&] { return Downloads() > 0; }, kBuildLimit)) << ReadFile(boardLog_);
    EXPECT_TRUE(session_.Running(ide));
    EXPECT_FALSE(session_.FindWindows(kFrameTitle).empty());
    session_.Screenshot(shot + "-kept");
  }
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseDuringBuildDesktopTest,
                         ::testing::Values(CloseCase{"AltF4Yes", {"alt+F4"}, true, true},
                                           CloseCase{"AltF4No", {"alt+F4"}, true, false},
                                           CloseCase{"FileCloseYes", {"alt+f", "c"}, false, true},
                                           CloseCase{"FileCloseNo", {"alt+f", "c"}, false, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace desktop::testing
