// The option dialog as a user meets it, on a desktop of its own and with real
// keys: Return presses the default OK wherever the focus stands in the
// dialog, and an OK whose option file cannot be written ends the run with a
// failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_session.h"

namespace {

namespace dt = desktop::testing;
using namespace std::chrono_literals;

const std::string kBin = std::string(STAGE_DIR) + "/Bin/";
const char kDialog[] = "^Configuration Options for VK58G21";

TEST(MicFigDesktopTest, ReturnPressesOkWhereverTheFocusStands) {
  dt::DesktopSession session(dt::DesktopSession::Options{DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // before Return; the dialog opens with the focus in the option list
  };
  const Case cases[] = {{"list", {}}, {"down", {"Down", "Down"}}, {"tab", {"Tab"}}};
  for (const Case& c : cases) {
    const std::string options = session.Home() + c.name + ".OPT";
    const pid_t micfig = session.Start(c.name, {kBin + "Trellis", "micfig", "VK58G21", options});
    ASSERT_GT(micfig, 0);
    const auto dialog = session.WaitForWindow(kDialog, 30s);
    ASSERT_TRUE(dialog) << dt::ReadFile(session.LogOf(c.name));
    ASSERT_TRUE(session.Activate(*dialog));
    for (const std::string& key : c.keys) ASSERT_TRUE(session.Key(key));
    session.Screenshot(std::string("MicFigReturn-") + c.name);
    ASSERT_TRUE(session.Key("Return"));
    const std::optional<int> status = session.WaitForExit(micfig, 20s);
    if (!status) session.Stop(micfig);
    EXPECT_EQ(status, 0) << c.name << ": Return did not press OK";
    EXPECT_NE(dt::ReadFile(session.LogOf(c.name)).find("MicFig: 1"), std::string::npos) << c.name;
    EXPECT_TRUE(std::filesystem::exists(options)) << c.name;
  }
}

TEST(MicFigDesktopTest, AnOkWhoseWriteFailsEndsWithAFailure) {
  dt::DesktopSession session(dt::DesktopSession::Options{DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string options = session.Home() + "full.OPT";
  // A disk that takes no more bytes: the write fails with "File too large".
  const pid_t micfig = session.Start(
      "full", {"/bin/sh", "-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" \"$@\"", kBin + "Trellis", "micfig",
               "VK58G21", options});
  ASSERT_GT(micfig, 0);
  const auto dialog = session.WaitForWindow(kDialog, 30s);
  ASSERT_TRUE(dialog) << dt::ReadFile(session.LogOf("full"));
  ASSERT_TRUE(session.Activate(*dialog));
  ASSERT_TRUE(session.Key("alt+o"));
  // The write's message comes up over the dialog, under the dialog's title.
  ASSERT_TRUE(dt::WaitUntil([&] { return session.FindWindows(kDialog).size() == 2; }, 20s))
      << dt::ReadFile(session.LogOf("full"));
  session.Screenshot("MicFigWriteFailed");
  ASSERT_TRUE(session.Key("Return"));
  const std::optional<int> status = session.WaitForExit(micfig, 20s);
  if (!status) session.Stop(micfig);
  // Its output cannot reach its log under the limit either: the status says it all.
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(std::filesystem::exists(options));
}

}  // namespace
