// A user who may not write the installation opens one of its examples from
// File > Example: the file of another user is seen as write-protected and the
// user is asked about it, so that a later save goes to a name of their own.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

namespace fs = std::filesystem;

// Folders of a user who is not root, for a program started as that user.
class OtherUser {
 public:
  OtherUser() {
    const passwd* user = ::getpwnam("nobody");
    if (!user || ::geteuid() != 0) return;
    uid_ = user->pw_uid;
    gid_ = user->pw_gid;
    std::string pattern = (fs::temp_directory_path() / "bris-user-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern + "/";
    for (const char* sub : {"", "home", "home/Documents", "config", "runtime", "tmp"}) {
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

TEST(ReadOnlyExampleDesktopTest, AnExampleOfAnInstallationNotOursOpensWriteProtected) {
  OtherUser user;
  if (!user.Ok()) GTEST_SKIP() << "acting as another user needs root and the user nobody";
  const std::string example = STAGE_DIR "/Example/BusLogger.brb";
  ASSERT_TRUE(fs::exists(example));
  DesktopSession session({DESKTOP_SHOTS});
  ASSERT_TRUE(session.Ready()) << session.Error();

  const pid_t ide = session.Start("ide", user.As({STAGE_DIR "/BrisStudio2"}));
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));

  // File > Example > Basic > the first example.
  ASSERT_TRUE(session.Key("alt+f"));
  ASSERT_TRUE(session.Key("e"));
  ASSERT_TRUE(session.Key("Return"));
  ASSERT_TRUE(session.Key("Return"));
  const std::optional<WindowId> question = session.WaitForWindow("^Overwrite Confirm Dialog$", 20s);
  ASSERT_TRUE(question) << session.Screenshot("readonly-example-no-question") << "\n" << ReadFile(session.LogOf("ide"));
  session.Screenshot("readonly-example-question");
  ASSERT_TRUE(session.Activate(*question));
  ASSERT_TRUE(session.Key("alt+n"));
  ASSERT_TRUE(session.WaitForNoWindow("^Overwrite Confirm Dialog$", 10s));
  EXPECT_TRUE(session.WaitForWindow("^BrisBASIC Studio$", 10s));
  session.Screenshot("readonly-example-opened");

  session.Stop(ide);
}

}  // namespace
}  // namespace desktop::testing
