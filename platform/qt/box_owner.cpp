#include "platform_qt/box_owner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

namespace plat::qt {
namespace {

bool CanOwn(const QWidget* window) {
  if (!window || !window->isVisible()) return false;
  const Qt::WindowType type = window->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

}  // namespace

QWidget* BoxOwner(QWidget* fallback) {
  // Owned by a window under a modal dialog, the box would open below the dialog.
  if (QWidget* modal = QApplication::activeModalWidget(); CanOwn(modal)) return modal;
  // Between a wait box closing and the window manager's next focus, the active
  // window may still be the closed box.
  if (QWidget* active = QApplication::activeWindow(); CanOwn(active)) return active;
  if (fallback) return fallback->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (CanOwn(w) && w->inherits("QMainWindow")) return w;
  return nullptr;
}

void ShowWaitBox(QWidget* box) {
  box->show();
  QElapsedTimer waited;
  waited.start();
  constexpr int kExposeLimitMs = 1000;
  while (!(box->windowHandle() && box->windowHandle()->isExposed()) && waited.elapsed() < kExposeLimitMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
  box->repaint();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace plat::qt
