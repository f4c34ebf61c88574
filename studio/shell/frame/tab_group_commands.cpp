// The frame's side of the tab groups: their commands and the tab menu.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "child_frame.h"
#include "frame/active_document.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/tab_groups.h"

namespace studio {

using namespace commands;

void CMainFrame::InstallTabGroups() {
  connect(groups_, &TabGroups::areaAdded, this, [this](QMdiArea* area) {
    active_->Watch(area);
    InstallTabMenu(area);
  });
  connect(groups_, &TabGroups::windowMoved, this, [this](QMdiSubWindow* window) {
    if (auto* child = qobject_cast<editor::CChildFrame*>(window)) ShowDocumentWindow(child);
  });
  connect(groups_, &TabGroups::groupsChanged, this, &CMainFrame::UpdateCommandUI);
  auto allowed = [this](int permission) {
    return [this, permission] { return (groups_->Allowed(ActiveWindow()) & permission) != 0; };
  };
  SetCommandHandler(kNewHorizontalTabGroup, [this] { groups_->NewGroup(ActiveWindow(), Qt::Vertical); },
                    allowed(kTabNewHorizontalGroup));
  SetCommandHandler(kNewVerticalTabGroup, [this] { groups_->NewGroup(ActiveWindow(), Qt::Horizontal); },
                    allowed(kTabNewVerticalGroup));
  SetCommandHandler(kMoveToNextTabGroup, [this] { groups_->Move(ActiveWindow(), 1); }, allowed(kTabMoveNext));
  SetCommandHandler(kMoveToPreviousTabGroup, [this] { groups_->Move(ActiveWindow(), -1); },
                    allowed(kTabMovePrevious));
}

// Menu 311 for the window of the tab, without the items that window may not use.
void CMainFrame::ShowTabMenu(QMdiSubWindow* window, const QPoint& at) {
  active_->Set(window);  // the items act on this tab's window, whichever group had the focus
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("311"));
  for (int id : AllowedTabMenu(DocumentTabMenu(), groups_->Allowed(ActiveWindow()))) {
    if (id) menu.addAction(actions_.value(id));
    else menu.addSeparator();
  }
  menu.exec(at);
}

}  // namespace studio
