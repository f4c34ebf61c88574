// The debug terminal as a user meets it on a real X server: the shipped
// example on the board with its script, the terminal started from its pane,
// the answers typed on the keyboard into the Terminal Window's input line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "desktop_session.h"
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

TEST(TerminalDesktop, TypedAnswersReachTheDebugTerminalExample) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  ::setenv("BRIS_BOARD", "sim", 1);
  const std::shared_ptr<void> unsetBoard(nullptr, [](void*) { ::unsetenv("BRIS_BOARD"); });

  // The example compiled as a Build compiles it: its debug information in the temporary folder.
  const std::string source = session.Home() + "DebugTerminal.brb";
  fs::copy_file(STAGE_DIR "/Example/DebugTerminal.brb", source);
  ASSERT_TRUE(desktop::testing::Run({STAGE_DIR "/brisbc", "/BAS=" + source}, 60s).Ok());
  ASSERT_TRUE(fs::exists(session.Root() + "tmp/Debug.tmp"));
  const std::string boardLog = session.Root() + "board.log";
  simboard::testing::SimBoardProcess board(
      STAGE_DIR "/Bin/simboard", {"--id", "1", "--script", STAGE_DIR "/Example/DebugTerminal.script", "--log", boardLog});
  ASSERT_TRUE(board.Ready()) << board.Error();
  DownloadAnImage(session.Root());

  ASSERT_GT(session.Start("ide", {STAGE_DIR "/BrisStudio2", source}, session.Home()), 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));
  ASSERT_TRUE(session.Click(*frame, kTerminalTabX, kTerminalTabY));
  ASSERT_TRUE(session.Click(*frame, kStartButtonX, kStartButtonY));

  // The program asks for a number: the board waits for the answer (its debug id 3).
  ASSERT_TRUE(WaitForText(boardLog, "debug id 3\n", kBoardLimit)) << session.Screenshot("terminal_not_started");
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

}  // namespace
}  // namespace desktop::testing
