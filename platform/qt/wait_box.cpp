#include "platform_qt/wait_box.h"

#include <QApplication>
#include <QWidget>

namespace plat::qt {
namespace {

bool CanOwn(const QWidget* window) {
  if (!window || !window->isVisible()) return false;
  const Qt::WindowType type = window->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

}  // namespace

QWidget* WaitBoxOwner(QWidget* fallback) {
  // Owned by a window under a modal dialog, the box would open below the dialog.
  if (QWidget* modal = QApplication::activeModalWidget(); CanOwn(modal)) return modal;
  if (QWidget* active = QApplication::activeWindow(); CanOwn(active)) return active;
  return fallback ? fallback->window() : nullptr;
}

}  // namespace plat::qt
