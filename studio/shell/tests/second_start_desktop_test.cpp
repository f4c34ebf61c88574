// A second start of the IDE on a real X server while the running IDE does not
// answer (stopped, as a hung one would be): the start says so in a box, runs
// in its place with the file, which the user edits and saves there, and the
// stopped IDE, going on, opens nothing of what it was sent; closed, it leaves
// the new IDE to serve the starts that come later.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kFrameTitle[] = "^BrisBASIC Studio$";
constexpr char kBoxTitle[] = "^BrisBASIC Studio2$";
// The start's wait for an answer, and the time it then needs to come up.
constexpr auto kBoxLimit = 15s + kStartLimit;
constexpr auto kWindowLimit = 20s;
constexpr char kTyped[] = "' typed into the new IDE";
// From the frame's top left corner at the size it first opens with (1024 x 720):
// in a document's text, below its lines.
constexpr int kTextX = 500, kTextY = 300;

TEST(SecondStartDesktopTest, AFirstThatDoesNotAnswerLeavesTheFileToANewIdeThatSaysSo) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string ide = std::string(STAGE_DIR) + "/BrisStudio2";
  const pid_t first = session.Start("first", {ide});
  ASSERT_GT(first, 0);
  const std::optional<WindowId> firstFrame = session.WaitForWindow(kFrameTitle, kStartLimit);
  ASSERT_TRUE(firstFrame) << ReadFile(session.LogOf("first"));
  // Its window is up: it serves later starts. Stopped now, it answers none.
  ASSERT_EQ(::kill(first, SIGSTOP), 0);
  struct GoOn {
    pid_t pid;
    ~GoOn() { ::kill(pid, SIGCONT); }
  } goOn{first};

  const std::string path = session.Root() + "tmp/clicked.brb";
  std::ofstream(path, std::ios::binary) << "PRINT 1\r\n";
  const pid_t second = session.Start("second", {ide, path});
  ASSERT_GT(second, 0);
  const std::optional<WindowId> box = session.WaitForWindow(kBoxTitle, kBoxLimit);
  ASSERT_TRUE(box) << "the start said nothing: " << ReadFile(session.LogOf("second"));
  session.Screenshot("second-start-unanswered");
  const std::string said = ReadFile(session.LogOf("second"));
  EXPECT_NE(said.find("does not answer"), std::string::npos) << said;
  EXPECT_NE(said.find(path + " was opened in this new BrisBASIC Studio2."), std::string::npos) << said;
  ASSERT_TRUE(session.Activate(*box));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.WaitForNoWindow(kBoxTitle, kWindowLimit));

  // The new IDE holds the file: what the user types there is saved into it.
  WindowId newFrame = 0;
  ASSERT_TRUE(WaitUntil([&] {
    for (const WindowId frame : session.FindWindows(kFrameTitle))
      if (frame != *firstFrame) newFrame = frame;
    return newFrame != 0;
  }, kWindowLimit));
  ASSERT_TRUE(session.Activate(newFrame));
  ASSERT_TRUE(session.Click(newFrame, kTextX, kTextY));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Type(kTyped));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(path, kTyped, 10s)) << ReadFile(path);
  EXPECT_TRUE(session.Running(second));
  // A document's text area, as it looks in the new IDE.
  const std::optional<std::uint32_t> white = session.PixelColor(newFrame, kTextX, kTextY);
  ASSERT_EQ(white, std::optional<std::uint32_t>(0xFFFFFF));

  // The stopped IDE goes on: it paints again and takes the user's keys (its
  // File menu opens and closes), and it has opened no document: where a
  // document's white text area would be, its empty document area stays grey.
  ASSERT_EQ(::kill(first, SIGCONT), 0);
  ASSERT_TRUE(session.Activate(*firstFrame));
  const auto documentArea = [&] { return session.PixelColor(*firstFrame, kTextX, kTextY); };
  ASSERT_TRUE(WaitUntil([&] { return documentArea().value_or(0) != 0; }, kWindowLimit)) << "it does not paint again";
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("Escape"));
  ASSERT_TRUE(session.Key("Escape"));
  session.Screenshot("second-start-first-goes-on");
  EXPECT_NE(documentArea(), white) << "the first opened the file too";
  EXPECT_TRUE(session.Running(first));

  // Closed by the user, it leaves the new IDE to serve later starts: a third
  // start hands its file over there and ends.
  ASSERT_TRUE(session.Activate(*firstFrame));
  ASSERT_TRUE(session.Key("alt+F4"));
  ASSERT_EQ(session.WaitForExit(first, kWindowLimit), 0) << ReadFile(session.LogOf("first"));
  const std::string later = session.Root() + "tmp/later.brb";
  std::ofstream(later, std::ios::binary) << "PRINT 2\r\n";
  const pid_t third = session.Start("third", {ide, later});
  ASSERT_GT(third, 0);
  EXPECT_EQ(session.WaitForExit(third, kWindowLimit), 0) << "it ran as a third IDE: " << ReadFile(session.LogOf("third"));
  EXPECT_EQ(session.FindWindows(kFrameTitle), std::vector<WindowId>{newFrame});
}

}  // namespace
}  // namespace desktop::testing
