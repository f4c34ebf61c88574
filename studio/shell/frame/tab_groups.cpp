/*
 * Splits the document area into tab groups, which are MDI areas side by side in one splitter and
 * one direction; the first area stays where documents open. Allowed turns a window's position into
 * a bit mask that gates NewGroup and Move, and AllowedTabMenu filters menu items by the same mask.
 * Each area's viewport is watched, so a removed child queues Prune, which drops empty groups and
 * refills an emptied first group.
 */
#include "frame/tab_groups.h"

#include <QEvent>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTimer>
#include <algorithm>

#include "frame/command_table.h"

namespace studio {

using namespace commands;

namespace {

// Maps a tab-group command to the permission bit it needs; 0 means the item is shown whatever the
// mask.
int PermissionOf(int id) {
  switch (id) {
    case kNewHorizontalTabGroup: return kTabNewHorizontalGroup;
    case kNewVerticalTabGroup: return kTabNewVerticalGroup;
    case kMoveToNextTabGroup: return kTabMoveNext;
    case kMoveToPreviousTabGroup: return kTabMovePrevious;
    case kTabbedDocument: return kTabDockable;
    default: return 0;
  }
}

// Only windows that are not hidden count as ones the group keeps.
int ShownCount(const QMdiArea* area) {
  const QList<QMdiSubWindow*> windows = area->subWindowList();
  return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QMdiSubWindow* w) { return !w->isHidden(); }));
}

// No window at all, also none closed and waiting for deletion, which must not go with the group.
bool Empty(const QMdiArea* area) {
  return area->viewport()->findChildren<QMdiSubWindow*>(Qt::FindDirectChildrenOnly).isEmpty();
}

}  // namespace

// Keeps menu order, and separators (id 0) need no permission; e.g. with only kTabMoveNext allowed,
// kMoveToPreviousTabGroup is dropped and kMoveToNextTabGroup stays.
std::vector<int> AllowedTabMenu(const std::vector<int>& menu, int allowed) {
  std::vector<int> items;
  for (int id : menu) {
    const int needs = PermissionOf(id);
    if (needs == 0 || (allowed & needs)) items.push_back(id);
  }
  return items;
}

TabGroups::TabGroups(QMdiArea* first, QWidget* parent)
    : QObject(parent), first_(first), splitter_(new QSplitter(parent)) {
  splitter_->setObjectName(QStringLiteral("tabGroups"));
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(first_);
  Watch(first_);
}

QWidget* TabGroups::Widget() const { return splitter_; }

QList<QMdiArea*> TabGroups::Areas() const {
  QList<QMdiArea*> areas;
  for (int i = 0; i < splitter_->count(); ++i)
    if (auto* area = qobject_cast<QMdiArea*>(splitter_->widget(i))) areas << area;
  return areas;
}

QList<QMdiSubWindow*> TabGroups::Windows(QMdiArea::WindowOrder order) const {
  QList<QMdiSubWindow*> windows;
  for (QMdiArea* area : Areas()) windows << area->subWindowList(order);
  return windows;
}

int TabGroups::Allowed(const QMdiSubWindow* window) const {
  QMdiArea* area = window ? window->mdiArea() : nullptr;
  const QList<QMdiArea*> areas = Areas();
  const qsizetype at = areas.indexOf(area);
  // Zero for no window, a window outside every group, a hidden window, or a group not in tabbed
  // view.
  if (at < 0 || window->isHidden() || area->viewMode() != QMdiArea::TabbedView) return 0;
  int allowed = 0;
  // A new group takes the window from its group, which must keep one; all groups share one direction.
  if (ShownCount(area) > 1) {
    // With one group, either split is open because the first split sets the direction; after that,
    // only the matching command is allowed.
    if (areas.size() == 1 || splitter_->orientation() == Qt::Vertical) allowed |= kTabNewHorizontalGroup;
    if (areas.size() == 1 || splitter_->orientation() == Qt::Horizontal) allowed |= kTabNewVerticalGroup;
  }
  if (at > 0) allowed |= kTabMovePrevious;
  if (at + 1 < areas.size()) allowed |= kTabMoveNext;
  return allowed;
}

bool TabGroups::NewGroup(QMdiSubWindow* window, Qt::Orientation split) {
  const int needs = split == Qt::Vertical ? kTabNewHorizontalGroup : kTabNewVerticalGroup;
  if (!(Allowed(window) & needs)) return false;
  QMdiArea* from = window->mdiArea();
  // Only the first split chooses the orientation; Allowed already holds later splits to it.
  if (splitter_->count() == 1) splitter_->setOrientation(split);
  QMdiArea* area = MakeArea();
  splitter_->insertWidget(splitter_->indexOf(from) + 1, area);
  // Every group gets the same share of the room.
  const QList<int> old = splitter_->sizes();
  int total = 0;
  for (int size : old) total += size;
  // E.g. sizes 400, 200 and 0 total 600, so each of the three groups gets 200; max keeps each at
  // least 1.
  splitter_->setSizes(QList<int>(old.size(), std::max(1, total / static_cast<int>(old.size()))));
  // Emitted before the window moves, so the frame watches the new area and installs its tab menu
  // before windowMoved arrives.
  emit areaAdded(area);
  Place(window, area);
  emit groupsChanged();
  return true;
}

bool TabGroups::Move(QMdiSubWindow* window, int step) {
  if (!(Allowed(window) & (step > 0 ? kTabMoveNext : kTabMovePrevious))) return false;
  const QList<QMdiArea*> areas = Areas();
  // Allowed sets the bit only when the index plus step names an existing group, so the target is
  // never out of range.
  Place(window, areas.value(areas.indexOf(window->mdiArea()) + step));
  Prune();
  return true;
}

void TabGroups::MergeAll() {
  const QList<QMdiArea*> areas = Areas();
  for (QMdiArea* area : areas) {
    if (area == first_) continue;
    for (QMdiSubWindow* window : area->subWindowList()) Place(window, first_);
    Remove(area);
  }
  if (areas.size() > 1) emit groupsChanged();
}

void TabGroups::Prune() {
  pruneQueued_ = false;
  const QList<QMdiArea*> areas = Areas();
  if (areas.size() < 2) return;
  for (QMdiArea* area : areas) {
    if (area != first_ && Empty(area)) Remove(area);
  }
  // The first group stays where new documents open: the next group's windows take its place.
  if (Empty(first_) && Areas().size() > 1) {
    QMdiArea* next = Areas().value(1);
    QMdiSubWindow* current = next->currentSubWindow();
    for (QMdiSubWindow* window : next->subWindowList())
      if (window != current) Place(window, first_);
    if (current) Place(current, first_);
    Remove(next);
  }
  if (Areas().size() != areas.size()) emit groupsChanged();
}

bool TabGroups::eventFilter(QObject* watched, QEvent* event) {
  // A deleted window leaves its group: look at the groups once the deletions of this turn are done.
  if (event->type() == QEvent::ChildRemoved && !pruneQueued_) {
    pruneQueued_ = true;
    // A zero-time timer runs Prune after this turn's deletions are done; the flag folds many
    // removals into one call.
    QTimer::singleShot(0, this, &TabGroups::Prune);
  }
  return QObject::eventFilter(watched, event);
}

QMdiArea* TabGroups::MakeArea() {
  auto* area = new QMdiArea;
  area->setObjectName(QStringLiteral("tabGroup"));
  // A new group copies the first one's tab settings and view mode, so Allowed, which needs tabbed
  // view, treats it the same way.
  area->setTabsClosable(first_->tabsClosable());
  area->setTabsMovable(first_->tabsMovable());
  area->setDocumentMode(first_->documentMode());
  area->setViewMode(first_->viewMode());
  Watch(area);
  return area;
}

void TabGroups::Watch(QMdiArea* area) { area->viewport()->installEventFilter(this); }

void TabGroups::Place(QMdiSubWindow* window, QMdiArea* to) {
  const bool shown = !window->isHidden();
  // The hidden state is read before the window is removed, and only shown windows are reported, so
  // the frame shows them again.
  if (QMdiArea* from = window->mdiArea()) from->removeSubWindow(window);
  to->addSubWindow(window);
  if (shown) emit windowMoved(window);
}

// Later, as the call may come from the group's own tab menu; until then the
// frame still owns it, and whatever it holds.
void TabGroups::Remove(QMdiArea* area) {
  area->viewport()->removeEventFilter(this);
  area->hide();
  // Taking the area out of the splitter removes it from Areas at once, while deleteLater waits
  // until control returns to the event loop.
  area->setParent(splitter_->parentWidget());
  area->deleteLater();
}

}  // namespace studio
