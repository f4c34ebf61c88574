// Tab groups: new groups, moving documents between them, the tab menu, and
// which document the commands act on when several groups show one.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "brb_doc.h"
#include "brb_view.h"
#include "child_frame.h"
#include "custom_edit_ctrl.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "frame/tab_groups.h"
#include "shown_frame_fixture.h"
#include "source_files.h"

namespace studio {
namespace {

using namespace commands;
using test::WriteFile;

class TabGroupsTest : public test::ShownFrame {
 protected:
  editor::CChildFrame* Open(const QString& name) {
    frame->OpenDocument(WriteFile(dir.filePath(name), "PRINT 1\r\n"));
    return frame->ActiveWindow();
  }
  QList<QMdiArea*> Areas() const { return frame->Groups().Areas(); }
  // The shown documents of each group, by file name.
  QList<QStringList> Layout() const {
    QList<QStringList> groups;
    for (QMdiArea* area : Areas()) {
      QStringList names;
      for (QMdiSubWindow* w : area->subWindowList())
        if (!w->isHidden()) names << w->windowTitle();
      groups << names;
    }
    return groups;
  }
  // A closed window goes at the next turn of the event loop, its group after it.
  bool WaitForGroups(qsizetype count) {
    return QTest::qWaitFor([&] { return Areas().size() == count; }, 5000);
  }
  QString ActiveName() const {
    return frame->ActiveWindow() ? frame->ActiveWindow()->windowTitle() : QString();
  }
  void Focus(editor::CChildFrame* window) {
    window->View()->EditControl()->setFocus();
    QApplication::processEvents();
  }
};

TEST_F(TabGroupsTest, NewGroupTakesTheActiveDocumentBesideOrBelowItsGroup) {
  struct Case {
    int command;
    Qt::Orientation split;
    int otherDirection;
  };
  for (const Case& c : {Case{kNewVerticalTabGroup, Qt::Horizontal, kNewHorizontalTabGroup},
                        Case{kNewHorizontalTabGroup, Qt::Vertical, kNewVerticalTabGroup}}) {
    SCOPED_TRACE(c.command);
    Open("a.brb");
    Open("b.brb");
    Open("c.brb");
    Run(c.command);
    ASSERT_EQ(Layout(), (QList<QStringList>{{"a.brb", "b.brb"}, {"c.brb"}}));
    EXPECT_EQ(ActiveName(), "c.brb");
    auto* splitter = qobject_cast<QSplitter*>(frame->Groups().Widget());
    EXPECT_EQ(splitter->orientation(), c.split);
    EXPECT_TRUE(Areas()[1]->isVisible());
    // The only document of a group cannot leave for a new one, and all groups share one direction.
    EXPECT_FALSE(frame->Command(c.command)->isEnabled());
    frame->ActivateWindow(Areas()[0]->subWindowList().first());
    Focus(qobject_cast<editor::CChildFrame*>(Areas()[0]->subWindowList().first()));
    ASSERT_EQ(ActiveName(), "a.brb");
    EXPECT_TRUE(frame->Command(c.command)->isEnabled());
    EXPECT_FALSE(frame->Command(c.otherDirection)->isEnabled());
    Run(c.command);
    EXPECT_EQ(Layout(), (QList<QStringList>{{"b.brb"}, {"a.brb"}, {"c.brb"}}));
    Run(kCloseAll);
    ASSERT_TRUE(WaitForGroups(1));
  }
}

TEST_F(TabGroupsTest, MoveToNextAndPreviousGroupAndAnEmptiedGroupGoes) {
  Open("a.brb");
  editor::CChildFrame* b = Open("b.brb");
  Open("c.brb");
  Run(kNewVerticalTabGroup);
  EXPECT_FALSE(frame->Command(kMoveToNextTabGroup)->isEnabled());  // the last group has no next one
  Focus(b);
  EXPECT_FALSE(frame->Command(kMoveToPreviousTabGroup)->isEnabled());
  Run(kMoveToNextTabGroup);
  EXPECT_EQ(Layout(), (QList<QStringList>{{"a.brb"}, {"c.brb", "b.brb"}}));
  EXPECT_EQ(ActiveName(), "b.brb");
  EXPECT_EQ(b->mdiArea(), Areas()[1]);
  Run(kMoveToPreviousTabGroup);
  EXPECT_EQ(Layout(), (QList<QStringList>{{"a.brb", "b.brb"}, {"c.brb"}}));
  // The last document of the second group goes back: that group goes with it.
  Focus(qobject_cast<editor::CChildFrame*>(Areas()[1]->subWindowList().first()));
  Run(kMoveToPreviousTabGroup);
  EXPECT_EQ(Layout(), (QList<QStringList>{{"a.brb", "b.brb", "c.brb"}}));
  EXPECT_EQ(ActiveName(), "c.brb");
  for (int id : {kMoveToNextTabGroup, kMoveToPreviousTabGroup}) EXPECT_FALSE(frame->Command(id)->isEnabled()) << id;
  // The first group's last document leaves: the first group takes the next one's documents.
  Run(kNewVerticalTabGroup);
  Focus(qobject_cast<editor::CChildFrame*>(Areas()[0]->subWindowList().first()));
  Run(kNewVerticalTabGroup);
  ASSERT_EQ(Layout(), (QList<QStringList>{{"b.brb"}, {"a.brb"}, {"c.brb"}}));
  Focus(qobject_cast<editor::CChildFrame*>(Areas()[0]->subWindowList().first()));
  Run(kMoveToNextTabGroup);
  EXPECT_EQ(Layout(), (QList<QStringList>{{"a.brb", "b.brb"}, {"c.brb"}}));
  EXPECT_EQ(Areas()[0], frame->MdiArea());
  EXPECT_EQ(ActiveName(), "b.brb");
}

TEST_F(TabGroupsTest, CommandsActOnTheDocumentOfTheFocusedGroup) {
  editor::CChildFrame* a = Open("a.brb");
  editor::CChildFrame* b = Open("b.brb");
  Run(kNewHorizontalTabGroup);
  for (editor::CChildFrame* window : {a, b, a}) {
    Focus(window);
    EXPECT_EQ(frame->ActiveWindow(), window);
    EXPECT_EQ(frame->ActiveDocument(), window->View()->Document());
  }
  // Close reaches the focused window only; the group it leaves empty goes, the other document is the active one.
  Focus(b);
  Run(kClose);
  ASSERT_TRUE(WaitForGroups(1));
  EXPECT_EQ(Layout(), (QList<QStringList>{{"a.brb"}}));
  EXPECT_EQ(frame->ActiveWindow(), a);
}

TEST_F(TabGroupsTest, ClosingTheFirstGroupsLastDocumentKeepsTheOthersInTheFirstArea) {
  editor::CChildFrame* a = Open("a.brb");
  Open("b.brb");
  Open("c.brb");
  Run(kNewVerticalTabGroup);
  Focus(a);
  Run(kMoveToNextTabGroup);
  ASSERT_EQ(Layout(), (QList<QStringList>{{"b.brb"}, {"c.brb", "a.brb"}}));
  Focus(qobject_cast<editor::CChildFrame*>(Areas()[0]->subWindowList().first()));
  Run(kClose);
  ASSERT_TRUE(WaitForGroups(1));
  EXPECT_EQ(Layout(), (QList<QStringList>{{"c.brb", "a.brb"}}));
  EXPECT_EQ(Areas()[0], frame->MdiArea());
  // New documents open in the one group left.
  Open("d.brb");
  EXPECT_EQ(Layout(), (QList<QStringList>{{"c.brb", "a.brb", "d.brb"}}));
}

TEST_F(TabGroupsTest, PlainWindowsBringEveryGroupBackIntoOne) {
  Open("a.brb");
  Open("b.brb");
  Run(kNewVerticalTabGroup);
  Run(kTabbedMdi);
  EXPECT_EQ(Layout(), (QList<QStringList>{{"a.brb", "b.brb"}}));
  for (int id : {kNewVerticalTabGroup, kNewHorizontalTabGroup}) EXPECT_FALSE(frame->Command(id)->isEnabled()) << id;
}

// The tab's context menu offers what that tab's window may do, and its items act on that window.
TEST_F(TabGroupsTest, TabMenuOffersTheItemsTheTabMayUse) {
  Open("a.brb");
  Open("b.brb");
  Run(kNewVerticalTabGroup);
  Focus(qobject_cast<editor::CChildFrame*>(Areas()[0]->subWindowList().first()));
  QTabBar* tabs = Areas()[1]->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  QStringList items;
  QTimer::singleShot(0, frame.get(), [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    menu->close();
  });
  const QPoint at = tabs->tabRect(0).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, tabs->mapToGlobal(at));
  QApplication::sendEvent(tabs, &event);
  EXPECT_EQ(items, (QStringList{"57603", "57602", "32794", "-", "32779"}));
  EXPECT_EQ(ActiveName(), "b.brb");  // the items act on the window whose tab was clicked
}

TEST(TabMenu, LeavesOutTheItemsWithoutPermission) {
  struct Case {
    int allowed;
    std::vector<int> items;
  };
  const Case cases[] = {
      {0, {kSave, kClose, kCloseAllButThis, 0}},
      {kTabNewHorizontalGroup | kTabMoveNext,
       {kSave, kClose, kCloseAllButThis, 0, kNewHorizontalTabGroup, kMoveToNextTabGroup}},
      {kTabNewVerticalGroup | kTabMovePrevious | kTabDockable,
       {kSave, kClose, kCloseAllButThis, kTabbedDocument, 0, kNewVerticalTabGroup, kMoveToPreviousTabGroup}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllowedTabMenu(DocumentTabMenu(), c.allowed), c.items) << c.allowed;
  EXPECT_EQ(AllowedTabMenu(DroppedTabMenu(), kTabMoveNext), (std::vector<int>{kMoveToNextTabGroup, 0, kCancelTabMenu}));
}

}  // namespace
}  // namespace studio
