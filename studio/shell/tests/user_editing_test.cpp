// The editor inside the main frame, driven as a user drives it: keys through
// the window, clicks on tabs, answers to boxes.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "brb_doc.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "find_dialog.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "recording_ide_prompts.h"
#include "source_files.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"
#include "shown_frame_fixture.h"

namespace studio {
namespace {

using test::ReadFile;
using test::WriteFile;

// A shown, active main frame with its settings reset and the editor's colours loaded.
class UserEditing : public test::ShownFrame {
 protected:
  // The fixture's size field, set in the constructor, gives the frame a viewport that the tab
  // tests measure subwindows against.
  UserEditing() { size = QSize(1100, 800); }
  // Loads the editor's colour settings from a new CProfileStore into Colours() at the fixture's
  // BeforeFrame hook.
  void BeforeFrame() override { LoadColourSettings(Colours(), CProfileStore()); }

  // Opens a file and puts the keyboard focus into its editor.
  editor::CCustomEditCtrl* Open(const QString& path) {
    // Returns null when OpenDocument fails; the tests that type into the editor stop on that null
    // with ASSERT_NE.
    if (!frame->OpenDocument(path)) return nullptr;
    // Relies on the document just opened being the active view.
    editor::CCustomEditCtrl* control = frame->ActiveView()->EditControl();
    // Focus goes into the editor so keys and window shortcuts such as Ctrl+S resolve from it, as
    // they would for a user.
    control->setFocus();
    return control;
  }
  // Reads the title of the subwindow in front, where the " *" modified mark appears; a document
  // must be open.
  QString ActiveTitle() const { return frame->MdiArea()->currentSubWindow()->windowTitle(); }
};

TEST_F(UserEditing, CtrlSSavesAndSaveFollowsTheModifiedMark) {
  const QString path = WriteFile(dir, "prog.brb", "PRINT 1\r\n");
  editor::CCustomEditCtrl* control = Open(path);
  ASSERT_NE(control, nullptr);
  QAction* save = frame->Command(commands::kSave);
  // A file that has just been opened is unmodified, so Save starts disabled.
  EXPECT_FALSE(save->isEnabled());

  QTest::keyClicks(control, "x");
  EXPECT_EQ(ActiveTitle(), "prog.brb *");
  EXPECT_TRUE(save->isEnabled());
  QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);  // back to what is on disk
  EXPECT_EQ(ActiveTitle(), "prog.brb");
  EXPECT_FALSE(save->isEnabled());

  // End moves to the end of "PRINT 1", so typing "2" gives "PRINT 12", and the file keeps its CRLF
  // ending when saved.
  QTest::keyClick(control, Qt::Key_End);
  QTest::keyClicks(control, "2");
  QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(ReadFile(path), "PRINT 12\r\n");
  EXPECT_EQ(ActiveTitle(), "prog.brb");
  EXPECT_FALSE(save->isEnabled());
  // Saving a plain-ASCII file raises no box.
  EXPECT_TRUE(scoped.prompts->shown.empty());
}

TEST_F(UserEditing, EveryAcceleratorHasOneOwner) {
  editor::CCustomEditCtrl* control = Open(WriteFile(dir, "prog.brb", "PRINT 1\r\n"));
  ASSERT_NE(control, nullptr);
  QHash<QKeySequence, QString> owners;
  // Collects every shortcut of every action under the active window; a key seen twice fails with
  // both owners' object names.
  for (QAction* a : QApplication::activeWindow()->findChildren<QAction*>()) {
    for (const QKeySequence& key : a->shortcuts()) {
      EXPECT_FALSE(owners.contains(key)) << key.toString().toStdString() << " owned by "
                                         << owners.value(key).toStdString() << " and " << a->objectName().toStdString();
      owners.insert(key, a->objectName());
    }
  }
  // These actions carry numeric object names, and Ctrl+S must belong to the action named 57603.
  EXPECT_EQ(owners.value(QKeySequence(QStringLiteral("Ctrl+S"))), "57603");
}

TEST_F(UserEditing, AnEightBitFileIsWrittenBackByteForByte) {
  const QByteArray original = "' caf\xE9 \x80 \x81\r\nPRINT 1\r\n";
  const QString path = WriteFile(dir, "latin.brb", original);
  editor::CCustomEditCtrl* control = Open(path);
  ASSERT_NE(control, nullptr);
  // The file is not valid UTF-8, so it is decoded through an eight-bit code page; only the start
  // of the text is checked.
  EXPECT_TRUE(control->text().startsWith(QString::fromUtf8("' caf\xC3\xA9 \xE2\x82\xAC")));

  control->setCursorPosition(1, 7);
  QTest::keyClicks(control, "2");
  QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
  // The untouched first line comes back with its original bytes.
  EXPECT_EQ(ReadFile(path), "' caf\xE9 \x80 \x81\r\nPRINT 12\r\n");

  // A character the code page has no byte for: asked, the user keeps it and
  // the file becomes UTF-8.
  control->setCursorPosition(1, 8);
  // Column 8 is the end of "PRINT 12".
  control->insert(QString::fromUtf8("\xE2\x88\x9E"));
  // No is the answer that keeps the character, as the expected file below shows.
  scoped.prompts->answers = {Button::No};
  QTest::keyClick(control, Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_TRUE(scoped.prompts->shown[0].text.contains("UTF-8"));
  // After that answer the whole file is rewritten in UTF-8, the first line included, not only the
  // edited one.
  EXPECT_EQ(QString::fromUtf8(ReadFile(path)),
            QString::fromUtf8("' caf\xC3\xA9 \xE2\x82\xAC \xC2\x81\r\nPRINT 12\xE2\x88\x9E\r\n"));
}

TEST_F(UserEditing, DocumentsFillTheAreaWhenTabbedAndOpenLargeWhenNot) {
  Open(WriteFile(dir, "a.brb", "PRINT 1\r\n"));
  Open(WriteFile(dir, "b.brb", "PRINT 2\r\n"));
  QMdiArea* area = frame->MdiArea();
  // Screenshots are saved only when STUDIO_SCREENSHOT_DIR is set.
  const QString shots = qEnvironmentVariable("STUDIO_SCREENSHOT_DIR");
  if (!shots.isEmpty()) frame->grab().save(shots + "/tabbed.png");

  // Close the active tab with its close button.
  QTabBar* tabs = area->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->count(), 2);
  QWidget* closeButton = tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide);
  ASSERT_NE(closeButton, nullptr);
  QTest::mouseClick(closeButton, Qt::LeftButton);
  // A zero wait lets posted events from the close run before the tabs are counted.
  QTest::qWait(0);
  ASSERT_EQ(tabs->count(), 1);
  QMdiSubWindow* left = area->currentSubWindow();
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->isMaximized());
  // The remaining document is maximised and covers exactly the viewport.
  EXPECT_EQ(left->geometry(), area->viewport()->rect());

  // The frame starts in tabbed mode, so this first trigger turns tabs off.
  frame->Command(commands::kTabbedMdi)->trigger();
  Open(WriteFile(dir, "c.brb", "PRINT 3\r\n"));
  const QSize viewport = area->viewport()->size();
  for (QMdiSubWindow* w : area->subWindowList()) {
    EXPECT_FALSE(w->isMaximized());
    EXPECT_GE(w->width(), viewport.width() / 2) << w->windowTitle().toStdString();
    EXPECT_GE(w->height(), viewport.height() / 2) << w->windowTitle().toStdString();
    // Each untabbed window is at least half the viewport in each direction and lies wholly inside
    // it.
    EXPECT_TRUE(QRect(QPoint(), viewport).contains(w->geometry())) << w->windowTitle().toStdString();
  }
  // The two windows open at different positions instead of exactly on top of each other.
  EXPECT_NE(area->subWindowList()[0]->pos(), area->subWindowList()[1]->pos());
  if (!shots.isEmpty()) frame->grab().save(shots + "/untabbed.png");

  frame->Command(commands::kTabbedMdi)->trigger();  // back to tabs: every tab shown fills the area again
  tabs = area->findChild<QTabBar*>();  // the area makes a new bar
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i) {
    tabs->setCurrentIndex(i);
    EXPECT_TRUE(area->currentSubWindow()->isMaximized()) << i;
    EXPECT_EQ(area->currentSubWindow()->geometry(), area->viewport()->rect()) << i;
  }
}

// Leaving tabs and coming back keeps the document in front the one the
// commands act on, also when it is the only one.
TEST_F(UserEditing, TheOnlyDocumentStaysActiveAcrossTabbedMdiOffAndOn) {
  Open(WriteFile(dir, "only.brb", "PRINT 1\r\n"));
  // The command is triggered twice, first leaving tabs and then returning to them, with the single
  // document checked after each.
  for (const char* mode : {"plain windows", "tabs"}) {
    frame->Command(commands::kTabbedMdi)->trigger();
    // Pending events are processed so that activation changes made by the area take effect before
    // the check.
    QApplication::processEvents();
    ASSERT_NE(frame->ActiveView(), nullptr) << mode;
    EXPECT_TRUE(frame->Command(commands::kClose)->isEnabled()) << mode;
  }
}

TEST_F(UserEditing, CtrlFFindsAndF3FindsTheNext) {
  editor::CCustomEditCtrl* control = Open(WriteFile(dir, "f.brb", "ab x AB y ab\r\n"));
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(frame->Command(commands::kFindNext)->isEnabled());  // nothing to repeat yet
  // Returns only the columns of the selection, because every test text is a single line.
  auto selection = [&] {
    int lineFrom, from, lineTo, to;
    control->getSelection(&lineFrom, &from, &lineTo, &to);
    return std::pair{from, to};
  };

  QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
  editor::CFindDialog* find = frame->ActiveView()->FindDialog();
  ASSERT_NE(find, nullptr);
  ASSERT_TRUE(find->isVisible());
  EXPECT_EQ(find->objectName(), "FindDialog");
  auto* what = find->findChild<QLineEdit*>("findWhat");
  QTest::keyClicks(what, "ab");
  QTest::keyClick(what, Qt::Key_Return);
  // The first "ab" lies in columns 0 to 2.
  EXPECT_EQ(selection(), std::pair(0, 2));
  QTest::keyClick(find, Qt::Key_Escape);
  EXPECT_FALSE(find->isVisible());

  // The frame is reactivated and focus returned to the editor so that F3 reaches it after the
  // dialog.
  frame->activateWindow();
  control->setFocus();
  QTest::keyClick(control, Qt::Key_F3);
  // In "ab x AB y ab" the next match is "AB" in columns 5 to 7.
  EXPECT_EQ(selection(), std::pair(5, 7));  // case does not matter unless asked
  QTest::keyClick(control, Qt::Key_F3);
  EXPECT_EQ(selection(), std::pair(10, 12));
  // Shift+F3 searches backwards from columns 10 to 12 and lands on 5 to 7.
  QTest::keyClick(control, Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(selection(), std::pair(5, 7));

  // A text that is not there is said so, and the selection stays.
  QTest::keyClick(control, Qt::Key_F, Qt::ControlModifier);
  // Here the text is set directly and the search run with the dialog's button instead of Return.
  what->setText("zz");
  QTest::mouseClick(find->findChild<QPushButton*>("findNext"), Qt::LeftButton);
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_EQ(scoped.prompts->shown[0].text, "Cannot find the string 'zz'.");
  EXPECT_EQ(selection(), std::pair(5, 7));
}

TEST_F(UserEditing, CtrlHReplacesOneOrAllAndOneUndoTakesAllBack) {
  editor::CCustomEditCtrl* control = Open(WriteFile(dir, "r.brb", "ab x ab y ab\r\n"));
  ASSERT_NE(control, nullptr);
  QTest::keyClick(control, Qt::Key_H, Qt::ControlModifier);
  editor::CFindDialog* dialog = frame->ActiveView()->FindDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->objectName(), "ReplaceDialog");
  QTest::keyClicks(dialog->findChild<QLineEdit*>("findWhat"), "ab");
  QTest::keyClicks(dialog->findChild<QLineEdit*>("replaceWith"), "ab2");
  auto* replace = dialog->findChild<QPushButton*>("replace");
  QTest::mouseClick(replace, Qt::LeftButton);  // finds the first
  QTest::mouseClick(replace, Qt::LeftButton);  // replaces it, finds the next
  // The text is held with LF endings, even though the file uses CRLF.
  EXPECT_EQ(control->text(), "ab2 x ab y ab\n");
  QTest::mouseClick(dialog->findChild<QPushButton*>("replaceAll"), Qt::LeftButton);
  EXPECT_EQ(control->text(), "ab22 x ab2 y ab2\n");  // a replacement holding the text is not replaced again

  dialog->hide();
  frame->activateWindow();
  control->setFocus();
  // One undo reverts the whole Replace All, leaving the single replacement made before it.
  QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(control->text(), "ab2 x ab y ab\n");
}

// The Replace dialog opened in b stays up while the user clicks a's tab: its
// buttons act on a, the document in front, and b is left alone. A keyword
// put in takes its case at every place, and one undo takes all back.
TEST_F(UserEditing, ReplaceActsOnTheDocumentInFront) {
  const QByteArray source = "tally = tally + 1\r\n";
  const QString a = WriteFile(dir, "a.brb", source);
  const QString b = WriteFile(dir, "b.brb", source);
  editor::CCustomEditCtrl* inA = Open(a);
  // b is opened second, so it is in front when Ctrl+H is pressed.
  editor::CCustomEditCtrl* inB = Open(b);
  ASSERT_TRUE(inA && inB);
  QTest::keyClick(inB, Qt::Key_H, Qt::ControlModifier);
  editor::CFindDialog* dialog = frame->ActiveView()->FindDialog();
  ASSERT_NE(dialog, nullptr);
  QTest::keyClicks(dialog->findChild<QLineEdit*>("findWhat"), "tally");
  QTest::keyClicks(dialog->findChild<QLineEdit*>("replaceWith"), "count");
  QTest::mouseClick(dialog->findChild<QPushButton*>("findNext"), Qt::LeftButton);

  QTabBar* tabs = frame->MdiArea()->findChild<QTabBar*>();
  ASSERT_NE(tabs, nullptr);
  // Clicking the centre of tab 0 brings a, the document opened first, to the front.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
  ASSERT_EQ(ActiveTitle(), "a.brb");
  ASSERT_TRUE(dialog->isVisible());
  QTest::mouseClick(dialog->findChild<QPushButton*>("replaceAll"), Qt::LeftButton);
  QApplication::processEvents();  // a correction left for later would come now
  // "count" is put in as "Count" at both places, the case of the keyword.
  EXPECT_EQ(inA->text(), "Count = Count + 1\n");
  EXPECT_EQ(inB->text(), "tally = tally + 1\n");
  EXPECT_EQ(ActiveTitle(), "a.brb *");
  // b's title carries no modified mark, so b was not edited.
  EXPECT_EQ(frame->MdiArea()->subWindowList()[1]->windowTitle(), "b.brb");

  dialog->hide();
  frame->activateWindow();
  inA->setFocus();
  // A single undo takes back both replacements and the case change.
  QTest::keyClick(inA, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(inA->text(), "tally = tally + 1\n");
}

TEST_F(UserEditing, CtrlGAsksThroughTheShellAndAReadOnlyEditBeeps) {
  editor::CCustomEditCtrl* control = Open(WriteFile(dir, "g.brb", "a\r\nb\r\nc\r\n"));
  ASSERT_NE(control, nullptr);
  scoped.prompts->goToLine = 3;
  QTest::keyClick(control, Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(scoped.prompts->goToLineCounts.size(), 1u);
  // "a\r\nb\r\nc\r\n" ends in a newline, so the editor reports four lines, the last one empty.
  EXPECT_EQ(scoped.prompts->goToLineCounts[0], 4);
  int line, index;
  control->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 2);

  control->setReadOnly(true);
  QTest::keyClicks(control, "x");
  EXPECT_EQ(control->text(), "a\nb\nc\n");
  // A key refused by the read-only editor is recorded as a beep.
  EXPECT_GE(scoped.prompts->beeps, 1);
}

TEST_F(UserEditing, SaveAsJoinsTheRecentFiles) {
  editor::CCustomEditCtrl* control = Open(WriteFile(dir, "old.brb", "PRINT 1\r\n"));
  ASSERT_NE(control, nullptr);
  const QString renamed = dir.filePath("new.brb");
  // The Save As box will answer with new.brb.
  scoped.prompts->saveNames = {renamed};
  frame->Command(commands::kSaveAs)->trigger();
  ASSERT_EQ(scoped.prompts->proposedPaths.size(), 1u);
  // The box proposes the document's current path.
  EXPECT_EQ(scoped.prompts->proposedPaths[0], dir.filePath("old.brb"));
  EXPECT_EQ(ReadFile(renamed), "PRINT 1\r\n");
  EXPECT_EQ(ActiveTitle(), "new.brb");
  ASSERT_FALSE(frame->RecentFiles().Entries().isEmpty());
  EXPECT_EQ(frame->RecentFiles().Entries().first(), renamed);
}

TEST_F(UserEditing, AReadOnlyFileAsksBeforeAnyWindowShows) {
  const QString path = WriteFile(dir, "locked.brb", "PRINT 1\r\n");
  // Only read permission is left, so the file is write-protected.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
  int windowsWhileAsked = -1;
  scoped.prompts->onShow = [&](const MessageBoxRequest&) {
    // Records how many document windows exist at the moment the box appears.
    windowsWhileAsked = static_cast<int>(frame->MdiArea()->subWindowList().size());
  };
  // No keeps the write protection, so the file opens read-only.
  scoped.prompts->answers = {Button::No};
  editor::CCustomEditCtrl* control = Open(path);
  ASSERT_NE(control, nullptr);
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_EQ(scoped.prompts->shown[0].caption, "Overwrite Confirm Dialog");
  EXPECT_EQ(scoped.prompts->shown[0].text, "The file " + path +
                                               " cannot be saved because it is write-protected. "
                                               "Do you want to remove the write protection?");
  // The question came before any window for the file was created.
  EXPECT_EQ(windowsWhileAsked, 0);
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
  EXPECT_EQ(ActiveTitle(), "locked.brb");
  EXPECT_TRUE(control->isReadOnly());
}

}  // namespace
}  // namespace studio
