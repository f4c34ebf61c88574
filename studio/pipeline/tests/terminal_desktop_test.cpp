// The debug terminal as a user meets it on a real X server: the shipped
// example on the board with its script, the terminal started from its pane,
// the answers typed on the keyboard into the Terminal Window's input line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "desktop_session.h"
#include "platform/message.h"
#include "platform/toolreport.h"
#include "simboard_process.h"
#include "usb/mtp_image.h"
#include "usb/target_link.h"

namespace desktop::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kBoardLimit = 60s;
// Places in the frame's client area of a fresh start (1024 x 720, panes at
// their first places): the terminal pane's tab below the function list, and
// the pane's Start debugger button once it is in front.
constexpr int kTerminalTabX = 727, kTerminalTabY = 558;
constexpr int kStartButtonX = 679, kStartButtonY = 115;
constexpr int kStopButtonX = 702, kStopButtonY = 115;  // beside Start

// The board runs a program once one was downloaded: an image of one byte,
// sent the way the IDE sends it.
void DownloadAnImage(const std::string& folder) {
  std::string mtp(55 + usb::kImageSize, '\0');
  mtp[55] = 1;
  std::ofstream(folder + "prog.MTP", std::ios::binary) << mtp;
  usb::CTargetLink link;
  link.SetTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  link.SetSearch({false, false, true});
  ASSERT_EQ(link.Open(), usb::status::kSuccess);
  int used = 0;
  ASSERT_EQ(link.DownloadFile(folder + "prog.MTP", used), usb::status::kSuccess);
  link.Close();
}

// The shipped example compiled as a Build compiles it, the board with its
// script, and the IDE showing the example.
class TerminalDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Ready()) << session.Error();
    ::setenv("BRIS_BOARD", "sim", 1);
    // Its debug information lands in the temporary folder.
    source = session.Home() + "DebugTerminal.brb";
    fs::copy_file(std::string(STAGE_DIR) + "/Example/DebugTerminal.brb", source);
    ASSERT_TRUE(desktop::testing::Run({std::string(STAGE_DIR) + "/brisbc", "/BAS=" + source}, 60s).Ok());
    ASSERT_TRUE(fs::exists(session.Root() + "tmp/Debug.tmp"));
    boardLog = session.Root() + "board.log";
    board = std::make_unique<simboard::testing::SimBoardProcess>(
        std::string(STAGE_DIR) + "/Bin/simboard",
        std::vector<std::string>{"--id", "1", "--script", std::string(STAGE_DIR) + "/Example/DebugTerminal.script", "--log", boardLog});
    ASSERT_TRUE(board->Ready()) << board->Error();
    DownloadAnImage(session.Root());
    ASSERT_GT(session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", source}, session.Home()), 0);
    frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
    ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  }
  void TearDown() override {
    if (HasFailure()) session.Screenshot(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_failed");
    board.reset();
    ::unsetenv("BRIS_BOARD");
  }
  // Starts the program from the terminal pane and waits until it asks for a
  // number (the `times`th time the board waits at its debug id 3).
  void StartTheProgram(std::size_t times = 1) {
    ASSERT_TRUE(session.Activate(*frame));
    ASSERT_TRUE(session.Click(*frame, kTerminalTabX, kTerminalTabY));
    ASSERT_TRUE(session.Click(*frame, kStartButtonX, kStartButtonY));
    ASSERT_TRUE(WaitForText(boardLog, "debug id 3\n", kBoardLimit, times)) << session.Screenshot("terminal_not_started");
  }

  DesktopSession session{DesktopSession::Options{DESKTOP_SHOTS}};
  std::string source;
  std::string boardLog;
  std::unique_ptr<simboard::testing::SimBoardProcess> board;
  std::optional<WindowId> frame;
};

TEST_F(TerminalDesktop, TypedAnswersReachTheDebugTerminalExample) {
  StartTheProgram();
  session.Screenshot("terminal_asks_for_a_number");
  // Starting left the keyboard in the terminal's input line.
  ASSERT_TRUE(session.Type("7"));
  ASSERT_TRUE(session.Key("Return"));
  // The table is printed and the program waits for one key (debug id 8).
  ASSERT_TRUE(WaitForText(boardLog, "debug id 8\n", kBoardLimit)) << session.Screenshot("terminal_no_answer");
  ASSERT_TRUE(session.Type("A"));
  ASSERT_TRUE(WaitForText(boardLog, "debug id 9\n", kBoardLimit)) << session.Screenshot("terminal_no_key");
  // The last line's text goes out after its id, then the board's acknowledgement.
  ASSERT_TRUE(WaitUntil([&] {
    const std::string log = ReadFile(boardLog);
    return log.find("ack", log.find("debug id 9\n")) != std::string::npos;
  }, kBoardLimit));
  EXPECT_FALSE(session.Screenshot("terminal_after_the_answers").empty());

  // Enter kept the answer in the input history.
  const std::string settings = ReadFile(session.Root() + "config/Brisvane/BrisBASIC Studio2.ini");
  const std::size_t history = settings.find("[Input History]");
  ASSERT_NE(history, std::string::npos) << settings;
  EXPECT_NE(settings.find("Command0=7", history), std::string::npos) << settings;
}

// Stopping a running program shows "Program now is stopping. Please wait..."
// for a while. It stands above the window on top as it opens: the frame after
// a click on Stop, the modal dialog the user has open when the motion editor
// asks for the board.
TEST_F(TerminalDesktop, TheStopNoticeStandsAboveTheWindowOnTop) {
  ASSERT_TRUE(session.WatchStacking());
  // The notice came, painted, stood above `top` all its life, and went.
  const auto noticeAbove = [&](WindowId top, std::size_t from, const std::string& shotName) {
    std::vector<std::pair<WindowId, bool>> came;
    ASSERT_TRUE(WaitUntil([&] { return !(came = session.CameAbove(top, from)).empty(); }, 20s)) << "no notice came";
    const auto shown = [&](WindowId window) {
      const std::vector<WindowId> order = session.StackingOrder();
      return std::find(order.begin(), order.end(), window) != order.end();
    };
    // Painted, not a hole showing what lies under it: its frame's border (the
    // middle of its left and top edges) is dark. It is looked at in quick
    // looks for as long as it is shown, so that a notice seen before its
    // paint is looked at again; one never seen painted fails.
    for (const auto& [window, above] : came) {
      std::optional<std::uint32_t> light;
      bool painted = false;
      ASSERT_TRUE(WaitUntil([&] {
        if (!shown(window)) return true;
        const auto colors = session.PixelColors(window, {{0.0, 0.5}, {0.5, 0.0}});
        if (!colors) return false;  // gone while it was read, or not yet readable
        painted = std::all_of(colors->begin(), colors->end(), [&](std::uint32_t color) {
          const bool dark = (color >> 16) + ((color >> 8) & 0xFF) + (color & 0xFF) < 3u * 0x80;
          if (!dark) light = color;
          return dark;
        });
        return painted;
      }, 20s)) << "the notice stayed";
      EXPECT_TRUE(painted) << "the notice was not seen painted"
                           << (light ? ": " + (std::ostringstream() << std::hex << *light).str() : std::string());
    }
    session.Screenshot(shotName);
    for (const auto& [window, above] : came) {
      ASSERT_TRUE(WaitUntil([&] {
        const std::vector<WindowId> order = session.StackingOrder();
        return std::find(order.begin(), order.end(), window) == order.end();
      }, 20s)) << "the notice stayed";
    }
    for (const auto& [window, above] : session.CameAbove(top, from))
      EXPECT_TRUE(above) << window << " came under " << session.Title(top);
  };

  StartTheProgram();
  std::size_t from = session.StackingHistory().size();
  ASSERT_TRUE(session.Click(*frame, kStopButtonX, kStopButtonY));
  noticeAbove(*frame, from, "stop_notice_over_the_frame");

  // Run again; the user opens a file as the motion editor asks for the board.
  StartTheProgram(2);
  ASSERT_TRUE(session.Activate(*frame));
  ASSERT_TRUE(session.Key("ctrl+o"));
  const std::optional<WindowId> open = session.WaitForWindow("^Open$", 20s);
  ASSERT_TRUE(open);
  from = session.StackingHistory().size();
  std::thread editor([] {
    const plat::msg::Handle ide = plat::msg::FindWindow("BRIS-ST", "");
    const std::uint8_t nothing[2] = {0, 0};
    namespace rp = plat::report;
    plat::msg::SendCopyData(ide, 0, rp::DataWord(rp::kUsbRelease, rp::kMotionEditor), nothing, sizeof nothing, 20s);
  });
  noticeAbove(*open, from, "stop_notice_over_a_dialog");
  editor.join();
  EXPECT_FALSE(session.FindWindows("^Open$").empty()) << "the dialog went";
}

}  // namespace
}  // namespace desktop::testing
