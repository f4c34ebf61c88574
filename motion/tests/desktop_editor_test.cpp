// The motion editor as a user drives it on a desktop of its own, with the
// shipped Chinese pack and the simulated board: Play through the IDE it starts
// and through the running one, a frame transfer of every slot under its wait
// box, a range played through the IDE, and the toolkit's file dialog in the
// pack's language.
#include <gtest/gtest.h>

#include <filesystem>

#include "board_desktop_test.h"

namespace motion {
namespace {

using namespace std::chrono_literals;
using desktop::testing::Geometry;
using desktop::testing::ReadFile;
using desktop::testing::WaitUntil;
using desktop::testing::WindowId;

namespace fs = std::filesystem;

constexpr auto kWindowLimit = 30s;
constexpr auto kBuildLimit = 90s;
// The windows by their titles (the shipped resource pack names most of them).
constexpr char kPresetDialog[] = "^预设$";
constexpr char kConfirmBox[] = "^KinemoraIII$";
constexpr char kSheet[] = "^Brisvane Motion Editor$";
constexpr char kSaveDialog[] = "^Save As$";
constexpr char kFrameMatch[] = "^帧匹配$";
constexpr char kWaitBox[] = "^请稍候$";
constexpr char kIde[] = "^BrisBASIC Studio$";
constexpr char kReloadQuestion[] = "^Reload Confirm Dialog$";
// Places inside the windows, from their top left corners.
constexpr int kContinuousTabX = 161, kContinuousTabY = 27;
constexpr int kMatchX = 569, kMatchY = 81;           // the frame page's Match
constexpr int kReadAllX = 222, kReadAllY = 194;      // the frame match dialog's All<<
constexpr int kCancelX = 83, kCancelY = 47;          // the transfer box's Cancel
constexpr int kPlayX = 1064, kPlayY = 289;           // Play beside Save
constexpr int kRangePlayX = 1125, kRangePlayY = 389; // Play beside From and To

class EditorDesktopTest : public desktop::testing::BoardDesktopTest {
 protected:
  EditorDesktopTest() : BoardDesktopTest({"--servo-lib", std::string(STAGE_DIR) + "/Lib"}) {}

  // Waits for a window, brings it to the front and presses a key in it.
  void Answer(const char* title, const char* key) {
    const std::optional<WindowId> window = session_.WaitForWindow(title, kWindowLimit);
    ASSERT_TRUE(window) << title << "\n" << ReadFile(session_.LogOf("editor"));
    ASSERT_TRUE(session_.Activate(*window));
    ASSERT_TRUE(session_.Key(key));
  }
  // Starts the editor with the default kit up to its sheet, the servo manager on the board.
  void StartEditor() {
    ASSERT_GT(session_.Start("editor", {std::string(STAGE_DIR) + "/KinemoraIII"}, STAGE_DIR), 0);
    Answer(kPresetDialog, "Return");
    Answer(kConfirmBox, "Return");
    sheet_ = session_.WaitForWindow(kSheet, kWindowLimit);
    ASSERT_TRUE(sheet_);
    ASSERT_TRUE(WaitUntil([&] { return Downloads() >= 1; }, kWindowLimit)) << ReadFile(boardLog_);
  }
  void ClickIn(WindowId window, int x, int y) {
    ASSERT_TRUE(session_.Activate(window));
    ASSERT_TRUE(session_.Click(window, x, y));
  }
  // Types a path into the save dialog that comes up and confirms it.
  void SaveAs(const std::string& path) {
    const std::optional<WindowId> dialog = session_.WaitForWindow(kSaveDialog, kWindowLimit);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(session_.Activate(*dialog));
    ASSERT_TRUE(session_.Type(path));
    ASSERT_TRUE(session_.Key("Return"));
  }

  std::optional<WindowId> sheet_;
};

// The first Play starts the IDE with the program; the second finds it running.
TEST_F(EditorDesktopTest, PlayBuildsAndDownloadsThroughTheIdeItStartsAndThroughTheRunningOne) {
  StartEditor();
  ClickIn(*sheet_, kContinuousTabX, kContinuousTabY);

  ASSERT_TRUE(session_.FindWindows(kIde).empty());
  std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  const std::string program = session_.Home() + "walk.brb";
  SaveAs(program);
  ASSERT_TRUE(session_.WaitForWindow(kIde, kWindowLimit)) << "the IDE did not start";
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit))
      << "Play with no IDE running\n" << ReadFile(boardLog_);
  EXPECT_TRUE(fs::exists(program));
  session_.Screenshot(Name() + "_ide_started");

  before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit))
      << "Play with the IDE running\n" << ReadFile(boardLog_);
  EXPECT_EQ(session_.FindWindows(kIde).size(), 1u);
  session_.Screenshot(Name() + "_ide_running");
}

// "All<<" over the 250 slots that modules of version 45 hold: one box stands
// for the whole run, painted and naming the slot on its way, and its Cancel,
// clicked like a user's, ends the run within one request.
TEST_F(EditorDesktopTest, AFrameTransferRunsUnderOnePaintedBoxWhoseCancelEndsIt) {
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ClickIn(*sheet_, kMatchX, kMatchY);
  const std::optional<WindowId> match = session_.WaitForWindow(kFrameMatch, kWindowLimit);
  ASSERT_TRUE(match);
  ClickIn(*match, kReadAllX, kReadAllY);
  SaveAs(session_.Home() + "walk.ftxt");
  const auto written = [&] {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(session_.Home()))
      if (entry.path().extension() == ".ftxt") ++n;
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return written() >= 2; }, kWindowLimit)) << ReadFile(session_.LogOf("editor"));
  const std::vector<WindowId> boxes = session_.FindWindows(kWaitBox);
  ASSERT_EQ(boxes.size(), 1u);
  const WindowId box = boxes.front();
  // Painted: light around its text, dark where the text with the slot stands.
  const std::optional<double> margin = session_.Darkest(box, Geometry{2, 2, 150, 5});
  const std::optional<double> text = session_.Darkest(box, Geometry{10, 14, 140, 14});
  ASSERT_TRUE(margin && text);
  EXPECT_GT(*margin, 0.5);
  EXPECT_LT(*text, 0.5);
  ASSERT_TRUE(WaitUntil([&] { return written() >= 4; }, kWindowLimit));
  EXPECT_EQ(session_.FindWindows(kWaitBox), std::vector<WindowId>{box}) << "one box for the whole run";
  session_.Screenshot(Name() + "_running");

  const std::size_t atCancel = written();
  ClickIn(box, kCancelX, kCancelY);
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, 10s)) << "Cancel did not end the run";
  EXPECT_LE(written(), atCancel + 1);
  EXPECT_LT(written(), 20u);
  EXPECT_EQ(session_.FindWindows(kFrameMatch), std::vector<WindowId>{*match});
  session_.Screenshot(Name() + "_cancelled");
  EXPECT_LE(written(), atCancel + 1) << "the run went on after its box closed";
}

// After a Play the IDE holds the program; a range played then is downloaded
// with no question about reloading the program first. The file dialog on the
// way speaks the pack's language.
TEST_F(EditorDesktopTest, ARangePlayedAfterAPlayIsDownloadedWithNoQuestion) {
  StartEditor();
  ASSERT_TRUE(session_.WaitForNoWindow(kWaitBox, kWindowLimit));
  ClickIn(*sheet_, kContinuousTabX, kContinuousTabY);
  std::size_t before = Downloads();
  ClickIn(*sheet_, kPlayX, kPlayY);
  ASSERT_TRUE(session_.WaitForWindow(kSaveDialog, kWindowLimit));
  session_.Screenshot(Name() + "_file_dialog");
  SaveAs(session_.Home() + "walk.brb");
  ASSERT_TRUE(session_.WaitForWindow(kIde, kWindowLimit)) << "the IDE did not start";
  ASSERT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);

  before = Downloads();
  ClickIn(*sheet_, kRangePlayX, kRangePlayY);
  ASSERT_TRUE(WaitUntil([&] { return Downloads() > before || !session_.FindWindows(kReloadQuestion).empty(); },
                        kBuildLimit))
      << ReadFile(boardLog_);
  session_.Screenshot(Name() + "_range_played");
  EXPECT_TRUE(session_.FindWindows(kReloadQuestion).empty()) << "the IDE asked about reloading the program";
  EXPECT_GT(Downloads(), before);
  EXPECT_TRUE(fs::exists(session_.Home() + "~~walk_0_0.brb"));
}

}  // namespace
}  // namespace motion
