// The Window menu's arrangements, New Window, F6 / Shift+F6, Print and Page
// Setup, and the lock-key panes, used through the frame's commands and keys.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "brb_doc.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "frame/command_table.h"
#include "frame/keyboard_state_panes.h"
#include "frame/main_frame.h"
#include "frame/print_setup.h"
#include "recording_ide_prompts.h"
#include "shown_frame_fixture.h"
#include "settings/profile_store.h"
#include "source_files.h"

namespace studio {
namespace {

using test::ReadFile;
using test::RecordingPrompts;
using test::WriteFile;

class WindowCommands : public test::ShownFrame {
 protected:
  // Writes the file, opens it and returns the document in front afterwards.
  editor::CbrbDoc* Open(const QString& name, const QByteArray& text = "PRINT 1\r\n") {
    frame->OpenDocument(WriteFile(dir.filePath(name), text));
    return frame->ActiveDocument();
  }
  // Keeps only the subwindows that are not hidden, in the area's own list order.
  QList<QMdiSubWindow*> Shown() const {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
      if (!w->isHidden()) windows << w;
    return windows;
  }
  // Only an enabled command runs, as from its menu.
  void RunEnabled(int id) {
    ASSERT_TRUE(frame->Command(id)->isEnabled()) << id;
    Run(id);
  }
};

TEST_F(WindowCommands, TileLaysWindowsSideBySideOrOneAboveAnother) {
  RunEnabled(commands::kTabbedMdi);  // plain windows: the arrangements are enabled
  Open("a.brb");
  Open("b.brb");
  Open("c.brb");
  // The viewport rectangle is the reference every tiled window is measured against.
  const QRect area = frame->MdiArea()->viewport()->rect();
  struct Case {
    int command;
    bool sideBySide;
  } cases[] = {{commands::kTileVertically, true}, {commands::kTileHorizontally, false}};
  for (const Case& c : cases) {
    Run(c.command);
    QList<QRect> rects;
    for (QMdiSubWindow* w : Shown()) rects << w->geometry();
    ASSERT_EQ(rects.size(), 3);
    // Windows are sorted along the tiling direction so each can be compared with its neighbour.
    std::sort(rects.begin(), rects.end(), [&](const QRect& l, const QRect& r) {
      return c.sideBySide ? l.x() < r.x() : l.y() < r.y();
    });
    for (int i = 0; i < 3; ++i) {
      if (c.sideBySide) {
        EXPECT_EQ(rects[i].height(), area.height()) << c.command;
        EXPECT_NEAR(rects[i].width(), area.width() / 3, 1) << c.command;
        // QRect::right() is left plus width minus one, so the next window starts one pixel
        // further; with a width of 900, windows span 0 to 299, 300 to 599 and 600 to 899.
        if (i > 0) EXPECT_EQ(rects[i].left(), rects[i - 1].right() + 1) << c.command;
      } else {
        EXPECT_EQ(rects[i].width(), area.width()) << c.command;
        EXPECT_NEAR(rects[i].height(), area.height() / 3, 1) << c.command;
        if (i > 0) EXPECT_EQ(rects[i].top(), rects[i - 1].bottom() + 1) << c.command;
      }
    }
  }
}

TEST_F(WindowCommands, ArrangeIconsLinesMinimisedWindowsUpAtTheBottom) {
  RunEnabled(commands::kTabbedMdi);
  frame->resize(1024, 720);  // room for both icons in one line, the frame being fitted to a small test screen
  Open("a.brb");
  Open("b.brb");
  for (QMdiSubWindow* w : Shown()) {
    w->showMinimized();
    // Each icon is moved out of place so that Arrange Icons has to bring it back.
    w->move(150, 40);  // dragged somewhere
  }
  RunEnabled(commands::kArrangeIcons);
  const QList<QMdiSubWindow*> icons = Shown();
  const int bottom = frame->MdiArea()->viewport()->rect().bottom();
  EXPECT_EQ(icons[0]->geometry().bottom(), bottom);
  EXPECT_EQ(icons[1]->geometry().bottom(), bottom);
  // The icons line up from the left edge, side by side without overlap.
  EXPECT_EQ(std::min(icons[0]->x(), icons[1]->x()), 0);
  EXPECT_FALSE(icons[0]->geometry().intersects(icons[1]->geometry()));
}

TEST_F(WindowCommands, NewWindowShowsTheSameTextAndTheLastCloseAsksOnce) {
  editor::CbrbDoc* doc = Open("two.brb", "a\r\n");
  QMdiSubWindow* first = frame->MdiArea()->currentSubWindow();
  RunEnabled(commands::kNewWindow);
  QMdiSubWindow* second = frame->MdiArea()->currentSubWindow();
  ASSERT_NE(first, second);
  ASSERT_EQ(doc->Views().size(), 2);
  // With two views of one document, each title gets a view number.
  EXPECT_EQ(first->windowTitle(), "two.brb:1");
  EXPECT_EQ(second->windowTitle(), "two.brb:2");

  // Typing in the second view changes the shared text, which both views show.
  QTest::keyClicks(frame->ActiveView()->EditControl(), "b");
  EXPECT_EQ(doc->Views()[0]->EditControl()->text(), doc->Views()[1]->EditControl()->text());
  EXPECT_TRUE(doc->Views()[0]->EditControl()->text().contains('b'));
  // The modified mark comes before the view number.
  EXPECT_EQ(first->windowTitle(), "two.brb *:1");

  second->close();  // the window's close box: the document stays, nothing asked
  // Runs the pending deferred deletes, so the closed view is gone before the views are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(scoped.prompts->shown.empty());
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_EQ(doc->Views().size(), 1);
  // With one view left, the title drops its view number.
  EXPECT_EQ(first->windowTitle(), "two.brb *");

  // Yes to the save question writes the document, which starts with the typed "b".
  scoped.prompts->answers = {Button::Yes};
  first->close();
  EXPECT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_TRUE(ReadFile(dir.filePath("two.brb")).startsWith("b"));
}

TEST_F(WindowCommands, F6WalksTheDocumentAndTheShownPanesBothWays) {
  Open("a.brb");
  QWidget* editor = frame->ActiveView()->EditControl();
  editor->setFocus();
  // Returns the id of the pane holding the focus, 0 for the document area, or -1 for anywhere
  // else.
  const auto focusedPane = [this]() -> int {
    QWidget* focus = QApplication::focusWidget();
    for (int id : {commands::kFileViewPaneId, commands::kTerminalPaneId, commands::kOutputPaneId,
                   commands::kFunctionListPaneId})
      if (frame->Pane(id)->isAncestorOf(focus)) return id;
    return frame->MdiArea()->isAncestorOf(focus) ? 0 : -1;
  };
  ASSERT_EQ(focusedPane(), 0);
  // The terminal lies behind the function list's tab, so F6 passes it by.
  const int forward[] = {commands::kFileViewPaneId, commands::kOutputPaneId, commands::kFunctionListPaneId, 0};
  for (int expected : forward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(focusedPane(), expected);
  }
  // Shift+F6 from the document goes to the last pane in the order.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(focusedPane(), commands::kFunctionListPaneId);
  RunEnabled(commands::kFunctionViewWindow);  // hidden: no longer a stop
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
  EXPECT_EQ(focusedPane(), commands::kOutputPaneId);
}

TEST_F(WindowCommands, PrintAndPreviewUseThePrinterAndPageChosenBefore) {
  Open("a.brb");
  RecordingPrompts& p = *scoped.prompts;
  const QString out = dir.filePath("out.pdf");
  p.printerAnswer = true;
  // The printer dialog for Print Setup is answered with an output file that later dialogs must
  // keep.
  p.onPrinterDialog = [out](QPrinter& printer) { printer.setOutputFileName(out); };
  RunEnabled(commands::kPrintSetup);
  // Page Setup is accepted with a landscape page.
  p.onPrinterDialog = [](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Landscape); };
  RunEnabled(commands::kPageSetup);
  p.printerAnswer = false;  // Cancel changes nothing
  p.onPrinterDialog = [](QPrinter& printer) { printer.setPageOrientation(QPageLayout::Portrait); };
  RunEnabled(commands::kPageSetup);
  RunEnabled(commands::kPrintPreview);
  RunEnabled(commands::kPrint);

  // Five dialogs were seen, in order: Print Setup, Page Setup twice, Print Preview and Print.
  ASSERT_EQ(p.printersSeen.size(), 5u);
  const auto& preview = p.printersSeen[3];
  const auto& print = p.printersSeen[4];
  EXPECT_EQ(p.printersSeen[1].outputFile, out);  // Page Setup opens on the chosen printer
  EXPECT_EQ(preview.dialog, "Print Preview");
  // The cancelled choice of portrait did not replace landscape.
  EXPECT_EQ(preview.orientation, QPageLayout::Landscape);
  EXPECT_EQ(print.dialog, "Print");
  EXPECT_EQ(print.orientation, QPageLayout::Landscape);
  EXPECT_EQ(print.outputFile, out);
  EXPECT_TRUE(frame->Command(commands::kPrintSetup)->isEnabled());
}

TEST_F(WindowCommands, LockPanesShowTheKeysThatAreOn) {
  LockKeys keys;
  auto* panes = frame->statusBar()->findChild<KeyboardStatePanes*>();
  ASSERT_NE(panes, nullptr);
  // The panes read lock-key states from keys, which the test sets, instead of from the keyboard.
  panes->SetReader([&keys] { return std::optional<LockKeys>(keys); });
  panes->Refresh();
  const auto texts = [this] {
    QStringList t;
    for (const char* id : {"59137", "59138", "59139"}) t << frame->statusBar()->findChild<QLabel*>(id)->text();
    return t;
  };
  EXPECT_EQ(texts(), QStringList({"", "", ""}));
  // The fields are in the order caps, num and scroll, as the texts checked below show.
  keys = {true, false, true};
  // A key press anywhere in the program brings the panes up to date.
  Open("a.brb");
  QTest::keyClick(frame->ActiveView()->EditControl(), Qt::Key_CapsLock);
  // The panes update some time after the key press, so the check polls for up to five seconds.
  QTRY_COMPARE_WITH_TIMEOUT(texts(), QStringList({"CAP", "", "SCRL"}), 5000);
  keys = {false, true, false};
  // A direct Refresh updates the panes at once.
  panes->Refresh();
  EXPECT_EQ(texts(), QStringList({"", "NUM", ""}));
}

}  // namespace
}  // namespace studio
