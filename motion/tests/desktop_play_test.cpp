// Play on the continuous-frames page as a user presses it on a desktop: the
// real motion editor on an X server with a window manager, the IDE it hands
// the program to, and the simulated board that both download to. The first
// Play starts the IDE; the second finds it running.
#include <gtest/gtest.h>

#include <filesystem>

#include "board_desktop_test.h"

namespace motion {
namespace {

using namespace std::chrono_literals;
using desktop::testing::ReadFile;
using desktop::testing::WaitUntil;
using desktop::testing::WindowId;

constexpr auto kWindowLimit = 30s;
constexpr auto kBuildLimit = 90s;
// The windows by their titles (the shipped resource pack names the preset dialog).
constexpr char kPresetDialog[] = "^预设$";
constexpr char kConfirmBox[] = "^KinemoraIII$";
constexpr char kSheet[] = "^Brisvane Motion Editor$";
constexpr char kSaveDialog[] = "^Save As$";
constexpr char kIde[] = "^BrisBASIC Studio$";
// Places on the sheet, from its top left corner.
constexpr int kContinuousTabX = 161, kContinuousTabY = 27;
constexpr int kPlayX = 1064, kPlayY = 289;

class PlayDesktopTest : public desktop::testing::BoardDesktopTest {
 protected:
  PlayDesktopTest() : BoardDesktopTest({"--servo-lib", std::string(STAGE_DIR) + "/Lib"}) {}

  // Waits for a window, brings it to the front and presses a key in it.
  void Answer(const char* title, const char* key) {
    const std::optional<WindowId> window = session_.WaitForWindow(title, kWindowLimit);
    ASSERT_TRUE(window) << title << "\n" << ReadFile(session_.LogOf("editor"));
    ASSERT_TRUE(session_.Activate(*window));
    ASSERT_TRUE(session_.Key(key));
  }
  void PressPlay(WindowId sheet) {
    ASSERT_TRUE(session_.Activate(sheet));
    ASSERT_TRUE(session_.Click(sheet, kPlayX, kPlayY));
  }
  void ExpectDownloadAfter(std::size_t before, const char* when) {
    EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << when << "\n" << ReadFile(boardLog_);
  }
};

TEST_F(PlayDesktopTest, PlayBuildsAndDownloadsThroughTheIdeItStartsAndThroughTheRunningOne) {
  ASSERT_GT(session_.Start("editor", {std::string(STAGE_DIR) + "/KinemoraIII"}, STAGE_DIR), 0);
  Answer(kPresetDialog, "Return");  // the default kit
  Answer(kConfirmBox, "Return");    // the servos stand where they may move
  const std::optional<WindowId> sheet = session_.WaitForWindow(kSheet, kWindowLimit);
  ASSERT_TRUE(sheet);
  // The frame page has put the servo manager on the board.
  ASSERT_TRUE(WaitUntil([&] { return Downloads() >= 1; }, kWindowLimit)) << ReadFile(boardLog_);
  ASSERT_TRUE(session_.Activate(*sheet));
  ASSERT_TRUE(session_.Click(*sheet, kContinuousTabX, kContinuousTabY));

  ASSERT_TRUE(session_.FindWindows(kIde).empty());
  std::size_t before = Downloads();
  PressPlay(*sheet);
  const std::string program = session_.Home() + "walk.brb";
  const std::optional<WindowId> saveAs = session_.WaitForWindow(kSaveDialog, kWindowLimit);
  ASSERT_TRUE(saveAs);
  ASSERT_TRUE(session_.Activate(*saveAs));
  ASSERT_TRUE(session_.Type(program));
  ASSERT_TRUE(session_.Key("Return"));
  ASSERT_TRUE(session_.WaitForWindow(kIde, kWindowLimit)) << "the IDE did not start";
  ExpectDownloadAfter(before, "Play with no IDE running");
  EXPECT_TRUE(std::filesystem::exists(program));
  session_.Screenshot(Name() + "_ide_started");

  before = Downloads();
  PressPlay(*sheet);
  ExpectDownloadAfter(before, "Play with the IDE running");
  EXPECT_EQ(session_.FindWindows(kIde).size(), 1u);
  session_.Screenshot(Name() + "_ide_running");
}

}  // namespace
}  // namespace motion
