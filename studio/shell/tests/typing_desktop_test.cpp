// Typing into the source window on a real X server, as fast as a user types:
// no key is lost, also where a completion list opens and closes between them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 30s;
constexpr int kLines = 60;
constexpr char kLine[] = "arm.SetSpeed(, 40)";

// "arm." opens the methods' list, "SetSpeed" selects one, "(" puts it in and
// closes the list; the keys right behind it go to the text.
TEST(TypingDesktopTest, KeysRightAfterTheCompletionListClosesReachTheText) {
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string source = session.Home() + "fast.brb";
  std::ofstream(source, std::ios::binary) << "Peripheral arm As Servo16 @ 3\r\nSub Main()\r\nEnd Sub\r\n";
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2", source});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));
  ASSERT_TRUE(session.Click(*frame, 512, 330));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Key("Down"));
  ASSERT_TRUE(session.Key("End"));
  ASSERT_TRUE(session.Key("Return"));
  for (int i = 0; i < kLines; ++i) {
    ASSERT_TRUE(session.Type(kLine, 5));
    ASSERT_TRUE(session.Key("Return"));
  }
  session.Screenshot("typing_fast");
  ASSERT_TRUE(session.Key("ctrl+s"));
  ASSERT_TRUE(WaitForText(source, "End Sub", 10s)) << ReadFile(source);
  ASSERT_TRUE(WaitUntil([&] { return CountOf(ReadFile(source), "\r\n") >= kLines + 3; }, 10s)) << ReadFile(source);

  std::istringstream lines(ReadFile(source));
  std::string line;
  int whole = 0;
  std::string others;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    const std::string text = start == std::string::npos ? std::string() : line.substr(start);
    if (text == kLine) ++whole;
    else if (text.rfind("arm.", 0) == 0 || text.empty()) others += line + "\n";
  }
  EXPECT_EQ(whole, kLines) << "lines typed otherwise:\n" << others;
  EXPECT_TRUE(session.Running(ide));
}

}  // namespace
}  // namespace desktop::testing
