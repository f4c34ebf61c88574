// The document window the user works in: the frame's one answer to "which
// document do commands, menu states, panes and hand-offs act on".
//
// The MDI area's own current window goes empty whenever it thinks no child is
// active: before the frame is first shown, and after focus changes under a
// window manager (a click into a window that opened before the frame showed,
// a dock pane, another program). This one changes only when a document window
// is activated, gets the focus or is shown by the frame, and when it closes.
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
  // Makes `window` (a source window of the area) the active one.
  void Set(QMdiSubWindow* window);

 signals:
  // Another window (or none) became the active one.
  void changed(editor::CChildFrame* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An open source window of a watched area, or null.
  editor::CChildFrame* OpenWindowOf(QObject* object) const;
  void FollowFocus(QWidget* now);
  // The active window closed: the one used before it takes its place.
  void TakeNext(const QObject* leaving);
  void Change(editor::CChildFrame* window);

  QList<QPointer<QMdiArea>> areas_;
  QPointer<editor::CChildFrame> window_;
  // The group of the active window, asked first when that window goes.
  QPointer<QMdiArea> lastArea_;
};

}  // namespace studio
