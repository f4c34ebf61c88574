// The desktop session itself: its own display and folders for what it starts,
// the test run's environment back afterwards, and real key input reaching a
// real program's windows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "desktop_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>

namespace desktop::testing {
namespace {

DesktopSession::Options Shots() { return {DESKTOP_SHOTS}; }

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

TEST(DesktopSessionTest, ProgramsRunOnTheSessionsDisplayWithPrivateFoldersAndTheEnvironmentComesBack) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string home = Env("HOME");
  const std::string display = Env("DISPLAY");
  {
    DesktopSession a(Shots());
    ASSERT_TRUE(a.Ready()) << a.Error();
    DesktopSession b(Shots());  // a parallel run of the same tests
    ASSERT_TRUE(b.Ready()) << b.Error();
    EXPECT_NE(a.Display(), b.Display());
    EXPECT_NE(a.Root(), b.Root());

    const std::string work = b.Root() + "tmp";
    const pid_t pid = b.Start("env", {"sh", "-c", "pwd; env"}, work);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(b.WaitForExit(pid, 10s), 0);
    const std::string seen = ReadFile(b.LogOf("env"));
    for (const std::string& line : {work + "\n", "DISPLAY=" + b.Display() + "\n", "HOME=" + b.Root() + "home\n",
                                    "XDG_RUNTIME_DIR=" + b.Root() + "runtime\n",
                                    "XDG_CONFIG_HOME=" + b.Root() + "config\n", "TMP=" + b.Root() + "tmp\n"}) {
      EXPECT_NE(seen.find(line), std::string::npos) << line << " not in:\n" << seen;
    }
    EXPECT_EQ(seen.find("QT_QPA_PLATFORM"), std::string::npos) << seen;
  }
  EXPECT_EQ(Env("QT_QPA_PLATFORM"), "offscreen");
  EXPECT_EQ(Env("HOME"), home);
  EXPECT_EQ(Env("DISPLAY"), display);
  ::unsetenv("QT_QPA_PLATFORM");
}

TEST(DesktopSessionTest, KeysReachTheRealProgramAndItsWindowsAreFoundByTitle) {
  DesktopSession session(Shots());
  ASSERT_TRUE(session.Ready()) << session.Error();
  const pid_t ide = session.Start("ide", {std::string(STAGE_DIR) + "/BrisStudio2"});
  ASSERT_GT(ide, 0);
  const std::optional<WindowId> frame = session.WaitForWindow("^BrisBASIC Studio$", kStartLimit);
  ASSERT_TRUE(frame) << ReadFile(session.LogOf("ide"));
  ASSERT_TRUE(session.Activate(*frame));
  const std::optional<Geometry> place = session.WindowGeometry(*frame);
  ASSERT_TRUE(place);
  EXPECT_GT(place->width, 300);

  // Help > About through the keyboard, then Escape closes it again.
  ASSERT_TRUE(session.Key("alt+h"));
  ASSERT_TRUE(session.Key("a"));
  const std::optional<WindowId> about = session.WaitForWindow("^About BrisStudio$", 10s);
  ASSERT_TRUE(about);
  EXPECT_EQ(session.Title(*about), "About BrisStudio");
  const std::string shot = session.Screenshot("desktop_session_about");
  ASSERT_FALSE(shot.empty());
  EXPECT_EQ(ReadFile(shot).substr(1, 3), "PNG");
  ASSERT_TRUE(session.Key("Escape"));
  EXPECT_TRUE(session.WaitForNoWindow("^About BrisStudio$", 10s));
  EXPECT_TRUE(session.Running(ide));
}

// A key repeats only when pressed again: a press held long by a busy machine types once.
TEST(DesktopSessionTest, KeysDoNotRepeatByThemselves) {
  DesktopSession session(Shots());
  ASSERT_TRUE(session.Ready()) << session.Error();
  Display* display = XOpenDisplay(session.Display().c_str());
  ASSERT_NE(display, nullptr);
  XKeyboardState state{};
  XGetKeyboardControl(display, &state);
  EXPECT_EQ(state.global_auto_repeat, AutoRepeatModeOff);
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  ASSERT_NE(keyboard, nullptr);
  ASSERT_EQ(XkbGetControls(display, XkbAllControlsMask, keyboard), Success);
  EXPECT_EQ(keyboard->ctrls->enabled_ctrls & XkbRepeatKeysMask, 0u);
  XkbFreeKeyboard(keyboard, 0, True);
  XCloseDisplay(display);
}

// The keys of a test change nothing of the keyboard that the programs and the
// window manager know: a change would make the window manager take its key
// bindings (Alt+F4) again, and a key pressed meanwhile would reach no binding.
TEST(DesktopSessionTest, KeysLeaveTheKeyboardMapAsTheWindowManagerFoundIt) {
  DesktopSession session(Shots());
  ASSERT_TRUE(session.Ready()) << session.Error();
  // A client of the core protocol, as the window manager is: it hears of a change as MappingNotify.
  XkbIgnoreExtension(True);
  Display* display = XOpenDisplay(session.Display().c_str());
  XkbIgnoreExtension(False);
  ASSERT_NE(display, nullptr);
  XSync(display, False);
  ASSERT_TRUE(session.Type("' edit"));
  ASSERT_TRUE(session.Key("alt+F4"));
  XSync(display, False);
  int changes = 0;
  for (XEvent event; XCheckTypedEvent(display, MappingNotify, &event);) ++changes;
  EXPECT_EQ(changes, 0);
  XCloseDisplay(display);
}

// A program's start-up logo takes the program's name when it has no title of
// its own, which is also the title of the program's message boxes: a test
// that waits for a box finds the box, never the logo shown beside it.
TEST(DesktopSessionTest, AWindowSoughtByTitleIsNeverAStartUpLogo) {
  DesktopSession session(Shots());
  ASSERT_TRUE(session.Ready()) << session.Error();
  Display* display = XOpenDisplay(session.Display().c_str());
  ASSERT_NE(display, nullptr);
  const auto show = [&](const char* type) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XStoreName(display, window, "Logo and Box");
    const Atom kind = XInternAtom(display, type, False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&kind), 1);
    XMapWindow(display, window);
    return window;
  };
  const Window logo = show("_NET_WM_WINDOW_TYPE_SPLASH");
  const Window box = show("_NET_WM_WINDOW_TYPE_DIALOG");
  XSync(display, False);
  const auto viewable = [&](Window window) {
    XWindowAttributes seen{};
    return XGetWindowAttributes(display, window, &seen) && seen.map_state == IsViewable;
  };
  ASSERT_TRUE(WaitUntil([&] { return viewable(logo) && viewable(box); }, 10s));
  EXPECT_EQ(session.FindWindows("^Logo and Box$"), std::vector<WindowId>{box});
  EXPECT_EQ(session.WaitForWindow("^Logo and Box$", 10s), std::optional<WindowId>(box));
  XDestroyWindow(display, box);
  XSync(display, False);
  EXPECT_TRUE(session.WaitForNoWindow("^Logo and Box$", 10s)) << "the logo was taken for a box";
  XCloseDisplay(display);
}

// A test that dies (Ctrl+C, a time limit) takes its X server, its window
// manager and the programs it started with it: none runs on for nobody.
TEST(DesktopSessionTest, ATestThatDiesTakesItsServerWindowManagerAndProgramsWithIt) {
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // The dying test: a session and a program of it, then it waits to be killed.
    DesktopSession session(Shots());
    // Its folder, for the test to remove: the session's destructor never runs.
    const std::string told =
        (session.Ready() && session.Start("sleeper", {"sleep", "600"}) > 0 ? "y" : "n") + session.Root() + "\n";
    [[maybe_unused]] const ssize_t written = ::write(ready[1], told.data(), told.size());
    for (;;) ::pause();
  }
  ::close(ready[1]);
  std::string told;
  const auto deadline = std::chrono::steady_clock::now() + 2 * kStartLimit;
  for (char chunk[256]; told.find('\n') == std::string::npos;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{ready[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) != 1) break;
    const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
    if (got <= 0) break;
    told.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(ready[0]);
  // Its children, each held by a descriptor before the test dies, so the number stays theirs.
  std::vector<std::pair<std::string, int>> children;
  std::istringstream list(ReadFile("/proc/" + std::to_string(test) + "/task/" + std::to_string(test) + "/children"));
  for (pid_t pid; list >> pid;) {
    const int held = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    std::string name = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    if (held >= 0) children.emplace_back(name, held);
  }
  ::kill(test, SIGKILL);
  ::waitpid(test, nullptr, 0);
  if (told.size() > 2 && told.back() == '\n') std::filesystem::remove_all(told.substr(1, told.size() - 2));
  ASSERT_TRUE(told.starts_with("y"));
  EXPECT_GE(children.size(), 3u);  // the server, the window manager and the program
  for (const auto& [name, held] : children) {
    pollfd ended{held, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 10000), 1) << name << " runs on";
    ::close(held);
  }
}

}  // namespace
}  // namespace desktop::testing
