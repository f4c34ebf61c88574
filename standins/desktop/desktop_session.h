// A user's desktop for tests that drive the real programs: a virtual X server
// on a display number nobody else uses, a light window manager on it, and a
// private home (HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, TMP) for everything the
// test starts. Input goes through the X server (XTest, as a user's would);
// windows are found by title; every wait has a limit.
//
// While a session lives it owns this process's environment: DISPLAY and the
// private folders are set, QT_QPA_PLATFORM is removed, so that helpers that
// start programs themselves (the simulated board, plat::ChildProcess) land in
// the same session. The destructor ends what the session started and puts the
// environment back.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop::testing {

using namespace std::chrono_literals;

using WindowId = unsigned long;

inline constexpr std::chrono::milliseconds kStartLimit{20000};

// What a run of a helper program gave: its exit status (-1: it did not end in
// time or could not start) and what it wrote to its output.
struct RunResult {
  int status = -1;
  std::string output;
  bool Ok() const { return status == 0; }
};

// Runs `argv` to its end (bounded), with this process's environment.
RunResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit = 10s);

// Polls `done` until it holds or `limit` passes; true when it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

std::string ReadFile(const std::string& path);
std::size_t CountOf(const std::string& text, const std::string& needle);
// Waits until the file holds `needle` at least `times` times.
bool WaitForText(const std::string& path, const std::string& needle, std::chrono::milliseconds limit,
                 std::size_t times = 1);

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class DesktopSession {
 public:
  struct Options {
    std::string shotsFolder;  // where Screenshot() writes; empty: the session's folder
    std::string screen = "1280x1024x24";
  };
  DesktopSession();
  explicit DesktopSession(const Options& options);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // True once the X server and the window manager run; otherwise Error() says why.
  bool Ready() const { return ready_; }
  const std::string& Error() const { return error_; }
  const std::string& Display() const { return display_; }  // ":<n>"
  // The session's private folder (ends in '/'): home/, runtime/, config/, tmp/, logs.
  const std::string& Root() const { return root_; }
  std::string Home() const { return root_ + "home/"; }

  // Starts a program in the session, in its own process group, its output to
  // Root() + "<name>.log". Returns the pid, or -1. Like the X server and the
  // window manager, it is killed when the thread that started it (the test's
  // main thread) ends, however the test ends.
  pid_t Start(const std::string& name, const std::vector<std::string>& argv, const std::string& workingFolder = "");
  std::string LogOf(const std::string& name) const { return root_ + name + ".log"; }
  bool Running(pid_t pid);
  // Waits for a program of the session to end; its exit status, or nullopt.
  std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit);
  // Ends one program (its whole group) and reaps it.
  void Stop(pid_t pid);

  // Visible windows whose title matches the regular expression; a start-up
  // logo (a splash window) is never one of them.
  std::vector<WindowId> FindWindows(const std::string& titlePattern) const;
  std::optional<WindowId> WaitForWindow(const std::string& titlePattern, std::chrono::milliseconds limit) const;
  bool WaitForNoWindow(const std::string& titlePattern, std::chrono::milliseconds limit) const;
  std::string Title(WindowId window) const;
  std::optional<Geometry> WindowGeometry(WindowId window) const;
  // Raises and focuses a window and waits until it has the focus.
  bool Activate(WindowId window) const;
  std::optional<WindowId> ActiveWindow() const;

  // Real input through the X server, into whatever has the focus.
  bool Click(WindowId window, int x, int y, int button = 1) const;  // x, y inside the window
  bool DoubleClick(WindowId window, int x, int y) const;
  bool Key(const std::string& keys) const;                           // xdotool names: "ctrl+s", "F7"
  bool Type(const std::string& text, int delayMs = 20) const;  // delayMs between two keys
  // Types a path into the file dialog titled `titlePattern` once it comes up,
  // confirms it with Return and waits until the dialog has gone.
  bool AnswerFileDialog(const std::string& titlePattern, const std::string& path,
                        std::chrono::milliseconds limit) const;
  // Drags files from a file manager's window of the session's own and drops
  // them on a window at x, y (inside it), releasing once the window has said
  // it takes them. True when the drop was taken; otherwise `why` says what happened.
  bool DropFiles(const std::vector<std::string>& paths, WindowId window, int x, int y, std::string* why = nullptr);

  // The brightness (0 black .. 1 white) of the darkest pixel in an area of a
  // window (x, y inside it): text shown there makes it dark. Nullopt when it cannot be read.
  std::optional<double> Darkest(WindowId window, const Geometry& area) const;
  // The colour (0xRRGGBB) of one pixel of a window, x, y inside it; nullopt when it cannot be read.
  std::optional<std::uint32_t> PixelColor(WindowId window, int x, int y) const;
  // The colours of the window's pixels at fractions of its width and height
  // ({0, 0.5} is the middle of its left edge), read in one quick look: a
  // window shown for a moment is read while it lasts. Nullopt when it cannot be read.
  std::optional<std::vector<std::uint32_t>> PixelColors(WindowId window,
                                                        const std::vector<std::pair<double, double>>& places) const;
  // The managed windows from the bottom of the stack to its top, as the window manager keeps them.
  std::vector<WindowId> StackingOrder() const;
  // Records every stacking order the window manager announces from now on, so
  // that a window that lives for a moment is seen too; true once it records.
  bool WatchStacking();
  // The orders recorded so far, oldest first (the one at the start of the watch first).
  std::vector<std::vector<WindowId>> StackingHistory() const;
  // The windows that came up in the orders recorded since the first `from`
  // (those the order before them did not hold), each with whether it stood
  // above `window` in every order that held both: a box of a moment counts.
  std::vector<std::pair<WindowId, bool>> CameAbove(WindowId window, std::size_t from) const;
  // The whole screen as PNG into the shots folder; the path, or empty.
  std::string Screenshot(const std::string& name) const;

 private:
  bool StartServer(const std::string& screen, int attempt);
  bool TakeTheKeyboardMap();
  bool StartWindowManager();
  bool TurnKeyRepeatOff();
  void SetEnvironment(const std::string& name, const char* value);
  RunResult Tool(std::vector<std::string> argv, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  bool ready_ = false;
  std::string error_;
  std::string root_;
  std::string display_;
  std::string shots_;
  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::vector<pid_t> started_;
  int dragSources_ = 0;  // drag sources started, for their logs' names
  std::map<pid_t, int> ended_;  // exit statuses of programs that ended, not yet reaped (Stop reaps them)
  std::map<std::string, std::optional<std::string>> savedEnvironment_;
};

}  // namespace desktop::testing
