// The converter as a user tries it on the shipped chips, on a desktop of its
// own: a conversion that leaves an option of the target untranslated shows
// the "Warning!" list and waits for it, and the comparison tells the two
// option sets apart.
#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_session.h"

namespace {

using namespace std::chrono_literals;
using desktop::testing::DesktopSession;
using desktop::testing::ReadFile;

namespace fs = std::filesystem;

const std::string kBin = std::string(STAGE_DIR) + "/Bin/";

TEST(TransomDesktopTest, AnOptionTheTargetAddsIsListedInAWarningThatWaitsForTheUser) {
  DesktopSession session(DesktopSession::Options{DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  const std::string options = session.Home() + "walk.OPT";
  fs::copy_file(kBin + "vk58g21.OPT", options);
  const pid_t transom = session.Start("transom", {kBin + "Trellis", "transom", options, "VK58G21", "VK58G22"});
  ASSERT_GT(transom, 0);
  const std::optional<desktop::testing::WindowId> warning = session.WaitForWindow("^Warning!$", 30s);
  ASSERT_TRUE(warning) << ReadFile(session.LogOf("transom"));
  EXPECT_TRUE(session.Running(transom)) << "the conversion went on without the user";
  session.Screenshot("TransomWarning");
  ASSERT_TRUE(session.Activate(*warning));
  ASSERT_TRUE(session.Key("Return"));
  EXPECT_EQ(session.WaitForExit(transom, 30s), 0) << ReadFile(session.LogOf("transom"));
  EXPECT_NE(ReadFile(session.LogOf("transom")).find("Transom: 0"), std::string::npos);
  EXPECT_NE(ReadFile(options).find("VK58G22"), std::string::npos) << "the file names the target";

  // The target offers more than the source: the sets differ, either way round.
  for (const auto& [first, second] : {std::pair{"VK58G21", "VK58G22"}, std::pair{"VK58G22", "VK58G21"}}) {
    const pid_t compare = session.Start("compare", {kBin + "Trellis", "compare", first, second});
    ASSERT_GT(compare, 0);
    EXPECT_EQ(session.WaitForExit(compare, 30s), 0);
    EXPECT_NE(ReadFile(session.LogOf("compare")).find("CompareMCUOptionSelection: 0"), std::string::npos) << first;
  }
}

}  // namespace
