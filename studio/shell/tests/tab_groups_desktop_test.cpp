// Tab groups on a real X server: the tab menu makes a second group beside the
// first, and the keys then reach the document of the group clicked into.
#include <gtest/gtest.h>

#include <fstream>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

// Places in the frame as it first opens (1024 x 720, file view on the left, terminal on the right).
constexpr int kTabY = 95;
constexpr int kSecondTabX = 540;
constexpr int kRightGroupX = 520;
constexpr int kLeftGroupX = 320;
constexpr int kTextY = 300;

TEST(TabGroupsDesktopTest, TheTabMenuMakesAGroupAndTheClickedGroupGetsTheKeys) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string a = session.Root() + "tmp/a.brb";
  const std::string b = session.Root() + "tmp/b.brb";
  std::ofstream(a) << "PRINT 1\r\n";
  std::ofstream(b) << "PRINT 2\r\n";
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", a});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  // A second start hands b.brb to the running IDE and ends.
  const pid_t second = session.Start("second", {std::string(STAGE_DIR) + "/BrisStudio2", b});
  ASSERT_GT(second, 0);
  ASSERT_TRUE(WaitUntil([&] { return !session.Running(second); }, kStartLimit)) << ReadFile(session.LogOf("second"));
  ASSERT_TRUE(session.Activate(*frame));
  EXPECT_FALSE(session.Screenshot("tab_groups_before").empty());

  // The second tab's menu: "New &Vertical Tab Group" puts b.brb in a group on the right.
  ASSERT_TRUE(session.Click(*frame, kSecondTabX, kTabY, 3));
  ASSERT_TRUE(session.Key("v"));
  EXPECT_FALSE(session.Screenshot("tab_groups_vertical").empty());

  // A click into the right group, then typing and Ctrl+S: b.brb takes the text, a.brb stays.
  ASSERT_TRUE(session.Click(*frame, kRightGroupX, kTextY));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Type("' right"));
  ASSERT_TRUE(session.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(b, "' right", 10s, 1)) << ReadFile(b);
  EXPECT_EQ(ReadFile(a), "PRINT 1\r\n");
  // The left group still shows a.brb: a click there gives it the keys. Without a second group the
  // right-clicked b.brb would fill the whole area and take this text too.
  ASSERT_TRUE(session.Click(*frame, kLeftGroupX, kTextY));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Type("' left"));
  ASSERT_TRUE(session.Key("ctrl+s"));
  EXPECT_TRUE(WaitForText(a, "' left", 10s, 1)) << ReadFile(a) << "\n" << session.Screenshot("tab_groups_no_left");
  EXPECT_EQ(ReadFile(b).find("' left"), std::string::npos) << ReadFile(b);
  EXPECT_FALSE(session.Screenshot("tab_groups_typed").empty());
  EXPECT_TRUE(session.Running(ide));
}

}  // namespace
}  // namespace desktop::testing
