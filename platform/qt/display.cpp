/*
 * Checks, before any QApplication exists, that the display Qt would use can be reached. The
 * platform is QT_QPA_PLATFORM, or xcb when that is unset or empty. Wayland needs only
 * WAYLAND_DISPLAY set, X needs its server to open, and any other platform passes. DisplayFor
 * prints the reason on standard error.
 */
#include "platform_qt/display.h"

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

namespace plat::qt {

bool DisplayReachable(std::string* why) {
  const auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  std::string platform = chosen && *chosen ? chosen : "xcb";
  // Only the first plugin counts: "wayland;xcb" becomes "wayland", and "xcb:opt" becomes "xcb".
  platform = platform.substr(0, platform.find_first_of(":;"));
  if (platform.rfind("wayland", 0) == 0) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? true : fail("no display: WAYLAND_DISPLAY is not set");
  }
  if (platform != "xcb") return true;  // offscreen and the like need no server
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return fail("no display: DISPLAY is not set");
  Display* server = XOpenDisplay(display);
  if (!server) return fail(std::string("no display: the X server of DISPLAY=") + display + " cannot be reached");
  XCloseDisplay(server);
  return true;
}

bool DisplayFor(const char* program) {
  std::string why;
  if (DisplayReachable(&why)) return true;
  std::fprintf(stderr, "%s: %s; it needs a display to run.\n", program, why.c_str());
  return false;
}

}  // namespace plat::qt
