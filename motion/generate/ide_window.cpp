// Kept apart: the X headers' macros clash with Qt's names.
#include "generate/ide_window.h"

#include <QGuiApplication>

#include <vector>

#include "platform/message.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace motion {
namespace {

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

// The managed main windows of `pid` (no box or splash standing for another) that are on the screen.
std::vector<Window> ShownWindowsOf(Display* display, pid_t pid) {
  std::vector<Window> shown;
  for (const unsigned long client : Property(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)) {
    const std::vector<unsigned long> owner = Property(display, client, "_NET_WM_PID", XA_CARDINAL);
    XWindowAttributes attributes{};
    Window standsFor = None;
    if (owner.size() == 1 && static_cast<pid_t>(owner[0]) == pid && !XGetTransientForHint(display, client, &standsFor) &&
        XGetWindowAttributes(display, client, &attributes) && attributes.map_state == IsViewable)
      shown.push_back(client);
  }
  return shown;
}

}  // namespace

bool LowerShownWindowOf(pid_t ide, std::chrono::milliseconds limit, std::chrono::milliseconds pollPause) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::vector<Window> shown = ShownWindowsOf(display, ide);
    if (!shown.empty()) {
      // The window manager takes the request for the windows it manages.
      for (const Window window : shown) XLowerWindow(display, window);
      XFlush(display);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    plat::msg::Pump(pollPause);
  }
}

}  // namespace motion
