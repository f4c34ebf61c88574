// A user who may not write the installation opens one of its examples from
// File > Example: the file of another user is seen as write-protected and the
// user is asked about it. Kept read-only, the example is never changed, so a
// Build saves nothing and builds the installed file as it is.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop_session.h"
#include "simboard_process.h"

namespace desktop::testing {
namespace {

namespace fs = std::filesystem;

// Folders of a user who is not root, for a program started as that user.
class OtherUser {
 public:
  // With `documents` the user's home holds a Documents folder.
  explicit OtherUser(bool documents) {
    const passwd* user = ::getpwnam("nobody");
    if (!user || ::geteuid() != 0) return;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    std::string pattern = (fs::temp_directory_path() / "bris-user-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern + "/";
    for (const char* sub : {"", "home", "home/Documents", "config", "runtime", "tmp"}) {
      if (!documents && std::string(sub) == "home/Documents") continue;
      fs::create_directories(root_ + sub);
      if (::chown((root_ + sub).c_str(), uid_, gid_) != 0) return;
      ::chmod((root_ + sub).c_str(), 0700);
    }
    ::chmod(root_.c_str(), 0755);
    ok_ = true;
  }
  ~OtherUser() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  bool Ok() const { return ok_; }
  std::string Home() const { return root_ + "home/"; }
  std::string Documents() const { return root_ + "home/Documents/"; }
  // `argv` run as the user, in their folders, on the session's display.
  std::vector<std::string> As(const std::vector<std::string>& argv) const {
    std::vector<std::string> all = {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_),
                                    "--clear-groups", "env", "HOME=" + root_ + "home",
                                    "XDG_CONFIG_HOME=" + root_ + "config", "XDG_RUNTIME_DIR=" + root_ + "runtime",
                                    "TMP=" + root_ + "tmp", "TMPDIR=" + root_ + "tmp"};
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
  }

 private:
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string root_;
  bool ok_ = false;
};

// Waits for the IDE's dialog with this title, takes its picture and answers it with `keys`.
void Answer(const DesktopSession& session, const std::string& title, const std::string& keys, const std::string& shot) {
  const std::optional<WindowId> dialog = session.WaitForWindow(title, 20s);
  ASSERT_TRUE(dialog) << session.Screenshot(shot + "-missing") << "\n" << ReadFile(session.LogOf("ide"));
  session.Screenshot(shot);
  ASSERT_TRUE(session.Activate(*dialog));
  ASSERT_TRUE(session.Key(keys));
}

// The same with and without a Documents folder.
class ReadOnlyExampleDesktopTest : public ::testing::TestWithParam<bool> {};

TEST_P(ReadOnlyExampleDesktopTest, AnExampleOfAnInstallationNotOursIsBuiltAsItIs) {
  const std::string shot = GetParam() ? "readonly-example" : "readonly-example-no-documents";
  OtherUser user(GetParam());
  if (!user.Ok()) GTEST_SKIP() << "acting as another user needs root and the user nobody";
  const std::string example = std::string(STAGE_DIR) + "/Example/BusLogger.brb";
  ASSERT_TRUE(fs::exists(example));
  const std::string shipped = ReadFile(example);
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();
  ::setenv("BRIS_BOARD", "sim", 1);
  const std::shared_ptr<void> unsetBoard(nullptr, [](void*) { ::unsetenv("BRIS_BOARD"); });

  // The board listens in the user's own endpoint folder, where their IDE looks for it.
  const std::string boardLog = user.Home() + "board.log";
  ASSERT_GT(session.Start("board", user.As({SIMBOARD, "--id", "1", "--log", boardLog})), 0);
  ASSERT_TRUE(WaitForText(session.LogOf("board"), "simboard: ready", 10s)) << ReadFile(session.LogOf("board"));

  const pid_t ide = session.Start("ide", user.As({std::string(STAGE_DIR) + "/BrisStudio2"}));
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));

  // File > Example > Basic > the first example.
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("e"));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.Key("Return"));
  Answer(session, "^Overwrite Confirm Dialog$", "alt+n", shot + "-question");
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(session.WaitForNoWindow("^Overwrite Confirm Dialog$", 10s));
  ASSERT_TRUE(session.WaitForWindow("^BrisBASIC Studio$", 10s));
  session.Screenshot(shot + "-opened");

  // The example is not changed, so Build writes nothing: no name is asked for
  // and the installed file itself is built.
  ASSERT_TRUE(session.Activate(*frame));
  ASSERT_TRUE(session.Key("ctrl+F7"));
  // It is built and downloaded; the installation is left as it was and nothing was copied.
  EXPECT_TRUE(WaitUntil([&] { return simboard::testing::CompletedDownloads(ReadFile(boardLog)) >= 1; }, 90s))
      << session.Screenshot(shot + "-not-built") << ReadFile(boardLog) << ReadFile(session.LogOf("ide"));
  session.Screenshot(shot + "-built");
  EXPECT_FALSE(session.WaitForWindow("^Save As$", 0s)) << session.Screenshot(shot + "-save-as");
  EXPECT_EQ(ReadFile(example), shipped);
  EXPECT_FALSE(fs::exists(user.Documents() + "BusLogger.brb"));
  session.Stop(ide);
}

INSTANTIATE_TEST_SUITE_P(Documents, ReadOnlyExampleDesktopTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithDocuments" : "WithoutDocuments";
                         });

}  // namespace
}  // namespace desktop::testing
