/*
 * Tests for the main frame and its Output pane, run with widgets but no desktop. Commands,
 * toolbars, panes and status bar panes are all looked up by numeric object names, and the small
 * helpers turn menus and bars into lists of those numbers so a whole layout can be compared in one
 * check. The fixture deletes the user settings file before and after each test, so every frame
 * starts from a fresh profile. A test that builds a second frame sees only what the first one left
 * in that file. Error-line parsing and toolbar customization are checked through the frame's
 * public hooks.
 */
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "dialogs/output_msg_dialog.h"
#include "brb_doc.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "frame/command_icons.h"
#include "frame/main_frame.h"
#include "frame/toolbar_customize.h"
#include "panes/output_wnd.h"
#include "platform/toolreport.h"
#include "qstring_printer.h"
#include "source_files.h"
#include "settings/profile_store.h"

namespace studio {
namespace {

using test::MakeSource;

// A menu's entries: command numbers, 0 for a separator, -1 for a sub-menu.
std::vector<int> Ids(const QList<QAction*>& actions) {
  // Gives one number per entry in menu order. The object name goes through QString::toInt, which
  // yields 0 for a name that is not a number, the same value a separator gets.
  std::vector<int> ids;
  for (QAction* a : actions) ids.push_back(a->isSeparator() ? 0 : a->menu() ? -1 : a->objectName().toInt());
  return ids;
}

// Titles keep their '&' mnemonic markers, so comparisons must spell them exactly as the frame sets
// them.
QStringList MenuTitles(const CMainFrame& f) {
  QStringList titles;
  for (QAction* a : f.menuBar()->actions()) titles << a->text();
  return titles;
}

// Matches the whole title exactly, so "Tools" and "&Tools" are different menus here. It returns
// nullptr when no title matches.
QMenu* MenuNamed(const CMainFrame& f, const QString& title) {
  for (QAction* a : f.menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

class FrameTest : public ::testing::Test {
 protected:
  // Clearing at both ends also stops one test's saved layout, tabbed mode or toolbars from
  // reaching the next test.
  void SetUp() override { QFile::remove(CProfileStore::UserSettingsFile()); }
  void TearDown() override { QFile::remove(CProfileStore::UserSettingsFile()); }
};

// The menu bar is rebuilt with the document state: four menus with no document, seven with one
// open, and back to four after the last window closes.
TEST_F(FrameTest, MenusFollowWhetherADocumentIsOpen) {
  CMainFrame frame;
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&View", "Tools", "&Help"}));
  EXPECT_EQ(Ids(MenuNamed(frame, "&File")->actions()),
            (std::vector<int>{57600, 57601, 57602, 0, -1, 0, 57606, 0, 57616, 0, 57665}));
  EXPECT_EQ(Ids(MenuNamed(frame, "&View")->actions()),
            (std::vector<int>{59392, 32786, 32865, 32847, 0, 32949, 32802, 32832, 32838, 32835, 0, 59393}));
  EXPECT_EQ(Ids(MenuNamed(frame, "Tools")->actions()), (std::vector<int>{32769, 32770, 0, 32775}));
  EXPECT_EQ(Ids(MenuNamed(frame, "&Help")->actions()), (std::vector<int>{57670, 0, 57664}));

  QTemporaryDir dir;
  frame.show();
  ASSERT_NE(frame.OpenDocument(MakeSource(dir, "a.brb")), nullptr);
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&View", "Build", "&Tools", "&Window", "&Help"}));
  EXPECT_EQ(Ids(MenuNamed(frame, "&File")->actions()),
            (std::vector<int>{57600, 57601, 57602, 57603, 57604, 32858, 0, -1, 0, 57607, 57609, 57605, 57606, 0,
                              57616, 0, 57665}));
  EXPECT_EQ(Ids(MenuNamed(frame, "&Edit")->actions()),
            (std::vector<int>{57643, 57644, 0, 57635, 57634, 57637, 0, 32850, 32851, 32852, 32841, 0, 32798, 32799,
                              32915, 32919, 0, 57636, 57641, 0, 32782, 32784}));
  EXPECT_EQ(Ids(MenuNamed(frame, "Build")->actions()), (std::vector<int>{32840, 32867, 0, 32899}));
  EXPECT_EQ(Ids(MenuNamed(frame, "&Window")->actions()),
            (std::vector<int>{57648, 0, 57650, 57651, 57652, 57649, 32829, 0, 32808, 131}));
  // Index 7 is the -1 entry in the expected File list above (indices 0 to 6 are six commands and a
  // separator), so it is the sub-menu.
  QMenu* example = MenuNamed(frame, "&File")->actions()[7]->menu();
  EXPECT_EQ(example->title(), "&Example");
  EXPECT_EQ(example->actions()[0]->menu()->actions()[0]->text(), "{ Basic Dynamic Items}");
  EXPECT_EQ(example->actions()[1]->menu()->actions()[0]->text(), "{ Module Dynamic Items}");

  const std::pair<int, const char*> texts[] = {
      {57644, "&Redo\tCtrl+Y"}, {32867, "Build\tCtrl+F7"}, {32852, "Pre&vious Bookmark\tShift+F2"},
      {57652, "&Tile Vertically"}, {131, "&Windows..."}, {57664, "&About BrisStudio..."},
  };
  for (const auto& [id, text] : texts) EXPECT_EQ(frame.Command(id)->text(), text);

  // Every key a menu names is the key of its command in the frame's table; the source view has no keys of its own.
  for (QMenu* menu : frame.findChildren<QMenu*>()) {
    for (QAction* a : menu->actions()) {
      const QString keys = a->text().section(u'\t', 1);
      if (keys.isEmpty()) continue;
      EXPECT_TRUE(a->shortcuts().contains(QKeySequence(keys))) << a->text().toStdString();
    }
  }
  // If the view carried its own shortcuts, they would compete with the frame's actions for the
  // same keys.
  for (const QAction* own : frame.ActiveView()->actions()) EXPECT_TRUE(own->shortcuts().isEmpty()) << own->text().toStdString();

  // Tabbed MDI off and on again with the one document open: the document's menus stay.
  for (bool tabbed : {false, true}) {
    // On a fresh profile tabbed mode starts on, so the first trigger turns it off and the second
    // turns it back on. processEvents lets the area switch modes before the menus are read.
    frame.Command(32829)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(frame.TabbedMdi(), tabbed);
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&View", "Build", "&Tools", "&Window", "&Help"}))
        << tabbed;
  }

  frame.MdiArea()->closeAllSubWindows();
  EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&View", "Tools", "&Help"}));
}

TEST_F(FrameTest, ToolbarsCarryTheirButtons) {
  CMainFrame frame;
  struct Bar {
    int id;
    const char* title;
    std::vector<int> buttons;
  } bars[] = {
      {0xE800, "Standard",
       {57600, 57601, 57602, 57603, 32858, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 57607, 57609, 57664}},
      {32839, "Edit Toolbar",
       {57636, 57640, 57641, 32782, 32784, 0, 32799, 32798, 32915, 32919, 0, 32770, 0, 32775, 32949, 32802, 32838,
        32832, 32835, 0, 32829, 57651, 57652, 57650}},
      {32865, "Build Toolbar", {32840, 32867}},
      {32847, "Bookmark Toolbar", {32850, 32851, 32852, 32841}},
  };
  for (const Bar& b : bars) {
    QToolBar* bar = frame.ToolBar(b.id);
    ASSERT_NE(bar, nullptr) << b.title;
    EXPECT_EQ(bar->windowTitle(), b.title);
    std::vector<int> withCustomize = b.buttons;
    // Id 126 is the customize action that the frame appends to every bar.
    withCustomize.push_back(126);  // every toolbar ends in the customize button
    EXPECT_EQ(Ids(bar->actions()), withCustomize) << b.title;
    EXPECT_EQ(frame.toolBarArea(bar), Qt::TopToolBarArea);
    for (QAction* a : bar->actions()) {
      if (a->isSeparator()) continue;
      // Each button must draw at 16x16, and the program's own icon file for that command must load
      // as well, whether or not the theme supplies one.
      EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << a->objectName().toStdString();
      // Our own picture stands in wherever the theme has none.
      EXPECT_FALSE(QIcon(OwnIconPath(a->objectName().toInt())).pixmap(16, 16).isNull()) << a->objectName().toStdString();
    }
  }
  // FindDirectChildrenOnly keeps nested toolbars, such as the Output pane's own bar, out of this
  // count.
  EXPECT_EQ(frame.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly).size(), 4);
  // Standard beside Build on the first row; Edit and Bookmark on the second.
  EXPECT_FALSE(frame.toolBarBreak(frame.ToolBar(32865)));
  EXPECT_TRUE(frame.toolBarBreak(frame.ToolBar(32839)));
}

TEST_F(FrameTest, AcceleratorsAndCommandStates) {
  CMainFrame frame;
  using K = QKeySequence;
  // QList equality depends on order, so each command's first shortcut is also checked to be its
  // primary one.
  const std::pair<int, QList<K>> keys[] = {
      {57634, {K("Ctrl+C"), K("Ctrl+Ins")}},
      {57635, {K("Shift+Del"), K("Ctrl+X")}},
      {57643, {K("Alt+Backspace"), K("Ctrl+Z")}},
      {57644, {K("Ctrl+Y")}},
      {37126, {K("Shift+F3")}},
      {57680, {K("F6")}},
      {32858, {K("Ctrl+Shift+S")}},
      {32867, {K("Ctrl+F7")}},
  };
  for (const auto& [id, expected] : keys) EXPECT_EQ(frame.Command(id)->shortcuts(), expected) << id;

  // These commands wait for a document, a build or a window before they become enabled.
  for (int later : {32840, 32867, 32775, 57643, 32835, 57616, 32858, 32794, 32808})
    EXPECT_FALSE(frame.Command(later)->isEnabled()) << later;
  for (int here : {57600, 57601, 57665, 57664, 59392, 32949, 32829, 131, 32770, 57670, 32769, 32899}) EXPECT_TRUE(frame.Command(here)->isEnabled()) << here;
  for (int onDocument : {57602, 57603, 57604}) EXPECT_FALSE(frame.Command(onDocument)->isEnabled());  // no child window yet

  // Command 32838 shows or hides the Output pane (Pane 32838), and its check mark follows the
  // pane's visibility.
  frame.show();
  EXPECT_TRUE(frame.Command(32838)->isChecked());
  frame.Command(32838)->trigger();
  EXPECT_TRUE(frame.Pane(32838)->isHidden());
  EXPECT_FALSE(frame.Command(32838)->isChecked());
  frame.Command(32838)->trigger();
  EXPECT_FALSE(frame.Pane(32838)->isHidden());
  // A toolbar's toggle command has the same number as the toolbar, so 32865 hides the Build bar.
  frame.Command(32865)->trigger();
  EXPECT_TRUE(frame.ToolBar(32865)->isHidden());
  EXPECT_FALSE(frame.Command(32865)->isChecked());
  // 59393 is 0xE801, the same number as the status bar's object name checked in the next test.
  frame.Command(59393)->trigger();
  EXPECT_TRUE(frame.statusBar()->isHidden());
}

TEST_F(FrameTest, StatusBarPanesAndDockingPanes) {
  CMainFrame frame;
  frame.show();
  EXPECT_EQ(frame.statusBar()->objectName(), QString::number(0xE801));
  // The caret pane is as wide as its template and shows the active document's caret, or nothing.
  QLabel* caret = frame.findChild<QLabel*>("59142");
  EXPECT_EQ(caret->text(), "");
  // The template covers five-digit line and column numbers, so the pane does not resize as the
  // caret moves.
  EXPECT_GE(caret->minimumWidth(), caret->fontMetrics().horizontalAdvance("Ln 00000, Col 00000"));
  QTemporaryDir dir;
  ASSERT_NE(frame.OpenDocument(test::WriteFile(dir, "a.brb", "PRINT 1\r\nPRINT 2\r\n")), nullptr);
  EXPECT_EQ(caret->text(), "Ln 1, Col 1");
  frame.ActiveView()->GoToLine(2);
  EXPECT_EQ(caret->text(), "Ln 2, Col 8");
  frame.MdiArea()->closeAllSubWindows();
  // The pane is checked only after events have run, so a cleared caret may be reported through the
  // event loop.
  QApplication::processEvents();
  EXPECT_EQ(caret->text(), "");
  EXPECT_EQ(frame.findChild<QLabel*>("59143")->minimumWidth(), 200);
  for (const char* lock : {"59137", "59138", "59139"}) EXPECT_NE(frame.findChild<QLabel*>(lock), nullptr);

  struct Pane {
    int id;
    const char* caption;
    Qt::DockWidgetArea area;
  } panes[] = {
      {32949, "Terminal Window", Qt::RightDockWidgetArea},
      {32802, "File View", Qt::LeftDockWidgetArea},
      {32838, "Output Window", Qt::BottomDockWidgetArea},
      {32832, "Function List Window", Qt::RightDockWidgetArea},
  };
  for (const Pane& p : panes) {
    QDockWidget* dock = frame.Pane(p.id);
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), p.caption);
    EXPECT_EQ(frame.dockWidgetArea(dock), p.area) << p.caption;
  }
  // Terminal and Function List share the right area as tabs, and nothing else joins them.
  EXPECT_EQ(frame.tabifiedDockWidgets(frame.Pane(32949)), QList<QDockWidget*>{frame.Pane(32832)});
  EXPECT_EQ(frame.Pane(32838)->widget(), frame.Output());

  EXPECT_EQ(frame.minimumSize(), QSize(780, 550));
  QTimer* timer = frame.FrameTimer();
  // The frame's periodic timer is identified by its object name, and it is already running when
  // the constructor returns.
  EXPECT_EQ(timer->objectName(), "10");
  EXPECT_EQ(timer->interval(), 3000);
  EXPECT_TRUE(timer->isActive());
}

TEST_F(FrameTest, TabbedMdiSettingIsReadAndWrittenBack) {
  // Writing 0 first overrides the fresh-profile default of tabbed mode.
  CProfileStore().WriteInt("Preference", "Tabbed MDI", 0);
  {
    CMainFrame frame;
    EXPECT_EQ(frame.MdiArea()->viewMode(), QMdiArea::SubWindowView);
    EXPECT_FALSE(frame.Command(32829)->isChecked());
    // Cascade and both tile commands are usable only while windows are shown as sub-windows.
    for (int id : {57650, 57651, 57652}) EXPECT_TRUE(frame.Command(id)->isEnabled());
    frame.Command(32829)->trigger();
    EXPECT_EQ(frame.MdiArea()->viewMode(), QMdiArea::TabbedView);
    for (int id : {57650, 57651, 57652}) EXPECT_FALSE(frame.Command(id)->isEnabled());
    // Showing and then closing the frame is what writes the current preferences back, as the reads
    // after this scope show.
    frame.show();
    frame.close();
  }
  EXPECT_EQ(CProfileStore().GetInt("Preference", "Tabbed MDI", -1), 1);
  EXPECT_EQ(CProfileStore().GetFont(1).lfFaceName, "FixedSys");  // the editor font is written on exit
  EXPECT_EQ(CProfileStore().GetInt("Font", "lfHeight", 0), -16);
}

// As at start-up: the files open before the frame is shown, so before the
// area has its size. Each window takes two thirds of the area once it has one.
TEST_F(FrameTest, WindowsOpenedBeforeTheFrameShowsTakeTwoThirdsOfTheArea) {
  // Sub-window mode is set first because sizes and positions only mean something for floating
  // child windows.
  CProfileStore().WriteInt("Preference", "Tabbed MDI", 0);
  QTemporaryDir dir;
  CMainFrame frame;
  QList<QMdiSubWindow*> windows;
  for (const char* name : {"a.brb", "b.brb"})
    windows << qobject_cast<QMdiSubWindow*>(frame.OpenDocument(MakeSource(dir, name)));
  frame.show();
  // The viewport has its real size only once the frame is shown. The earlier windows were opened
  // against an area that had no size yet.
  const QRect area = frame.MdiArea()->viewport()->rect();
  const auto twoThirds = [&](QMdiSubWindow* w) {
    // Integer arithmetic is used: a 900x600 viewport requires at least 600x400, and the whole
    // window must lie inside the viewport.
    return w->width() >= area.width() * 2 / 3 && w->height() >= area.height() * 2 / 3 && area.contains(w->geometry());
  };
  // The resize happens through events after show, so the check polls for up to 5 s instead of
  // testing once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return twoThirds(windows[0]); }, 5000))
      << windows[0]->width() << "x" << windows[0]->height() << " in " << area.width() << "x" << area.height();
  EXPECT_TRUE(twoThirds(windows[1]));
  EXPECT_NE(windows[1]->pos(), windows[0]->pos());  // each next one a step further
}

TEST_F(FrameTest, PanesMovedBeforeClosingComeBackOnReopening) {
  {
    CMainFrame frame;
    frame.show();
    // This moves File View from its default left area to the right, so the reopened frame can
    // prove it restored a non-default place.
    frame.addDockWidget(Qt::RightDockWidgetArea, frame.Pane(32802));
    frame.Pane(32838)->hide();
    frame.ToolBar(32847)->hide();
    frame.close();
  }
  CMainFrame reopened;
  reopened.show();
  EXPECT_EQ(reopened.dockWidgetArea(reopened.Pane(32802)), Qt::RightDockWidgetArea);
  EXPECT_TRUE(reopened.Pane(32838)->isHidden());
  EXPECT_FALSE(reopened.Command(32838)->isChecked());
  EXPECT_TRUE(reopened.ToolBar(32847)->isHidden());
  // An untouched pane keeps its default, visible state.
  EXPECT_FALSE(reopened.Pane(32949)->isHidden());
}

TEST_F(FrameTest, OtherProgramsFindTheFrameAndReachIt) {
  CMainFrame frame;
  ASSERT_NE(frame.WindowHandle(), 0);
  // The frame is found by its class name with an empty title, and its handle must be non-zero
  // before the lookup is checked.
  EXPECT_EQ(plat::msg::FindWindow("BRIS-ST", ""), frame.WindowHandle());
  QString received;
  // The handler's return value goes back to the sender as the result of SendText, so seeing 7
  // proves the reply came round.
  frame.SetMessageHandler([&](const plat::msg::Message& m) -> std::uint32_t {
    received = QString::fromStdString(plat::report::Decode(m).text);
    return 7;
  });
  // The value is atomic because the sender thread writes it while the main thread polls it.
  std::atomic<std::uint32_t> result{0};
  // The text is sent from another thread, so the main thread can keep processing events inside
  // qWaitFor while the sender waits for a reply. value_or(0) turns a missing reply into 0, which
  // never meets the wait condition.
  std::thread sender([&] {
    result = plat::report::SendText(frame.WindowHandle(), plat::report::kBuilder, "Building...").value_or(0);
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return result == 7; }, 5000));
  sender.join();
  EXPECT_EQ(received, "Building...");
}

TEST_F(FrameTest, ClosingCanBeRefused) {
  CMainFrame frame;
  frame.show();
  // The hook stands in for asking the user to save changes. Returning false cancels the close, and
  // the frame stays shown.
  frame.saveAllModified = [] { return false; };
  EXPECT_FALSE(frame.close());
  EXPECT_TRUE(frame.isVisible());
  frame.saveAllModified = [] { return true; };
  EXPECT_TRUE(frame.close());
}

TEST(OutputPane, LinesAppendScrollAndClear) {
  COutputWnd pane;
  QListWidget* list = pane.MessageList()->List();
  // Lines appended while the pane is hidden are still listed once it is shown. An empty line gets
  // its own empty row.
  pane.AppendLine("first");  // while the pane is hidden
  pane.AppendLine("");
  pane.AppendMessageFailure();
  pane.show();
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(0)->text(), "first");
  EXPECT_EQ(list->item(1)->text(), "");
  EXPECT_EQ(list->item(2)->text(), "Process income message failed");
  // After 200 more lines the last row must be fully inside the viewport, so the list scrolls to
  // follow new output.
  for (int i = 0; i < 200; ++i) pane.AppendLine(QString("line %1").arg(i));
  const QRect last = list->visualItemRect(list->item(list->count() - 1));
  EXPECT_TRUE(list->viewport()->rect().contains(last));  // the last line is in view, whole

  // The clear action is found by its object name inside the pane's own toolbar, not in the frame's
  // command table.
  QAction* clear = pane.ToolBar()->findChild<QAction*>("32817");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->toolTip(), "Clear all message");
  clear->trigger();
  EXPECT_EQ(list->count(), 0);
}

TEST(OutputPane, ErrorLinesGiveTheirPathAndLine) {
  struct Case {
    const char* line;
    bool found;
    const char* path;
    int number;
  } cases[] = {
      {"Error /home/u/prog.brb 12 : Undefined variable", true, "/home/u/prog.brb", 12},
      {"Error /home/u/my prog.brb 7 : ';' expected but 'x' found", true, "/home/u/my prog.brb", 7},
      {"Error C:\\src\\a.brb 3 : text", true, "C:\\src\\a.brb", 3},
      {"Error /home/u/robots 10:30/Blink.brb 12 : ':' expected", true, "/home/u/robots 10:30/Blink.brb", 12},
      {"Error /a.brb 9 without a colon", false, "", 0},
      {"Error", false, "", 0},
      {"Error /a.brb : no line number", false, "", 0},
  };
  // The accepted cases show that paths may hold spaces, backslashes and colons. A line needs a
  // number followed by " : " to be accepted.
  for (const Case& c : cases) {
    const auto parsed = ParseToolErrorLine(c.line);
    ASSERT_EQ(parsed.has_value(), c.found) << c.line;
    if (!parsed) continue;
    EXPECT_EQ(parsed->path, c.path) << c.line;
    EXPECT_EQ(parsed->line, c.number) << c.line;
  }
}

// The line of a double-clicked error is selected in its source, also when
// that source is open behind another document.
TEST_F(FrameTest, DoubleClickOpensOnlyASourceOfTheBuildAtItsLine) {
  QTemporaryDir dir;
  QByteArray text;
  for (int i = 1; i <= 20; ++i) text += "PRINT " + QByteArray::number(i) + "\r\n";
  const QString source = test::WriteFile(dir, "prog.brb", text);
  const QString stranger = MakeSource(dir, "other.brb");
  CMainFrame frame;
  frame.show();
  QStringList opened;
  // The hook records every path the frame asks to open and then opens it normally, so a refused
  // double-click shows up as an empty list.
  frame.openDocument = [&](const QString& p) { opened << p; return frame.OpenDocument(p); };
  COutputWnd* out = frame.Output();
  const QString good = "Error " + source + " 12 : Undefined variable";
  const QString outside = "Error " + stranger + " 3 : Undefined variable";
  const QString missing = "Error " + dir.filePath("gone.brb") + " 4 : Undefined variable";
  // A double-clicked row opens a file only when the line is among the tool's error lines and its
  // path is a source of the build. The missing file passes the build check but does not exist.
  frame.toolErrorLines = {good, outside, missing};
  frame.buildSources = {source, dir.filePath("gone.brb")};
  // The rows are 0 "Build start", 1 empty, 2 "Compiling...", 3 good, 4 outside and 5 missing.
  for (const QString& l : {QString("Build start"), QString(""), QString("Compiling..."), good, outside, missing})
    out->AppendLine(l);

  QListWidget* list = out->MessageList()->List();
  auto doubleClick = [&](int row) {
    list->setCurrentRow(row);
    // The handler is called directly and acts on the current row, just as a real double-click
    // would.
    out->MessageList()->OnDblClkMessage();
  };
  auto selectedLine = [&] {
    int fromLine = -1, fromIndex = -1, toLine = -1, toIndex = -1;
    frame.ActiveView()->EditControl()->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    return std::vector<int>{fromLine, fromIndex, toLine, toIndex};
  };
  doubleClick(4);  // not a source of the build
  doubleClick(5);  // no such file
  EXPECT_TRUE(opened.isEmpty());
  doubleClick(3);
  EXPECT_EQ(opened, QStringList{source});
  EXPECT_EQ(frame.ActiveDocument()->PathName(), source);
  EXPECT_EQ(selectedLine(), (std::vector<int>{11, 0, 11, 8}));  // "PRINT 12" of line 12

  // Open behind another document: brought forward, the line selected.
  frame.ActiveView()->EditControl()->setCursorPosition(0, 0);
  frame.OpenDocument(stranger);
  list->item(2)->setText("Linking...");  // the rows before the errors do not matter
  opened.clear();
  doubleClick(3);
  EXPECT_EQ(opened, QStringList{source});
  EXPECT_EQ(frame.ActiveDocument()->PathName(), source);
  EXPECT_EQ(selectedLine(), (std::vector<int>{11, 0, 11, 8}));
  frame.toolErrorLines.clear();  // a line no tool reported as an error opens nothing
  opened.clear();
  doubleClick(3);
  EXPECT_TRUE(opened.isEmpty());

  // A folder whose name holds " <digits> : ": the build's own source is read whole.
  ASSERT_TRUE(QDir(dir.path()).mkpath("at 7 : 30"));
  // The file is the same 20-line text inside a folder whose name contains " 7 : ", which a simple
  // scan for the line number could mistake for the line number and colon.
  const QString odd = test::WriteFile(dir, "at 7 : 30/prog.brb", text);
  frame.toolErrorLines = {"Error " + odd + " 5 : Undefined variable"};
  frame.buildSources = {odd};
  // Row 3 now holds the new error line. opened still holds nothing, because the previous
  // double-click opened nothing.
  list->item(3)->setText(frame.toolErrorLines.first());
  doubleClick(3);
  EXPECT_EQ(opened, QStringList{odd});
  EXPECT_EQ(selectedLine(), (std::vector<int>{4, 0, 4, 7}));  // "PRINT 5"
}

// Checks or clears the dialog's entry of a command.
void SetButton(CCustomizeDlg& dialog, const QString& text, bool on) {
  // If no entry matches, the ASSERT ends this helper early and the test is marked failed.
  const auto items = dialog.ButtonList()->findItems(text, Qt::MatchExactly);
  ASSERT_FALSE(items.isEmpty()) << text.toStdString();
  items.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

TEST_F(FrameTest, CustomizedAndUserToolbarsSurviveARestart) {
  {
    CMainFrame frame;
    // The customize button opens the dialog.
    QString opened;
    // A zero-delay timer runs once the modal dialog's own event loop has started. It records the
    // dialog's name and closes it, so trigger() can return.
    QTimer::singleShot(0, [&opened] {
      QWidget* dialog = QApplication::activeModalWidget();
      opened = dialog ? dialog->objectName() : QString();
      if (dialog) dialog->close();
    });
    // The last action of every bar is the customize button, here taken from the Build bar.
    frame.ToolBar(32865)->actions().last()->trigger();
    EXPECT_EQ(opened, "126");

    ToolbarCustomizer customizer(frame);
    CCustomizeDlg dialog(customizer, &frame);
    dialog.SelectBar(0);  // Standard: the About button goes
    SetButton(dialog, "About BrisStudio...", false);
    // The new bar becomes the selected one. Its buttons follow the order they were checked, so
    // Save lands in row 1 after Compile.
    dialog.NewToolBar("Mine");
    SetButton(dialog, "Compile", true);
    SetButton(dialog, "Save", true);
    ASSERT_EQ(dialog.ButtonList()->item(1)->text(), "Save");
    dialog.ButtonList()->setCurrentRow(1);
    dialog.MoveButton(-1);  // Save before Compile
    // CUSTOMIZE_SCREENSHOT names a PNG file for a look at the dialog.
    if (const QByteArray out = qgetenv("CUSTOMIZE_SCREENSHOT"); !out.isEmpty())
      dialog.grab().save(QString::fromLocal8Bit(out));
    // A bar created and then deleted must not come back: the reopened frame counts the four
    // defaults plus Mine, five in all.
    dialog.NewToolBar("Scratch");
    dialog.DeleteToolBar();
    dialog.done(QDialog::Rejected);  // the Close button: the layout is kept
  }
  CMainFrame frame;
  // The user's bar is looked up by the object name 0xE828 that the frame gives it.
  auto* mine = frame.findChild<QToolBar*>(QString::number(0xE828), Qt::FindDirectChildrenOnly);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->windowTitle(), "Mine");
  // Save (57603) now comes before Compile (32840), and the customize button is still appended at
  // the end.
  EXPECT_EQ(Ids(mine->actions()), std::vector<int>({57603, 32840, 126}));
  EXPECT_EQ(frame.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly).size(), 5);
  const std::vector<int> standard = Ids(frame.ToolBar(0xE800)->actions());
  EXPECT_EQ(std::count(standard.begin(), standard.end(), 57664), 0);
  EXPECT_EQ(standard.back(), 126);
}

// A button taken off stays on offer, whether or not a menu holds its command, and
// Reset gives the bar its buttons back.
TEST_F(FrameTest, ACustomizedBarGetsAnyCommandBackAndResetRestoresIt) {
  CMainFrame frame;
  ToolbarCustomizer customizer(frame);
  QToolBar* edit = frame.ToolBar(32839);
  const std::vector<int> defaults = Ids(edit->actions());
  {
    CCustomizeDlg dialog(customizer, &frame);
    // Bar 1 is the Edit Toolbar, whose first two buttons in the defaults are Goto Line and Find
    // Next.
    dialog.SelectBar(1);
    SetButton(dialog, "Find Next", false);  // F3 only: no menu names it
    SetButton(dialog, "Goto Line", false);
    dialog.done(QDialog::Rejected);
  }
  std::vector<int> ids = Ids(edit->actions());
  // 57640 is Find Next. It is off the bar as soon as it is unchecked, before any Reset or restart.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 57640), 0);
  CCustomizeDlg dialog(customizer, &frame);
  dialog.SelectBar(1);
  // Every command of the frame is offered once, checked or not.
  QList<int> offered;
  for (int i = 0; i < dialog.ButtonList()->count(); ++i)
    if (const int id = dialog.ButtonList()->item(i)->data(Qt::UserRole).toInt()) offered << id;
  for (int id : {57640, 32782, 37126, 57680, 57642, 32776, 131})
    EXPECT_EQ(offered.count(id), 1) << id;
  // The customize button itself is never offered as a choice.
  EXPECT_EQ(offered.count(126), 0);
  // Checking an entry changes the live bar at once.
  SetButton(dialog, "Find Next", true);
  ids = Ids(edit->actions());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 57640), 1);

  // Reset restores the bar's default list, and the dialog's entries follow: row 1 is Find Next
  // again, checked.
  dialog.ResetBar();
  EXPECT_EQ(Ids(edit->actions()), defaults);
  EXPECT_EQ(dialog.ButtonList()->item(1)->text(), "Find Next");
  EXPECT_EQ(dialog.ButtonList()->item(1)->checkState(), Qt::Checked);
}

}  // namespace
}  // namespace studio
