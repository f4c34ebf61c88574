// Kept apart: the X headers' macros clash with Qt's names.
#include "generate/ide_window.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

#include "platform/message.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace motion {
namespace {

// How often the focus is looked at while the started IDE may still take it.
constexpr std::chrono::milliseconds kFocusWatch{50};

// The values of a window property of 32-bit items (XGetWindowProperty hands them over as longs).
std::vector<unsigned long> Property(Display* display, Window window, const char* name, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actualType, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

// The managed main windows of `pid` that are on the screen: no box, which the user is to see.
std::vector<Window> ShownWindowsOf(Display* display, const std::vector<unsigned long>& clients, pid_t pid) {
  const Atom normal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
  std::vector<Window> shown;
  for (const unsigned long client : clients) {
    const std::vector<unsigned long> owner = Property(display, client, "_NET_WM_PID", XA_CARDINAL);
    const std::vector<unsigned long> type = Property(display, client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    XWindowAttributes attributes{};
    Window standsFor = None;
    if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid && !type.empty() && type[0] == normal &&
        !XGetTransientForHint(display, client, &standsFor) && XGetWindowAttributes(display, client, &attributes) &&
        attributes.map_state == IsViewable)
      shown.push_back(client);
  }
  return shown;
}

// The windows the window manager manages; none without a manager that lists them.
std::optional<std::vector<unsigned long>> ManagedWindows(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
  if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 0, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) != Success || type == None) {
    if (data) XFree(data);
    return std::nullopt;
  }
  if (data) XFree(data);
  return Property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
}

// The time of the last activity a window's program recorded (0: none yet), on
// the window or on the one it names for it. A program records one as its
// window takes the focus, too.
unsigned long UserTime(Display* display, Window window) {
  const std::vector<unsigned long> apart = Property(display, window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
  const std::vector<unsigned long> time =
      Property(display, apart.empty() ? window : apart[0], "_NET_WM_USER_TIME", XA_CARDINAL);
  return time.empty() ? 0 : time[0];
}

Display* ThisDisplay() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

}  // namespace

void KeepInFrontOfIde(QWidget* editor, const ShownIdeWindow& ide) {
  Display* display = ThisDisplay();
  if (!display || !editor) return;
  auto* watch = new QTimer(editor);
  watch->setInterval(kFocusWatch);
  QObject::connect(watch, &QTimer::timeout, editor, [display, editor, seen = ide, watch]() mutable {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, seen.window, &attributes) || attributes.map_state != IsViewable) {
      watch->deleteLater();
      return;
    }
    // The first focus comes when the IDE answers the window manager, which a
    // busy machine can put off past the hand-over and past the user's next
    // steps in the editor: whenever it comes, it goes back where the user was.
    const std::vector<unsigned long> active =
        Property(display, DefaultRootWindow(display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active.empty() && active[0] == seen.window) {
      watch->deleteLater();
      XLowerWindow(display, seen.window);
      XFlush(display);
      // A box the user opened meanwhile keeps the keys.
      QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : editor;
      front->raise();
      front->activateWindow();
      return;
    }
    // The IDE records a time as its window takes the focus. Another window
    // in front with a later time than the IDE showed with: the IDE had its
    // first focus between two looks and lost it again; every later one is the
    // user's. No window in front: the focus is on its way. The time the IDE
    // gives its window as it shows it may come late.
    const unsigned long time = UserTime(display, seen.window);
    if (seen.userTime == 0) seen.userTime = time;
    if (time != seen.userTime && !active.empty() && active[0] != None) watch->deleteLater();
  });
  watch->start();
}

std::optional<ShownIdeWindow> LowerShownWindowOf(pid_t ide, std::chrono::milliseconds limit,
                                                 std::chrono::milliseconds pollPause) {
  Display* display = ThisDisplay();
  if (!display) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::optional<std::vector<unsigned long>> managed = ManagedWindows(display);
    if (!managed) return std::nullopt;  // no window manager that stacks windows
    const std::vector<Window> shown = ShownWindowsOf(display, *managed, ide);
    if (!shown.empty()) {
      // The window manager takes the request for the windows it manages.
      for (const Window window : shown) XLowerWindow(display, window);
      XFlush(display);
      return ShownIdeWindow{shown.front(), UserTime(display, shown.front())};
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    plat::msg::Pump(pollPause);
  }
}

}  // namespace motion
