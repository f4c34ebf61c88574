// The document window the user works in: the frame's one answer to "which
// document do commands, menu states, panes and hand-offs act on", kept equal
// to the window its tab group shows.
//
// Every change goes through Set(), which brings the window to the front of
// its group (its tab becomes the current one) and records it. The group's
// own changes (a tab clicked, a window clicked, a window closed) come back
// here as the window it activated. The MDI area's own current window goes
// empty whenever it thinks no child is active (before the frame is first
// shown, after focus changes under a window manager): an empty activation
// keeps the window. A window hidden for a moment while its group lays its
// windows out is not a closed one: only a window still hidden once that is
// done hands its place on.
#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace editor {
class CChildFrame;
class CbrbView;
}  // namespace editor

namespace studio {

class ActiveDocumentWindow : public QObject {
  Q_OBJECT
 public:
  explicit ActiveDocumentWindow(QMdiArea* area);
  // Follows the windows of a further area (a tab group) too.
  void Watch(QMdiArea* area);

  // The window, or null when no document window is open.
  editor::CChildFrame* Window() const;
  editor::CbrbView* View() const;
  // Brings `window` (a source window of a watched area) to the front of its
  // group and makes it the active one.
  void Set(QMdiSubWindow* window);

 signals:
  // Another window (or none) became the active one.
  void changed(editor::CChildFrame* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An open source window of a watched area, or null.
  editor::CChildFrame* OpenWindowOf(QObject* object) const;
  // Whether its group shows the window: in tabs, the window of the current tab.
  static bool Shown(const editor::CChildFrame* window);
  void FollowFocus(QWidget* now);
  // The active window stays hidden: its group's front window, else the one used before it, takes its place.
  void TakeNext(const QObject* leaving);
  void Change(editor::CChildFrame* window);

  QList<QPointer<QMdiArea>> areas_;
  QPointer<editor::CChildFrame> window_;
  // The group of the active window, asked first when that window goes.
  QPointer<QMdiArea> lastArea_;
};

}  // namespace studio
