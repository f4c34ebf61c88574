#include "help/help_window.h"

#include <QFileInfo>
#include <QShowEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

#include "common/screen_fit.h"

namespace studio::help {

CHelpWindow::CHelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("help"));
  setWindowTitle(QStringLiteral("BrisBASIC Studio2 Help"));
  browser_->setObjectName(QStringLiteral("page"));
  // Links into the page and to other local pages stay here; others go to the desktop.
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(820, 640);
}

bool CHelpWindow::ShowPage(const QString& path) {
  if (!QFileInfo(path).isReadable()) return false;
  const QUrl page = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  if (browser_->source() != page) browser_->setSource(page);
  else browser_->reload();
  return !browser_->document()->isEmpty();
}

void CHelpWindow::showEvent(QShowEvent* event) {
  // Before the window first reaches the screen.
  if (!event->spontaneous() && !std::exchange(placed_, true)) FitToScreen(*this);
  QWidget::showEvent(event);
}

}  // namespace studio::help
