// The debug terminal between Builds, as a user meets it on a real X server:
// a program built with Ctrl+F7 runs on the simulated board and talks in the
// Terminal Window; the user stops it from the pane and builds again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "board_desktop_test.h"

namespace desktop::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto kWindowLimit = 30s;
constexpr auto kBuildLimit = 90s;

// Places in the frame of a fresh start (1024 x 720), from its top left corner.
struct Point {
  int x, y;
};
constexpr Point kText{512, 330};         // inside the editor
constexpr Point kStopButton{703, 115};   // the terminal pane's Stop, the pane in front
constexpr Point kBuildButton{435, 35};   // the Build tool bar button
// The terminal's text: its left edge, its right edge and the middle of its first row.
// (The right edge stops short of the scroll bar.)
constexpr int kTerminalLeft = 662, kTerminalRight = 1000, kFirstRowY = 176;
constexpr int kRowHeight = 19;

class TerminalBuildDesktopTest : public BoardDesktopTest {
 protected:
  explicit TerminalBuildDesktopTest(const std::string& script)
      : BoardDesktopTest({"--id", "1", "--script", script}) {}

  // Starts the IDE on `source` and waits for its frame.
  WindowId StartIde(const std::string& source) {
    EXPECT_GT(session_.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", source}, session_.Home()), 0);
    const std::optional<WindowId> frame = session_.WaitForWindow("^BrisBASIC Studio$", kWindowLimit);
    EXPECT_TRUE(frame) << ReadFile(session_.LogOf("ide"));
    return frame.value_or(0);
  }
  // Ctrl+F7 in the editor; true once the board has the program.
  bool BuildByKey(WindowId frame) {
    const std::size_t before = Downloads();
    if (!session_.Activate(frame) || !session_.Click(frame, kText.x, kText.y) || !session_.Key("ctrl+F7"))
      return false;
    return WaitUntil([&] { return Downloads() > before; }, kBuildLimit);
  }
  // Waits until the board's log holds `line` `times` times and the board has acknowledged what followed it.
  bool RunReached(const std::string& line, std::size_t times) {
    return WaitUntil([&] {
      const std::string log = ReadFile(boardLog_);
      if (CountOf(log, line) < times) return false;
      return log.find("ack", log.rfind(line)) != std::string::npos;
    }, kBuildLimit);
  }
  // The x (in the frame) just right of the last dark pixel of a terminal row; kTerminalLeft for an empty row.
  int RowEnd(WindowId frame, int row) {
    const int y = kFirstRowY + (row - 1) * kRowHeight - kRowHeight / 2 + 2;
    const auto blank = [&](int from) {
      const auto darkest = session_.Darkest(frame, {from, y, kTerminalRight - from, kRowHeight - 4});
      return darkest && *darkest > 0.6;
    };
    int low = kTerminalLeft, high = kTerminalRight;  // blank from `high` on; find the least such x
    if (blank(low)) return low;
    while (high - low > 1) {
      const int middle = (low + high) / 2;
      (blank(middle) ? high : low) = middle;
    }
    return high;
  }
  // The row's end once the pane has painted what reached it: two looks in a row agree. The board
  // has sent the line when its log says so; the pane paints it some time later.
  int SettledRowEnd(WindowId frame, int row) {
    int last = -1, now = -1;
    WaitUntil([&] { last = std::exchange(now, RowEnd(frame, row)); return now == last && now > kTerminalLeft; },
              kWindowLimit);
    return now;
  }
};

// Calibration talks on one line: a new run would go on at the end of the old one.
class CalibrationDesktopTest : public TerminalBuildDesktopTest {
 protected:
  CalibrationDesktopTest() : TerminalBuildDesktopTest(std::string(STAGE_DIR) + "/Example/Calibration.script") {}
  void SetUp() override {
    TerminalBuildDesktopTest::SetUp();
    source_ = session_.Home() + "Calibration.brb";
    fs::copy_file(std::string(STAGE_DIR) + "/Example/Calibration.brb", source_);
  }
  std::string source_;
};

// The pane's Stop leaves the terminal as it was; the next Build starts on an empty one.
TEST_F(CalibrationDesktopTest, ABuildAfterTheTerminalsStopStartsOnAnEmptyTerminal) {
  const WindowId frame = StartIde(source_);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(BuildByKey(frame)) << ReadFile(boardLog_);
  ASSERT_TRUE(RunReached("debug id 2\n", 1)) << ReadFile(boardLog_);
  int firstRun = SettledRowEnd(frame, 1);
  session_.Screenshot("calibration-first-run");
  EXPECT_GT(firstRun, kTerminalLeft + 50);

  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Click(frame, kStopButton.x, kStopButton.y));
  session_.Screenshot("calibration-stopped");
  // Stop leaves the line as it was: whatever of it the pane painted late shows by now.
  firstRun = std::max(firstRun, SettledRowEnd(frame, 1));
  // Build from the tool bar, which reaches the frame once Stop has ended.
  const std::size_t before = Downloads();
  ASSERT_TRUE(session_.Click(frame, kBuildButton.x, kBuildButton.y));
  ASSERT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit)) << ReadFile(boardLog_);
  ASSERT_TRUE(RunReached("debug id 2\n", 2)) << ReadFile(boardLog_);
  session_.Screenshot("calibration-second-run");
  // A line that went on at the end of the old one never comes down to the first run's length.
  EXPECT_TRUE(WaitUntil([&] { return RowEnd(frame, 1) == firstRun; }, kWindowLimit))
      << "the second run's line ends at " << RowEnd(frame, 1) << ", the first run's at " << firstRun;
}

// Ctrl+F7 right after the pane's Stop builds: the key is not lost while the
// stop notice is up.
TEST_F(CalibrationDesktopTest, CtrlF7RightAfterStopBuilds) {
  const WindowId frame = StartIde(source_);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(BuildByKey(frame)) << ReadFile(boardLog_);
  ASSERT_TRUE(RunReached("debug id 2\n", 1)) << ReadFile(boardLog_);
  const std::size_t before = Downloads();
  ASSERT_TRUE(session_.Activate(frame));
  ASSERT_TRUE(session_.Click(frame, kStopButton.x, kStopButton.y));
  ASSERT_TRUE(session_.Key("ctrl+F7"));
  session_.Screenshot("ctrl-f7-after-stop");
  EXPECT_TRUE(WaitUntil([&] { return Downloads() > before; }, kBuildLimit))
      << session_.Screenshot("ctrl-f7-after-stop-lost") << ReadFile(boardLog_);
}

// A program that edits its line: Backspace and the clears remove the
// character before or at the cursor, a degree sign like any other.
constexpr char kDegrees[] =
    "Sub Main()\r\n"
    "    debugout \"21\xC2\xB0" "C\", bksp\r\n"
    "    debugout cr, \"21\xC2\xB0" "C\", csrl, clreol\r\n"
    "    debugout cr, \"21\xC2\xB0" "C\", bksp, \"F\"\r\n"
    "    debugout cr, \"21\xC2\xB0\"\r\n"
    "    debugout cr, \"21\xC2\xB0" "F\"\r\n"
    "End Sub\r\n";
constexpr char kDegreesScript[] = "id 1\nid 2\nid 3\nid 4\nid 5\n";

class DegreesDesktopTest : public TerminalBuildDesktopTest {
 protected:
  DegreesDesktopTest() : TerminalBuildDesktopTest(WriteScript()) {}
  // Named once: the desktop session points TMPDIR at a folder of its own for its life.
  static const std::string& ScriptPath() {
    static const std::string path = fs::temp_directory_path() / ("degrees-" + std::to_string(::getpid()) + ".script");
    return path;
  }
  static std::string WriteScript() {
    std::ofstream(ScriptPath(), std::ios::binary) << kDegreesScript;
    return ScriptPath();
  }
  void TearDown() override {
    TerminalBuildDesktopTest::TearDown();
    fs::remove(ScriptPath());
  }
};

TEST_F(DegreesDesktopTest, BackspaceAndClearToEndOfLineTakeTheLastCharacterAfterADegreeSign) {
  const std::string source = session_.Home() + "Degrees.brb";
  std::ofstream(source, std::ios::binary) << kDegrees;
  const WindowId frame = StartIde(source);
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(BuildByKey(frame)) << ReadFile(boardLog_);
  ASSERT_TRUE(WaitForText(boardLog_, "debug id 5\n", kBuildLimit)) << ReadFile(boardLog_);
  // The last line shows once it is painted.
  ASSERT_TRUE(WaitUntil([&] { return RowEnd(frame, 5) > kTerminalLeft; }, kWindowLimit))
      << session_.Screenshot("degrees-not-shown");
  session_.Screenshot("degrees");
  const int degrees = RowEnd(frame, 4);  // "21°"
  EXPECT_EQ(RowEnd(frame, 1), degrees) << "Backspace after 21°C";
  EXPECT_EQ(RowEnd(frame, 2), degrees) << "cursor left and clear to end of line after 21°C";
  EXPECT_EQ(RowEnd(frame, 3), RowEnd(frame, 5)) << "Backspace and F after 21°C";
}

}  // namespace
}  // namespace desktop::testing
