// The document area as tab groups: tab areas side by side or one above
// another, in one splitter. Documents move between the groups; a group left
// without documents goes away.
#pragma once
#include <QList>
#include <QMdiArea>
#include <QObject>
#include <vector>

class QMdiSubWindow;
class QSplitter;

namespace studio {

// What a document's tab may do, as the tab menus ask it.
enum TabPermission : int {
  kTabNewVerticalGroup = 0x1,
  kTabNewHorizontalGroup = 0x2,
  kTabMovePrevious = 0x4,
  kTabMoveNext = 0x8,
  kTabDockable = 0x10,  // a pane shown as a document; source windows never are
};

// A tab menu without the items whose permission is missing.
std::vector<int> AllowedTabMenu(const std::vector<int>& menu, int allowed);

class TabGroups : public QObject {
  Q_OBJECT
 public:
  // `first` is where new documents open; it stays while the frame lives.
  TabGroups(QMdiArea* first, QWidget* parent);

  QWidget* Widget() const;
  // The groups in screen order: left to right or top to bottom.
  QList<QMdiArea*> Areas() const;
  // The windows of every group, group after group.
  QList<QMdiSubWindow*> Windows(QMdiArea::WindowOrder order = QMdiArea::CreationOrder) const;

  // TabPermission bits for the window's tab.
  int Allowed(const QMdiSubWindow* window) const;
  // A new group after the window's own, holding the window. Horizontal groups
  // lie one above another (`Qt::Vertical` split), vertical ones side by side.
  bool NewGroup(QMdiSubWindow* window, Qt::Orientation split);
  // Moves the window to the next (+1) or previous (-1) group.
  bool Move(QMdiSubWindow* window, int step);
  // Every document back into the first group (plain MDI windows know no groups).
  void MergeAll();
  // Removes the groups that hold no window any more.
  void Prune();

 signals:
  // A new group exists: it needs the tab menu and activation tracking.
  void areaAdded(QMdiArea* area);
  // A window now stands in another group; it needs showing and activating there.
  void windowMoved(QMdiSubWindow* window);
  // A group came or went.
  void groupsChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMdiArea* MakeArea();
  void Watch(QMdiArea* area);
  void Place(QMdiSubWindow* window, QMdiArea* to);
  void Remove(QMdiArea* area);

  QMdiArea* first_;
  QSplitter* splitter_;
  bool pruneQueued_ = false;
};

}  // namespace studio
