// The frame's keys on a real X server: F6 and Shift+F6, Alt chords in the
// source, the file view on a fresh profile, and the file type a start
// registers in the user's data folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

// The NUM pane of the status bar, from the frame's bottom right corner.
constexpr int kNumFromRight = 100;
constexpr int kNumFromBottom = 16;
constexpr int kPaneWidth = 32;
constexpr int kPaneHeight = 12;
// The file view on a fresh profile: the home folder, the tree's second row, and the file list's first row.
constexpr struct {
  int x, y;
} kHomeFolder{60, 152};
constexpr Geometry kFirstFileRow{10, 381, 150, 12};
// The float button in the Output pane's title bar, docked at the bottom of a fresh start's frame.
constexpr struct {
  int x, y;
} kOutputFloatButton{1001, 589};

// The session's data folder for the programs it starts; the run's own comes back afterwards.
class DataHome {
 public:
  explicit DataHome(const std::string& folder) {
    if (const char* v = std::getenv("XDG_DATA_HOME")) old_ = v;
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~DataHome() {
    if (old_) ::setenv("XDG_DATA_HOME", old_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
  }

 private:
  std::optional<std::string> old_;
};

TEST(FrameDesktopTest, AStartRegistersTheFileTypeAndF6MovesTheKeys) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  DataHome data(session.Root() + "data");
  const std::string source = session.Root() + "tmp/w.brb";
  std::ofstream(source) << "PRINT 1\r\n";
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", source});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));

  // The start made the type known to the desktop.
  const std::string entry = session.Root() + "data/applications/brisvane-brisstudio2.desktop";
  ASSERT_TRUE(WaitForText(entry, "MimeType=text/x-brisbasic;", 10s, 1)) << ReadFile(entry);
  EXPECT_NE(ReadFile(session.Root() + "data/mime/globs2").find("text/x-brisbasic:*.brb"), std::string::npos);

  // A click into the source window gives it the keys; F6 takes them to the file view's filter and
  // Shift+F6 brings them back. The shot shows "' two!" in the source and "zz" in the filter; the
  // saved source holds what was typed there and nothing typed into the filter.
  ASSERT_TRUE(session.Click(*frame, 500, 300));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Type("' two"));
  ASSERT_TRUE(session.Key("F6"));
  ASSERT_TRUE(session.Type("zz"));
  ASSERT_TRUE(session.Key("shift+F6"));
  ASSERT_TRUE(session.Type("!"));
  EXPECT_FALSE(session.Screenshot("frame_f6").empty());
  ASSERT_TRUE(session.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(source, "' two!PRINT 1\r\n", 10s)) << ReadFile(source);
  EXPECT_EQ(ReadFile(source).find("zz"), std::string::npos);
  EXPECT_TRUE(session.Running(ide));
}

// Alt+B (no menu has that key) and Alt+Q, pressed in the source as a user
// reaching for a menu does, type nothing: the saved file holds only what was typed.
TEST(FrameDesktopTest, AltChordsTypeNothingIntoTheSource) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string source = session.Root() + "tmp/alt.brb";
  std::ofstream(source) << "Sub Main()\r\nEnd Sub\r\n";
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", source});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));
  ASSERT_TRUE(session.Click(*frame, 500, 300));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Key("alt+b"));
  ASSERT_TRUE(session.Key("alt+q"));
  ASSERT_TRUE(session.Type("' k"));
  EXPECT_FALSE(session.Screenshot("frame_alt_chords").empty());
  ASSERT_TRUE(session.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(source, "' k", 10s)) << ReadFile(source);
  EXPECT_EQ(ReadFile(source), "' kSub Main()\r\nEnd Sub\r\n");
  EXPECT_TRUE(session.Running(ide));
}

// On a fresh profile the file view's folder (Documents/brisvane/Example) does
// not exist: the deepest folder on its way, home, is highlighted and its files
// are listed. A click on it lists it again; a double-click on its file opens it.
TEST(FrameDesktopTest, OnAFreshProfileTheFileViewListsTheHighlightedFolder) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string found = session.Home() + "found.brb";
  std::ofstream(found) << "PRINT 1\r\n";
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2"});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));
  auto listed = [&] {
    const std::optional<double> darkest = session.Darkest(*frame, kFirstFileRow);
    return darkest && *darkest < 0.5;
  };
  EXPECT_TRUE(WaitUntil(listed, 10s)) << session.Screenshot("file_view_fresh_empty");
  session.Screenshot("file_view_fresh");
  ASSERT_TRUE(session.Click(*frame, kHomeFolder.x, kHomeFolder.y));
  ASSERT_TRUE(session.DoubleClick(*frame, kFirstFileRow.x + 20, kFirstFileRow.y + kFirstFileRow.height / 2));
  ASSERT_TRUE(session.Click(*frame, 500, 300));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Type("' opened"));
  ASSERT_TRUE(session.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(found, "' opened", 10s)) << ReadFile(found) << session.Screenshot("file_view_not_opened");
  EXPECT_TRUE(session.Running(ide));
}

// The status bar's lock-key panes follow the X server's keyboard: Num Lock
// pressed on it shows NUM, pressed again clears it.
TEST(FrameDesktopTest, TheNumPaneFollowsTheServersNumLock) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2"});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));
  // The pane is found from the frame's size at each look: the frame may still
  // be fitting itself to the screen when it first shows.
  auto shown = [&] {
    const std::optional<Geometry> size = session.WindowGeometry(*frame);
    if (!size) return false;
    const Geometry num{size->width - kNumFromRight, size->height - kNumFromBottom, kPaneWidth, kPaneHeight};
    const std::optional<double> darkest = session.Darkest(*frame, num);
    return darkest && *darkest < 0.5;
  };
  ASSERT_TRUE(WaitUntil([&] { return !shown(); }, 10s)) << session.Screenshot("num_lock_before");
  ASSERT_TRUE(session.Key("Num_Lock"));
  EXPECT_TRUE(WaitUntil(shown, 10s)) << session.Screenshot("num_lock_not_shown");
  session.Screenshot("num_lock_on");
  ASSERT_TRUE(session.Key("Num_Lock"));
  EXPECT_TRUE(WaitUntil([&] { return !shown(); }, 10s)) << session.Screenshot("num_lock_stays");
  EXPECT_TRUE(session.Running(ide));
}

// The Output pane that the user floated comes back floating after a restart,
// in front of the frame (with its title and Clear button) before any output,
// and stays in front when the frame is clicked.
TEST(FrameDesktopTest, AFloatedOutputPaneComesBackInFrontOfTheFrame) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const auto start = [&](const std::string& name) -> std::pair<pid_t, WindowId> {
    const pid_t ide = session.Start(name, {std::string(STAGE_DIR) + "/BrisStudio2"});
    EXPECT_GT(ide, 0);
    const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
    EXPECT_TRUE(frame) << ReadFile(session.LogOf(name));
    return {ide, frame.value_or(0)};
  };
  const auto above = [&](WindowId upper, WindowId lower) {
    const std::vector<WindowId> order = session.StackingOrder();
    const auto u = std::find(order.begin(), order.end(), upper), l = std::find(order.begin(), order.end(), lower);
    return u != order.end() && l != order.end() && u > l;
  };
  {
    const auto [ide, frame] = start("first");
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(session.Activate(frame));
    ASSERT_TRUE(session.Click(frame, kOutputFloatButton.x, kOutputFloatButton.y));
    ASSERT_TRUE(session.WaitForWindow("^Output Window$", 10s)) << session.Screenshot("output-not-floated");
    ASSERT_TRUE(session.Activate(frame));
    ASSERT_TRUE(session.Key("alt+F4"));
    ASSERT_EQ(session.WaitForExit(ide, 20s), 0);
  }
  const auto [ide, frame] = start("second");
  ASSERT_NE(frame, 0u);
  const std::optional<WindowId> pane = session.WaitForWindow("^Output Window$", 10s);
  ASSERT_TRUE(pane) << session.Screenshot("output-not-restored");
  EXPECT_TRUE(WaitUntil([&] { return above(*pane, frame); }, 10s)) << session.Screenshot("output-behind-frame");
  session.Screenshot("output-floated-restored");
  ASSERT_TRUE(session.Click(frame, 500, 300));
  EXPECT_TRUE(WaitUntil([&] { return session.ActiveWindow() == frame; }, 10s));
  EXPECT_TRUE(above(*pane, frame)) << session.Screenshot("output-behind-clicked-frame");
  EXPECT_TRUE(session.Running(ide));
}

// At a high scale on a small screen the frame's first placement fits the
// screen: on a fresh profile, and restored from a run at scale 1 that filled
// the screen. The Output pane and the status bar are on the screen. So does
// the help window.
TEST(FrameDesktopTest, TheFirstFrameFitsItsScreenAtAHighScale) {
  DesktopSession session({DESKTOP_SHOTS, "1600x1000x24"});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const auto start = [&](const std::string& name, const char* scale) -> std::pair<pid_t, WindowId> {
    ::setenv("QT_SCALE_FACTOR", scale, 1);
    const pid_t ide = session.Start(name, {std::string(STAGE_DIR) + "/BrisStudio2"});
    ::unsetenv("QT_SCALE_FACTOR");
    EXPECT_GT(ide, 0);
    const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
    EXPECT_TRUE(frame) << ReadFile(session.LogOf(name));
    return {ide, frame.value_or(0)};
  };
  const auto close = [&](pid_t ide, WindowId frame) {
    ASSERT_TRUE(session.Activate(frame));
    ASSERT_TRUE(session.Key("alt+F4"));
    ASSERT_EQ(session.WaitForExit(ide, 20s), 0);
  };
  const auto fits = [&](WindowId frame, const std::string& shot) {
    const std::optional<Geometry> g = session.WindowGeometry(frame);
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->x >= 0 && g->y >= 0 && g->x + g->width <= 1600 && g->y + g->height <= 1000)
        << g->x << "," << g->y << " " << g->width << "x" << g->height << " " << session.Screenshot(shot + "-off-screen");
    session.Screenshot(shot);
  };
  {
    const auto [ide, frame] = start("fresh", "2");
    ASSERT_NE(frame, 0u);
    fits(frame, "scale2-fresh");
    // The help window, larger by default than the screen at this scale, fits it too.
    ASSERT_TRUE(session.Activate(frame));
    ASSERT_TRUE(session.Key("F1"));
    const std::optional<WindowId> help = session.WaitForWindow("^BrisBASIC Studio2 Help$", 10s);
    ASSERT_TRUE(help) << session.Screenshot("scale2-no-help");
    fits(*help, "scale2-help");
    ASSERT_TRUE(session.Activate(*help));
    ASSERT_TRUE(session.Key("alt+F4"));
    close(ide, frame);
  }
  {
    // A run at scale 1 stores a frame as large as the screen.
    const auto [ide, frame] = start("scale1", "1");
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(testing::Run({"xdotool", "windowmove", std::to_string(frame), "0", "0"}).Ok());
    ASSERT_TRUE(testing::Run({"xdotool", "windowsize", std::to_string(frame), "1600", "980"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return session.WindowGeometry(frame)->height > 900; }, 10s));
    close(ide, frame);
  }
  const auto [ide, frame] = start("restored", "2");
  ASSERT_NE(frame, 0u);
  fits(frame, "scale2-restored");
  close(ide, frame);
}

}  // namespace
}  // namespace desktop::testing
