#include "common/screen_fit.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace studio {

namespace {
// Before the window manager has framed the window: a title bar and a border as the style draws them.
QMargins EstimatedDecoration(const QWidget& window) {
  const int border = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
  return {border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border, border};
}

QMargins Decoration(const QWidget& window) {
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  if (outer == inner) return EstimatedDecoration(window);
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}
}  // namespace

void FitToScreen(QWidget& window, QSize leastSize) {
  if (window.isMaximized() || window.isFullScreen()) return;
  QScreen* on = QGuiApplication::screenAt(window.geometry().center());
  if (!on) on = window.screen();
  if (!on) return;
  const QRect area = on->availableGeometry();
  const QRect room = area.marginsRemoved(Decoration(window));
  if (leastSize.isValid())
    window.setMinimumSize(std::min(leastSize.width(), room.width()), std::min(leastSize.height(), room.height()));
  const QSize fitted = window.size().boundedTo(room.size());
  // The window manager would place a window that fills the room below its owner's title, off the screen.
  const bool filling = fitted != window.size();
  window.resize(fitted);
  if (!window.testAttribute(Qt::WA_Moved) && !filling) return;
  // A window its own least size keeps larger than the room shows its top left corner.
  const auto onScreen = [](int at, int first, int last) { return std::max(first, std::min(at, last)); };
  const QPoint at(onScreen(window.x(), area.left(), area.left() + room.width() - window.width()),
                 onScreen(window.y(), area.top(), area.top() + room.height() - window.height()));
  // Through the native window, once there is one: a move to where the window
  // already stands would leave its placement to the window manager.
  if (QWindow* handle = window.windowHandle()) handle->setFramePosition(at);
  else window.move(at);
}

}  // namespace studio
