// Every windowed program, started where its display cannot be reached, says
// that it needs one and ends with 1: Qt never gets to end it with an abort.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "desktop_session.h"

namespace {

using namespace std::chrono_literals;

// Sets (or, with nullopt, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  // The old value is saved before any change, so the destructor can restore it or, if there was
  // none, remove the variable again.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  // Not copyable: a copy's destructor would restore the variable a second time.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(DisplayTest, EveryWindowedProgramSaysItNeedsADisplay) {
  const std::string stage = STAGE_DIR;
  const struct {
    const char* name;
    std::string path;
  } programs[] = {
      {"BrisStudio2", stage + "/BrisStudio2"},
      {"KinemoraIII", stage + "/KinemoraIII"},
      {"Quiver32", stage + "/Bin/Quiver32"},
  };
  // A nullopt field leaves that variable unset. The first place has no platform, so xcb is assumed
  // and the missing DISPLAY is reported. The second names display :65000, which the test expects
  // no server to answer.
  const struct {
    std::optional<std::string> platform, display, wayland;
    const char* why;
  } places[] = {
      {std::nullopt, std::nullopt, std::nullopt, "no display: DISPLAY is not set"},
      {"xcb", ":65000", std::nullopt, "no display: the X server of DISPLAY=:65000 cannot be reached"},
      {"wayland", std::nullopt, std::nullopt, "no display: WAYLAND_DISPLAY is not set"},
  };
  // Each program inherits this environment when it starts; the three ScopedEnv objects undo it at
  // the end of each place.
  for (const auto& place : places) {
    const ScopedEnv platform("QT_QPA_PLATFORM", place.platform);
    const ScopedEnv display("DISPLAY", place.display);
    const ScopedEnv wayland("WAYLAND_DISPLAY", place.wayland);
    for (const auto& program : programs) {
      SCOPED_TRACE(std::string(program.name) + ": " + place.why);
      const desktop::testing::RunResult run = desktop::testing::Run({program.path}, 20s);
      // The check wants exit status 1, not an abort, and the exact DisplayFor line, such as
      // "Quiver32: no display: DISPLAY is not set; it needs a display to run."
      EXPECT_EQ(run.status, 1) << run.output;
      EXPECT_NE(run.output.find(std::string(program.name) + ": " + place.why + "; it needs a display to run."),
                std::string::npos)
          << run.output;
    }
  }
}

}  // namespace
