// The frame's keys on a real X server: F6 and Shift+F6, and the file type a
// start registers in the user's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_session.h"

namespace desktop::testing {
namespace {

using namespace std::chrono_literals;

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
  const pid_t ide = session.Start("ide", {STAGE_DIR "/BrisStudio2", source});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));

  // The start made the type known to the desktop.
  const std::string entry = session.Root() + "data/applications/brisvane-brisstudio2.desktop";
  ASSERT_TRUE(WaitForText(entry, "MimeType=text/x-brisbasic;", 10s, 1)) << ReadFile(entry);
  EXPECT_NE(ReadFile(session.Root() + "data/mime/globs2").find("text/x-brisbasic:*.brb"), std::string::npos);

  // A click into the source window gives it the keys; F6 takes them to the file view's filter and
  // Shift+F6 brings them back. The shot shows "' two!" in the source and "zz" in the filter.
  ASSERT_TRUE(session.Click(*frame, 500, 300));
  ASSERT_TRUE(session.Key("ctrl+Home"));
  ASSERT_TRUE(session.Type("' two"));
  ASSERT_TRUE(session.Key("F6"));
  ASSERT_TRUE(session.Type("zz"));
  ASSERT_TRUE(session.Key("shift+F6"));
  ASSERT_TRUE(session.Type("!"));
  EXPECT_FALSE(session.Screenshot("frame_f6").empty());
  EXPECT_TRUE(session.Running(ide));
}

}  // namespace
}  // namespace desktop::testing
