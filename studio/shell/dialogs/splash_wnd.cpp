/*
 * Shows a start-up image in a frameless splash window over the main frame, then closes it after
 * `lifetime`. A file-scope flag turns the feature on. A file-scope pointer tracks the window, so
 * ShowSplash does nothing while one is up, and the destructor clears the pointer. `lifetime` is
 * read when a splash is built, so changing it affects only later ones.
 */
#include "dialogs/splash_wnd.h"

#include <QPainter>
#include <QTimer>

#include "common/file_helpers.h"
#include "common/string_table.h"

namespace studio {
namespace {
bool gEnabled = false;
CSplashWnd* gCurrent = nullptr;
constexpr int kBlankWidth = 200;
constexpr int kBlankHeight = 100;
}  // namespace

std::chrono::milliseconds CSplashWnd::lifetime{1500};

void CSplashWnd::EnableSplashScreen(bool enable) { gEnabled = enable; }
CSplashWnd* CSplashWnd::Current() { return gCurrent; }

void CSplashWnd::ShowSplash(QWidget* parentFrame) {
  if (!gEnabled || gCurrent) return;
  auto* splash = new CSplashWnd(parentFrame);
  splash->show();
  splash->repaint();
}

CSplashWnd::CSplashWnd(QWidget* parentFrame)
    : QWidget(parentFrame, Qt::SplashScreen | Qt::FramelessWindowHint), frame_(parentFrame) {
  gCurrent = this;
  setObjectName(QStringLiteral("CSplashWnd"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
  image_.load(GetProgramFolder() + LoadString(148));
  // Without an image the window is a 200 by 100 blank, which paintEvent leaves undrawn.
  if (image_.isNull()) setFixedSize(kBlankWidth, kBlankHeight);
  else setFixedSize(image_.size());
  if (parentFrame) move(parentFrame->geometry().center() - rect().center());
  QTimer::singleShot(lifetime, this, [this] {
    close();
    if (frame_) frame_->repaint();
  });
}

CSplashWnd::~CSplashWnd() {
  if (gCurrent == this) gCurrent = nullptr;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter(this).drawPixmap(0, 0, image_);
}

}  // namespace studio
