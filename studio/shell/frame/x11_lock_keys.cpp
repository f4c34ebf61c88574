// The lock keys' indicators, asked of the X server. Kept apart: the X
// headers' macros clash with Qt's names.
#include <QGuiApplication>

#include "frame/keyboard_state_panes.h"

#include <X11/XKBlib.h>

namespace studio {

namespace {

bool Indicator(Display* display, const char* name) {
  Bool on = False;
  const Atom atom = XInternAtom(display, name, False);
  return XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr) && on;
}

}  // namespace

std::optional<LockKeys> ReadLockKeys() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  return LockKeys{Indicator(display, "Caps Lock"), Indicator(display, "Num Lock"), Indicator(display, "Scroll Lock")};
}

}  // namespace studio
