#include "frame/active_document.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>

#include "child_frame.h"

namespace studio {

ActiveDocumentWindow::ActiveDocumentWindow(QMdiArea* area) : QObject(area) {
  Watch(area);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FollowFocus(now); });
}

void ActiveDocumentWindow::Watch(QMdiArea* area) {
  areas_ << area;
  // An empty activation (focus went elsewhere) keeps the window the user worked in.
  connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    if (editor::CChildFrame* open = OpenWindowOf(window)) Change(open);
  });
}

editor::CChildFrame* ActiveDocumentWindow::Window() const {
  return window_ && !window_->isHidden() ? window_.data() : nullptr;
}

editor::CbrbView* ActiveDocumentWindow::View() const {
  editor::CChildFrame* window = Window();
  return window ? window->View() : nullptr;
}

void ActiveDocumentWindow::Set(QMdiSubWindow* window) {
  editor::CChildFrame* open = OpenWindowOf(window);
  if (!open) return;
  // Before the frame is shown the area activates nothing: the window is still the one to act on.
  open->mdiArea()->setActiveSubWindow(open);
  Change(open);
}

editor::CChildFrame* ActiveDocumentWindow::OpenWindowOf(QObject* object) const {
  auto* window = qobject_cast<editor::CChildFrame*>(object);
  return window && window->mdiArea() && areas_.contains(window->mdiArea()) && !window->isHidden() ? window : nullptr;
}

bool ActiveDocumentWindow::Shown(const editor::CChildFrame* window) {
  const QMdiArea* area = window->mdiArea();
  if (area->viewMode() != QMdiArea::TabbedView) return true;
  const QTabBar* tabs = area->findChild<QTabBar*>();
  // The area keeps its windows in tab order.
  return !tabs || area->subWindowList().value(tabs->currentIndex()) == window;
}

// The commands follow the focus into another group's window; a window behind
// its group's current tab never becomes the active one.
void ActiveDocumentWindow::FollowFocus(QWidget* now) {
  for (QWidget* w = now; w; w = w->parentWidget()) {
    if (editor::CChildFrame* open = OpenWindowOf(w)) {
      if (Shown(open)) Change(open);
      return;
    }
  }
}

// The leaving window's own group is asked first, then the others in order.
void ActiveDocumentWindow::TakeNext(const QObject* leaving) {
  if (lastArea_) {
    if (editor::CChildFrame* front = OpenWindowOf(lastArea_->activeSubWindow()); front && front != leaving) {
      Change(front);
      return;
    }
  }
  QList<QMdiArea*> order;
  if (lastArea_) order << lastArea_;
  for (QMdiArea* area : areas_)
    if (area && area != lastArea_) order << area;
  for (QMdiArea* area : order) {
    const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.crbegin(); it != history.crend(); ++it) {
      if (*it == leaving) continue;
      if (editor::CChildFrame* open = OpenWindowOf(*it)) {
        Set(open);
        return;
      }
    }
  }
  Change(nullptr);
}

void ActiveDocumentWindow::Change(editor::CChildFrame* window) {
  if (window == window_) return;
  if (window_) {
    window_->removeEventFilter(this);
    disconnect(window_, &QObject::destroyed, this, nullptr);
  }
  window_ = window;
  if (window) {
    lastArea_ = window->mdiArea();
    window->installEventFilter(this);  // a closed window is hidden long before it is deleted
    connect(window, &QObject::destroyed, this, [this, window] { TakeNext(window); });
  }
  emit changed(window);
}

bool ActiveDocumentWindow::eventFilter(QObject* watched, QEvent* event) {
  // The area hides and shows its windows again while it lays them out (a window opened,
  // maximized, put in front): the window has gone only when it is still hidden after that.
  if (event->type() == QEvent::Hide && watched == window_) {
    QTimer::singleShot(0, this, [this, leaving = QPointer<QObject>(watched)] {
      if (leaving && leaving == window_ && window_->isHidden()) TakeNext(leaving);
    });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace studio
