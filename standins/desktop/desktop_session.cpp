#include "desktop_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollStep = 50ms;
constexpr auto kStopLimit = 5s;
// Display numbers the sessions choose from: clear of the low ones people use by hand.
constexpr int kFirstDisplay = 200;
constexpr int kDisplayRange = 700;
constexpr int kDisplayTries = 40;
constexpr int kSessionTries = 3;

std::vector<char*> ArgPointers(std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (std::string& a : argv) out.push_back(a.data());
  out.push_back(nullptr);
  return out;
}

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

int SignalledStatus(const siginfo_t& info) {
  return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

// Waits up to `limit` for a child to end; its status (a signal gives 128 + n),
// or nullopt. Unless `reap`, the child stays a zombie, which keeps its process
// id and group id from being given to another process meanwhile.
std::optional<int> WaitEnded(pid_t pid, std::chrono::milliseconds limit, bool reap) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | (reap ? 0 : WNOWAIT)) != 0) return -1;
    if (info.si_pid == pid) return SignalledStatus(info);
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

std::optional<int> Reap(pid_t pid, std::chrono::milliseconds limit) { return WaitEnded(pid, limit, true); }

// Ends a child's process group: politely first, then for good. The leader is
// reaped last: a group signalled after that could be another process's, once
// its number is handed out again (sessions of other tests run beside this one).
std::optional<int> EndGroup(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  ::kill(-pid, SIGTERM);
  if (!WaitEnded(pid, kStopLimit, false)) {
    ::kill(-pid, SIGKILL);
    WaitEnded(pid, kStopLimit, false);
  }
  ::kill(-pid, SIGKILL);  // whatever of the group outlived its leader
  return Reap(pid, kStopLimit);
}

struct Spawn {
  std::vector<std::string> argv;
  std::string workingFolder;
  int outputFd = -1;      // stdout and stderr; -1: /dev/null
  int extraFd = -1;       // passed on as `extraTarget`
  int extraTarget = -1;
  // Sent to the child when the thread that started it ends: the test
  // process's main thread, so a test that dies (Ctrl+C, a time limit) takes
  // its X server, window manager and programs with it.
  int endWithTest = SIGKILL;
};

// Puts `fd` at `target` for the program to come, kept open across exec even
// when it is there already (dup2 onto itself keeps close-on-exec).
bool Place(int fd, int target) {
  if (fd != target) return ::dup2(fd, target) >= 0;
  return ::fcntl(fd, F_SETFD, 0) == 0;
}

pid_t StartChild(Spawn spawn) {
  std::vector<char*> argv = ArgPointers(spawn.argv);
  // The child says through this pipe why its program did not start; end of file: it started.
  int failure[2];
  if (::pipe2(failure, O_CLOEXEC) != 0) return -1;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec: the test may run threads.
    ::prctl(PR_SET_PDEATHSIG, spawn.endWithTest);
    if (::getppid() != parent) ::_exit(127);  // the test ended before the line above
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = spawn.outputFd >= 0 ? spawn.outputFd : ::open("/dev/null", O_WRONLY);
    int error = 0;
    if (in < 0 || !Place(in, STDIN_FILENO) || out < 0 || !Place(out, STDOUT_FILENO) || !Place(out, STDERR_FILENO) ||
        (spawn.extraFd >= 0 && !Place(spawn.extraFd, spawn.extraTarget)) ||
        (!spawn.workingFolder.empty() && ::chdir(spawn.workingFolder.c_str()) != 0))
      error = errno;
    if (!error) {
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execvp(argv[0], argv.data());
      error = errno;
    }
    [[maybe_unused]] const ssize_t told = ::write(failure[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(failure[1]);
  if (pid < 0) {
    ::close(failure[0]);
    return -1;
  }
  int error = 0;
  ssize_t got;
  while ((got = ::read(failure[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(failure[0]);
  if (got > 0) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

int OpenLog(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// Held while a session picks its display and its server comes up. A lock file
// that cannot be had (another user's, say) leaves only the servers' own locks.
class DisplayChoiceLock {
 public:
  DisplayChoiceLock() {
    fd_ = ::open("/tmp/.brisvane-desktop-displays.lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~DisplayChoiceLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  DisplayChoiceLock(const DisplayChoiceLock&) = delete;
  DisplayChoiceLock& operator=(const DisplayChoiceLock&) = delete;

 private:
  int fd_ = -1;
};

bool DisplayTaken(int n) {
  std::error_code ec;
  return std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock", ec) ||
         std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n), ec);
}

// Any error of the X server (a window gone meanwhile, an area outside it)
// fails the question instead of ending the test: Xlib's own handler exits.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// A connection to the session's X server for the questions of one look, made
// in this process: a helper program per look (xdotool, xprop) costs a start
// and a connection of its own, each waiting for a core on a busy machine,
// many times over in a test that looks often.
class XQuestion {
 public:
  explicit XQuestion(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
    if (display_) previous_ = XSetErrorHandler(IgnoreXError);
  }
  ~XQuestion() {
    if (!display_) return;
    XSync(display_, False);  // errors of this look reach the handler that ignores them
    XSetErrorHandler(previous_);
    XCloseDisplay(display_);
  }
  XQuestion(const XQuestion&) = delete;
  XQuestion& operator=(const XQuestion&) = delete;

  bool Ok() const { return display_ != nullptr; }
  ::Display* Get() const { return display_; }
  Window Root() const { return DefaultRootWindow(display_); }
  Atom Name(const char* name) const { return XInternAtom(display_, name, False); }
  // A property's bytes; nullopt where the window has none (or is gone).
  std::optional<std::string> Property(Window window, const char* name, Atom type = AnyPropertyType) const {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, Name(name), 0, 1 << 20, False, type, &actualType, &format, &count,
                           &after, &data) != Success || actualType == None) {
      if (data) XFree(data);
      return std::nullopt;
    }
    // Items of format 32 come as longs.
    const std::size_t itemSize = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
    std::string bytes(reinterpret_cast<const char*>(data), count * itemSize);
    XFree(data);
    return bytes;
  }
  // A property of window ids (or other 32-bit items).
  std::optional<std::vector<WindowId>> Ids(Window window, const char* name) const {
    const std::optional<std::string> bytes = Property(window, name);
    if (!bytes) return std::nullopt;
    std::vector<WindowId> ids(bytes->size() / sizeof(long));
    for (std::size_t i = 0; i < ids.size(); ++i) {
      long item = 0;
      std::memcpy(&item, bytes->data() + i * sizeof(long), sizeof item);
      ids[i] = static_cast<WindowId>(item) & 0xFFFFFFFFul;
    }
    return ids;
  }

 private:
  ::Display* display_;
  int (*previous_)(::Display*, XErrorEvent*) = nullptr;
};

}  // namespace

RunResult Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  RunResult result;
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  const pid_t pid = StartChild({argv, "", out[1]});
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return result;
  }
  const auto deadline = Clock::now() + limit;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
    char chunk[4096];
    const ssize_t n = ::read(out[0], chunk, sizeof chunk);
    if (n <= 0) break;
    result.output.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  const std::optional<int> status = Reap(pid, std::chrono::milliseconds(MillisecondsLeft(deadline)));
  if (status) {
    result.status = *status;
  } else {
    EndGroup(pid);
  }
  return result;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

// In blocks, not a character at a time: a wait polls files of many megabytes
// with it. (A file of /proc tells no size, so none is asked.)
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

std::size_t CountOf(const std::string& text, const std::string& needle) {
  std::size_t n = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size())) ++n;
  return n;
}

bool WaitForText(const std::string& path, const std::string& needle, std::chrono::milliseconds limit,
                 std::size_t times) {
  return WaitUntil([&] { return CountOf(ReadFile(path), needle) >= times; }, limit);
}

DesktopSession::DesktopSession() : DesktopSession(Options{}) {}

DesktopSession::DesktopSession(const Options& options) {
  std::string pattern = (std::filesystem::temp_directory_path() / "desktop-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    error_ = "no private folder";
    return;
  }
  root_ = pattern + "/";
  for (const char* sub : {"home", "runtime", "config", "tmp"}) std::filesystem::create_directories(root_ + sub);
  ::chmod((root_ + "runtime").c_str(), 0700);
  shots_ = options.shotsFolder.empty() ? root_ : options.shotsFolder + "/";
  std::error_code ec;
  std::filesystem::create_directories(shots_, ec);

  SetEnvironment("HOME", (root_ + "home").c_str());
  SetEnvironment("XDG_RUNTIME_DIR", (root_ + "runtime").c_str());
  SetEnvironment("XDG_CONFIG_HOME", (root_ + "config").c_str());
  SetEnvironment("TMP", (root_ + "tmp").c_str());
  SetEnvironment("TMPDIR", (root_ + "tmp").c_str());
  // Programs started here must draw on the X server, not on the test run's offscreen platform.
  SetEnvironment("QT_QPA_PLATFORM", nullptr);
  SetEnvironment("XAUTHORITY", nullptr);
  SetEnvironment("WAYLAND_DISPLAY", nullptr);
  SetEnvironment("SESSION_MANAGER", nullptr);
  SetEnvironment("NO_AT_BRIDGE", "1");

  // A display that goes away before the window manager takes it (whatever the
  // cause on a machine that runs many sessions at once) is given up for another.
  for (int attempt = 0; attempt < kSessionTries && !ready_; ++attempt) {
    error_.clear();
    if (!StartServer(options.screen, attempt)) return;
    SetEnvironment("DISPLAY", display_.c_str());
    ready_ = TakeTheKeyboardMap() && StartWindowManager() && TurnKeyRepeatOff();
    if (!ready_) {
      error_ += "\nXvfb: " + ReadFile(root_ + "Xvfb.log");
      EndGroup(windowManager_);
      EndGroup(server_);
      windowManager_ = server_ = -1;
    }
  }
}

DesktopSession::~DesktopSession() {
  while (!started_.empty()) Stop(started_.back());
  EndGroup(windowManager_);
  EndGroup(server_);
  for (const auto& [name, value] : savedEnvironment_) {
    if (value) ::setenv(name.c_str(), value->c_str(), 1);
    else ::unsetenv(name.c_str());
  }
  std::error_code ec;
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

void DesktopSession::SetEnvironment(const std::string& name, const char* value) {
  if (!savedEnvironment_.count(name)) {
    const char* old = std::getenv(name.c_str());
    savedEnvironment_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  if (value) ::setenv(name.c_str(), value, 1);
  else ::unsetenv(name.c_str());
}

bool DesktopSession::StartServer(const std::string& screen, int attempt) {
  // The server takes a lock per display; a number another run took makes it
  // exit at once, and the next one is tried. Sessions of this machine also
  // choose one at a time, so two never start servers for one number.
  const DisplayChoiceLock choosing;
  const int log = OpenLog(root_ + "Xvfb.log");
  // A later attempt starts beyond the numbers an earlier one could try.
  int n = kFirstDisplay + (static_cast<int>(::getpid()) + 7 * kDisplayTries * attempt) % kDisplayRange;
  for (int attempt = 0; attempt < kDisplayTries; ++attempt, n = kFirstDisplay + (n - kFirstDisplay + 7) % kDisplayRange) {
    if (DisplayTaken(n)) continue;
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) break;
    constexpr int kReadyFd = 9;
    // Asked to end, a dying test's server removes its lock, and its number is
    // free again. It keeps what was set (the keyboard's map among it) while no
    // program is connected, as before the window manager comes: -noreset.
    const pid_t pid = StartChild({{"Xvfb", ":" + std::to_string(n), "-screen", "0", screen, "-nolisten", "tcp",
                                   "-noreset", "-displayfd", std::to_string(kReadyFd)},
                                  "", log, ready[1], kReadyFd, SIGTERM});
    ::close(ready[1]);
    if (pid < 0) {
      ::close(ready[0]);
      error_ = "cannot start Xvfb (is it installed? scripts/deps.sh)";
      break;
    }
    // The server writes its display number once it accepts clients.
    std::string answer;
    const auto deadline = Clock::now() + kStartLimit;
    while (answer.find('\n') == std::string::npos) {
      pollfd p{ready[0], POLLIN, 0};
      if (::poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
      char chunk[32];
      const ssize_t got = ::read(ready[0], chunk, sizeof chunk);
      if (got <= 0) break;
      answer.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(ready[0]);
    if (answer.find('\n') != std::string::npos) {
      server_ = pid;
      display_ = ":" + std::to_string(n);
      ::close(log);
      return true;
    }
    EndGroup(pid);
  }
  ::close(log);
  if (error_.empty()) error_ = "no free display for Xvfb; see " + root_ + "Xvfb.log";
  return false;
}

// The server's keyboard takes the map of the device that last typed; the keys
// of the test come from another device (XTest) than the server's own, so the
// first of them changes the map, and every program connected hears of it. The
// window manager then takes its key bindings again, one by one, and a key
// pressed meanwhile (the Alt+F4 right after a first typed text, on a busy
// machine) passes its binding by and reaches the window instead. One key typed
// before any program connects makes the change while nobody listens.
bool DesktopSession::TakeTheKeyboardMap() {
  if (!Tool({"key", "shift"}).Ok()) {
    error_ = "cannot type on the display " + display_ + " (is xdotool installed? scripts/deps.sh)";
    return false;
  }
  return true;
}

// No key repeats by itself: a key held past the repeat delay by a busy
// machine, between xdotool's press and release, types once. The server keeps
// the setting while the window manager stays connected.
bool DesktopSession::TurnKeyRepeatOff() {
  ::Display* display = XOpenDisplay(display_.c_str());
  if (!display) {
    error_ = "cannot open the display " + display_ + " to turn key repeat off";
    return false;
  }
  XKeyboardControl control{};
  control.auto_repeat_mode = AutoRepeatModeOff;
  XChangeKeyboardControl(display, KBAutoRepeatMode, &control);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

bool DesktopSession::StartWindowManager() {
  const int log = OpenLog(root_ + "openbox.log");
  windowManager_ = StartChild({{"openbox", "--sm-disable"}, "", log});
  ::close(log);
  if (windowManager_ < 0) {
    error_ = "cannot start openbox (is it installed? scripts/deps.sh)";
    return false;
  }
  // A managing window manager announces itself on the root window.
  if (!WaitUntil([this] { return Tool({"get_num_desktops"}).Ok(); }, kStartLimit)) {
    error_ = "the window manager did not come up: " + ReadFile(root_ + "openbox.log");
    return false;
  }
  return true;
}

RunResult DesktopSession::Tool(std::vector<std::string> argv, std::chrono::milliseconds limit) const {
  argv.insert(argv.begin(), "xdotool");
  return Run(argv, limit);
}

pid_t DesktopSession::Start(const std::string& name, const std::vector<std::string>& argv,
                            const std::string& workingFolder) {
  const int log = OpenLog(LogOf(name));
  const pid_t pid = StartChild({argv, workingFolder, log});
  ::close(log);
  if (pid > 0) started_.push_back(pid);
  return pid;
}

bool DesktopSession::Running(pid_t pid) {
  if (ended_.count(pid)) return false;
  const std::optional<int> status = WaitEnded(pid, 0ms, false);
  if (!status) return true;
  ended_[pid] = *status;  // kept for WaitForExit; the zombie is reaped by Stop
  return false;
}

std::optional<int> DesktopSession::WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  if (auto it = ended_.find(pid); it != ended_.end()) return it->second;
  const std::optional<int> status = WaitEnded(pid, limit, false);
  if (status) ended_[pid] = *status;
  return status;
}

void DesktopSession::Stop(pid_t pid) {
  // Only a program of ours not stopped before: its leader was never reaped, so
  // the group is still its own.
  const auto it = std::find(started_.begin(), started_.end(), pid);
  if (it == started_.end()) return;
  started_.erase(it);
  if (const std::optional<int> status = EndGroup(pid)) ended_[pid] = *status;  // for a later WaitForExit
}

std::vector<WindowId> DesktopSession::FindWindows(const std::string& titlePattern) const {
  std::vector<WindowId> out;
  std::istringstream lines(Tool({"search", "--onlyvisible", "--name", titlePattern}).output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) out.push_back(std::stoul(line));
  }
  if (out.empty()) return out;
  // A start-up logo without a title of its own shows the program's name, the
  // title of the program's message boxes too; no test means the logo.
  const XQuestion x(display_);
  if (!x.Ok()) return out;
  const WindowId logo = static_cast<WindowId>(x.Name("_NET_WM_WINDOW_TYPE_SPLASH"));
  std::erase_if(out, [&](WindowId window) {
    const std::optional<std::vector<WindowId>> types = x.Ids(window, "_NET_WM_WINDOW_TYPE");
    return types && std::find(types->begin(), types->end(), logo) != types->end();
  });
  return out;
}

std::optional<WindowId> DesktopSession::WaitForWindow(const std::string& titlePattern,
                                                      std::chrono::milliseconds limit) const {
  std::optional<WindowId> found;
  WaitUntil(
      [&] {
        const std::vector<WindowId> windows = FindWindows(titlePattern);
        if (!windows.empty()) found = windows.front();
        return found.has_value();
      },
      limit);
  return found;
}

bool DesktopSession::WaitForNoWindow(const std::string& titlePattern, std::chrono::milliseconds limit) const {
  return WaitUntil([&] { return FindWindows(titlePattern).empty(); }, limit);
}

std::string DesktopSession::Title(WindowId window) const {
  std::string title = Tool({"getwindowname", std::to_string(window)}).output;
  while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
  return title;
}

std::optional<Geometry> DesktopSession::WindowGeometry(WindowId window) const {
  const RunResult r = Tool({"getwindowgeometry", "--shell", std::to_string(window)});
  if (!r.Ok()) return std::nullopt;
  Geometry g;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (key == "X") g.x = value;
    else if (key == "Y") g.y = value;
    else if (key == "WIDTH") g.width = value;
    else if (key == "HEIGHT") g.height = value;
  }
  return g;
}

std::optional<WindowId> DesktopSession::ActiveWindow() const {
  const XQuestion x(display_);
  const std::optional<std::vector<WindowId>> active = x.Ok() ? x.Ids(x.Root(), "_NET_ACTIVE_WINDOW") : std::nullopt;
  if (!active || active->empty()) return std::nullopt;
  return active->front();
}

bool DesktopSession::Activate(WindowId window) const {
  // A request the window manager drops (the window not yet managed, a box
  // still going away) is made again until the window has the focus.
  return WaitUntil(
      [&] {
        if (ActiveWindow() == window) return true;
        Tool({"windowactivate", std::to_string(window)});
        return ActiveWindow() == window;
      },
      kStartLimit);
}

bool DesktopSession::Click(WindowId window, int x, int y, int button) const {
  return Tool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
               "click", std::to_string(button)})
      .Ok();
}

bool DesktopSession::DoubleClick(WindowId window, int x, int y) const {
  return Tool({"mousemove", "--window", std::to_string(window), std::to_string(x), std::to_string(y), "click",
               "--repeat", "2", "--delay", "80", "1"})
      .Ok();
}

bool DesktopSession::Key(const std::string& keys) const { return Tool({"key", "--clearmodifiers", keys}).Ok(); }

bool DesktopSession::Type(const std::string& text, int delayMs) const {
  // A long text takes its keys' time; the limit only catches a typing that hangs.
  const auto limit = 10s + std::chrono::milliseconds(4 * delayMs) * text.size();
  return Tool({"type", "--clearmodifiers", "--delay", std::to_string(delayMs), "--", text}, limit).Ok();
}

bool DesktopSession::AnswerFileDialog(const std::string& titlePattern, const std::string& path,
                                      std::chrono::milliseconds limit) const {
  const std::optional<WindowId> dialog = WaitForWindow(titlePattern, limit);
  return dialog && Activate(*dialog) && Type(path) && Key("Return") && WaitForNoWindow(titlePattern, limit);
}

bool DesktopSession::DropFiles(const std::vector<std::string>& paths, WindowId window, int x, int y,
                               std::string* why) {
  const auto fail = [&](const std::string& what) {
    if (why) *why = what;
    Tool({"mouseup", "1"});
    return false;
  };
#ifdef DRAG_SOURCE
  std::vector<std::string> argv{DRAG_SOURCE};
  argv.insert(argv.end(), paths.begin(), paths.end());
  const std::string name = "drag_source" + std::to_string(++dragSources_);
  const pid_t source = Start(name, argv);
  if (source < 0) return fail("the drag source did not start");
  const std::optional<WindowId> from = WaitForWindow("^Drag Source$", kStartLimit);
  if (!from || !Activate(*from)) return fail("no drag source window");
  const std::string log = LogOf(name);
  if (!Tool({"mousemove", "--window", std::to_string(*from), "40", "40", "mousedown", "1"}).Ok() ||
      !WaitForText(log, "dragging\n", 10s))
    return fail("the drag did not start: " + ReadFile(log));
  // Each move over the window asks it anew; it answers with the action it takes.
  int step = 0;
  const bool taken = WaitUntil(
      [&] {
        Tool({"mousemove", "--window", std::to_string(window), std::to_string(x + step % 2), std::to_string(y)});
        ++step;
        const std::string said = ReadFile(log);
        const std::size_t last = said.rfind("action ");
        return last != std::string::npos && said.compare(last, 9, "action 0\n") != 0;
      },
      10s);
  if (!taken) return fail("the window did not take the files: " + ReadFile(log));
  Tool({"mouseup", "1"});
  // The source stays for the window to read the names from; the session ends it.
  const bool dropped = WaitForText(log, "dropped 1\n", 10s);
  if (!dropped && why) *why = "the drop was not taken: " + ReadFile(log);
  return dropped;
#else
  (void)paths, (void)window, (void)x, (void)y;
  return fail("built without the drag source");
#endif
}

namespace {

// An area of a window's pixels, read in this process as every look is.
class WindowPixels {
 public:
  // The whole window when `area` is empty.
  WindowPixels(const std::string& display, WindowId window, Geometry area) : x_(display) {
    XWindowAttributes attributes{};
    if (!x_.Ok() || !XGetWindowAttributes(x_.Get(), window, &attributes) || attributes.map_state != IsViewable) return;
    if (area.width <= 0 || area.height <= 0) area = {0, 0, attributes.width, attributes.height};
    if (area.x >= 0 && area.y >= 0 && area.x + area.width <= attributes.width &&
        area.y + area.height <= attributes.height)
      image_ = XGetImage(x_.Get(), window, area.x, area.y, static_cast<unsigned>(area.width),
                         static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  }
  ~WindowPixels() {
    if (image_) XDestroyImage(image_);
  }
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  bool Ok() const { return image_ != nullptr; }
  int Width() const { return image_->width; }
  int Height() const { return image_->height; }
  // 0xRRGGBB of a pixel of the area.
  std::uint32_t Color(int x, int y) const {
    const unsigned long pixel = XGetPixel(image_, x, y);
    const auto channel = [&](unsigned long mask) {
      if (mask == 0) return std::uint32_t{0};
      const int shift = __builtin_ctzl(mask);
      return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
    };
    return channel(image_->red_mask) << 16 | channel(image_->green_mask) << 8 | channel(image_->blue_mask);
  }

 private:
  XQuestion x_;
  XImage* image_ = nullptr;
};

// The brightness (0 .. 1) of a colour as a grey scale shows it (Rec. 709 luma).
double Brightness(std::uint32_t color) {
  return (0.212656 * (color >> 16 & 0xFF) + 0.715158 * (color >> 8 & 0xFF) + 0.072186 * (color & 0xFF)) / 255.0;
}

}  // namespace

std::optional<double> DesktopSession::Darkest(WindowId window, const Geometry& area) const {
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  const WindowPixels pixels(display_, window, area);
  if (!pixels.Ok()) return std::nullopt;
  double darkest = 1;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x) darkest = std::min(darkest, Brightness(pixels.Color(x, y)));
  return darkest;
}

std::optional<std::vector<std::uint32_t>> DesktopSession::PixelColors(
    WindowId window, const std::vector<std::pair<double, double>>& places) const {
  const WindowPixels pixels(display_, window, {});
  if (!pixels.Ok() || pixels.Width() <= 0 || pixels.Height() <= 0) return std::nullopt;
  std::vector<std::uint32_t> colors;
  for (const auto& [fx, fy] : places) {
    const int x = std::clamp(static_cast<int>(fx * pixels.Width()), 0, pixels.Width() - 1);
    const int y = std::clamp(static_cast<int>(fy * pixels.Height()), 0, pixels.Height() - 1);
    colors.push_back(pixels.Color(x, y));
  }
  return colors;
}

std::optional<std::uint32_t> DesktopSession::PixelColor(WindowId window, int x, int y) const {
  const WindowPixels pixels(display_, window, {x, y, 1, 1});
  if (!pixels.Ok()) return std::nullopt;
  return pixels.Color(0, 0);
}

namespace {

// "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600003"
std::vector<WindowId> StackingLine(const std::string& line) {
  std::vector<WindowId> out;
  const std::size_t list = line.find('#');
  if (list == std::string::npos) return out;
  std::istringstream ids(line.substr(list + 1));
  for (std::string id; std::getline(ids, id, ',');) out.push_back(std::stoul(id, nullptr, 16));
  return out;
}

}  // namespace

std::vector<WindowId> DesktopSession::StackingOrder() const {
  const XQuestion x(display_);
  return x.Ok() ? x.Ids(x.Root(), "_NET_CLIENT_LIST_STACKING").value_or(std::vector<WindowId>{}) : std::vector<WindowId>{};
}

bool DesktopSession::WatchStacking() {
  // Line-buffered, so that each change reaches the log as it happens.
  if (Start("stacking", {"stdbuf", "-oL", "xprop", "-display", display_, "-spy", "-root", "_NET_CLIENT_LIST_STACKING"}) <= 0)
    return false;
  return WaitUntil([this] { return !StackingHistory().empty(); }, kStartLimit);
}

std::vector<std::vector<WindowId>> DesktopSession::StackingHistory() const {
  std::vector<std::vector<WindowId>> history;
  std::istringstream lines(ReadFile(LogOf("stacking")));
  for (std::string line; std::getline(lines, line);)
    if (line.find('#') != std::string::npos) history.push_back(StackingLine(line));
  return history;
}

std::vector<std::pair<WindowId, bool>> DesktopSession::CameAbove(WindowId window, std::size_t from) const {
  const std::vector<std::vector<WindowId>> history = StackingHistory();
  if (from == 0 || from > history.size()) return {};
  const std::vector<WindowId>& known = history[from - 1];
  std::vector<std::pair<WindowId, bool>> came;
  for (std::size_t k = from; k < history.size(); ++k) {
    const std::vector<WindowId>& order = history[k];
    const auto windowAt = std::find(order.begin(), order.end(), window);
    for (auto at = order.begin(); at != order.end(); ++at) {
      if (std::find(known.begin(), known.end(), *at) != known.end()) continue;
      auto entry = std::find_if(came.begin(), came.end(), [&](const auto& c) { return c.first == *at; });
      if (entry == came.end()) entry = came.insert(came.end(), {*at, true});
      if (windowAt != order.end() && at < windowAt) entry->second = false;
    }
  }
  return came;
}

std::string DesktopSession::Screenshot(const std::string& name) const {
  const std::string path = shots_ + name + ".png";
  return Run({"import", "-display", display_, "-window", "root", path}, 20s).Ok() ? path : std::string();
}

}  // namespace desktop::testing
