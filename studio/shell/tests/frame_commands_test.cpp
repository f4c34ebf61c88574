// The frame's commands on all documents, its tool commands, the example menus
// and the changed-file check, used through the frame's commands and menus.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <Qsci/qscilexer.h>
#include <gtest/gtest.h>
#include <utime.h>

#include "leave_and_come_back.h"
#include "brb_doc.h"
#include "brb_view.h"
#include "common/file_helpers.h"
#include "child_frame.h"
#include "custom_edit_ctrl.h"
#include "dialogs/small_dialogs.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "function_list.h"
#include "help/help_window.h"
#include "dialogs/output_msg_dialog.h"
#include "panes/output_wnd.h"
#include "qstring_printer.h"
#include "recording_ide_prompts.h"
#include "shown_frame_fixture.h"
#include "source_files.h"
#include "settings/profile_store.h"
#include "source_doc_template.h"

namespace studio {
namespace {

using test::ReadFile;
using test::ScopedPrompts;
using test::WriteFile;

// A file changed outside the editor: new text and a later time.
void ChangeOutside(const QString& path, const QByteArray& bytes, int secondsLater) {
  WriteFile(path, bytes);
  struct utimbuf times {};
  times.actime = times.modtime = time(nullptr) + secondsLater;
  utime(path.toLocal8Bit().constData(), &times);
}

QMenu* SubMenu(QMenu* menu, const QString& title) {
  for (QAction* a : menu->actions())
    if (a->menu() && a->menu()->title() == title) return a->menu();
  return nullptr;
}

QMenu* MenuNamed(const CMainFrame& f, const QString& title) {
  for (QAction* a : f.menuBar()->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

class FrameCommands : public test::ShownFrame {
 protected:
  QString Source(const QString& name, const QByteArray& text = "PRINT 1\r\n") {
    return WriteFile(dir.filePath(name), text);
  }
  editor::CCustomEditCtrl* Open(const QString& path) {
    return frame->OpenDocument(path) ? frame->ActiveView()->EditControl() : nullptr;
  }
  int OpenWindows() const {
    int n = 0;
    for (QMdiSubWindow* w : frame->MdiArea()->subWindowList()) n += w->isHidden() ? 0 : 1;
    return n;
  }
  // The text an open document holds.
  QString TextOf(const QString& path) const {
    for (editor::CbrbDoc* doc : frame->DocTemplate()->Documents())
      if (doc->PathName() == path) return doc->Views().first()->EditControl()->text();
    return QString();
  }
  // The user goes to another window and comes back: the changed-file check runs.
  void LeaveAndComeBack() { ASSERT_TRUE(test::LeaveAndComeBack(frame.get())); }
};

TEST_F(FrameCommands, SaveAllAsksForAnUntitledDocumentAndStopsAtCancel) {
  const QString a = Source("a.brb");
  const QString b = Source("b.brb");
  Open(a)->insertAt("' a\n", 0, 0);
  frame->Command(commands::kNew)->trigger();  // untitled and unmodified, between the two
  Open(b)->insertAt("' b\n", 0, 0);
  EXPECT_TRUE(frame->Command(commands::kSaveAll)->isEnabled());

  scoped.prompts->saveNames = {};  // Cancel at the Save As of the untitled one
  QTest::keyClick(frame->ActiveView()->EditControl(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(scoped.prompts->proposedPaths.size(), 1u);
  EXPECT_EQ(scoped.prompts->proposedPaths[0], "Untitle1.brb");
  EXPECT_EQ(ReadFile(a), "' a\r\nPRINT 1\r\n");
  EXPECT_EQ(ReadFile(b), "PRINT 1\r\n");  // after the cancel: not saved

  const QString named = dir.filePath("named.brb");
  scoped.prompts->saveNames = {named};
  Run(commands::kSaveAll);
  EXPECT_EQ(ReadFile(named), "");
  EXPECT_EQ(ReadFile(b), "' b\r\nPRINT 1\r\n");
  EXPECT_FALSE(frame->Command(commands::kSaveAll)->isEnabled());
}

// Save All and Close All reach a character that the file's code page cannot
// hold through the question of every save: Cancel writes nothing and stops
// the command; Yes keeps the code page, No writes UTF-8.
TEST_F(FrameCommands, SaveAllAndCloseAllAskBeforeAFileChangesItsEncoding) {
  const QByteArray old = "' caf\xE9\r\n";
  const QString a = Source("a.brb", old), b = Source("b.brb", old), c = Source("c.brb", old);
  for (const QString& path : {a, b}) Open(path)->insertAt(QString::fromUtf8("' \xC4\x81\n"), 0, 0);
  const auto questions = [this] {
    std::size_t n = 0;
    for (const auto& box : scoped.prompts->shown) n += box.text.contains("Windows-1252") ? 1 : 0;
    return n;
  };
  scoped.prompts->answers = {Button::Cancel};
  Run(commands::kSaveAll);
  EXPECT_EQ(questions(), 1u);
  EXPECT_EQ(ReadFile(a), old);
  EXPECT_EQ(ReadFile(b), old);
  EXPECT_TRUE(frame->Command(commands::kSaveAll)->isEnabled());

  scoped.prompts->answers = {Button::Yes, Button::No};
  Run(commands::kSaveAll);
  EXPECT_EQ(questions(), 3u);
  EXPECT_EQ(ReadFile(a), "' ?\r\n" + old);
  EXPECT_EQ(ReadFile(b), "' \xC4\x81\r\n' caf\xC3\xA9\r\n");

  Open(c)->insertAt(QString::fromUtf8("' \xC4\x81\n"), 0, 0);
  scoped.prompts->answers = {Button::Yes, Button::Cancel};  // save the changes, then cancel the question
  Run(commands::kCloseAll);
  EXPECT_EQ(questions(), 4u);
  EXPECT_EQ(ReadFile(c), old);
  EXPECT_EQ(OpenWindows(), 3);  // c, in front, asked first: the Cancel ends the command
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "c.brb *");
}

TEST_F(FrameCommands, SaveAllStopsAtAFileThatCannotBeWritten) {
  const QString a = Source("a.brb");
  const QString b = Source("b.brb");
  Open(a)->insertAt("' a\n", 0, 0);
  Open(b)->insertAt("' b\n", 0, 0);
  QFile::remove(a);
  QDir().mkpath(a);  // a folder now stands where the first file was
  Run(commands::kSaveAll);
  ASSERT_FALSE(scoped.prompts->shown.empty());
  EXPECT_TRUE(scoped.prompts->shown.back().text.contains("a.brb"));
  EXPECT_EQ(ReadFile(b), "PRINT 1\r\n");
  EXPECT_TRUE(frame->Command(commands::kSaveAll)->isEnabled());
}

// The function list is rebuilt on open, save, close and the end of print
// preview, and stays as it was while the user types.
TEST_F(FrameCommands, FunctionListFollowsOpenSaveCloseAndPrintPreview) {
  QListWidget* list = frame->FunctionList()->List();
  const auto rows = [list] {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  };
  Open(Source("a.brb", "Sub main()\r\nEnd Sub\r\n"));
  EXPECT_EQ(rows(), QStringList({"Sub main()"}));
  editor::CCustomEditCtrl* b = Open(Source("b.brb", "Sub one()\r\n"));
  EXPECT_EQ(rows(), QStringList({"Sub one()"}));

  QTest::keyClick(b, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(b, "Function two()");
  EXPECT_EQ(rows(), QStringList({"Sub one()"}));  // typing leaves the list alone
  Run(commands::kSave);
  EXPECT_EQ(rows(), QStringList({"Sub one()", "Function two()"}));

  int duringPreview = -1;
  scoped.prompts->duringPreview = [&] { duringPreview = list->count(); };
  Run(commands::kPrintPreview);
  EXPECT_EQ(duringPreview, 0);
  EXPECT_EQ(rows(), QStringList({"Sub one()", "Function two()"}));

  b->setText("Event m.Done\n");
  Run(commands::kSave);
  EXPECT_EQ(rows(), QStringList({"Event m.Done"}));

  Run(commands::kClose);  // the other window comes to the front with its own list
  EXPECT_EQ(rows(), QStringList({"Sub main()"}));
  Run(commands::kCloseAll);
  EXPECT_TRUE(rows().isEmpty());
}

TEST_F(FrameCommands, CloseAllCanBeCancelledAndCloseAllButThisKeepsTheActiveOne) {
  Open(Source("a.brb"))->insertAt("' a\n", 0, 0);
  Open(Source("b.brb"));
  Open(Source("c.brb"));
  EXPECT_TRUE(frame->Command(commands::kCloseAllButThis)->isEnabled());
  scoped.prompts->answers = {Button::Cancel};
  Run(commands::kCloseAll);  // c and b close, a asks and the Cancel ends the command
  EXPECT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_EQ(OpenWindows(), 1);
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "a.brb *");

  Open(Source("d.brb"));
  Open(Source("e.brb"));
  frame->OpenDocument(dir.filePath("d.brb"));  // d active again
  scoped.prompts->answers = {Button::No};
  Run(commands::kCloseAllButThis);
  EXPECT_EQ(OpenWindows(), 1);
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "d.brb");
  EXPECT_EQ(ReadFile(dir.filePath("a.brb")), "PRINT 1\r\n");  // answered No
  EXPECT_FALSE(frame->Command(commands::kCloseAllButThis)->isEnabled());
}

TEST_F(FrameCommands, TheWindowMenuListsTheOpenWindows) {
  Open(Source("a.brb"));
  Open(Source("b.brb"));
  QMenu* window = MenuNamed(*frame, "&Window");
  ASSERT_NE(window, nullptr);
  emit window->aboutToShow();
  QStringList entries;
  for (QAction* a : window->actions())
    if (a->objectName().startsWith("window")) entries << a->text() + (a->isChecked() ? " (active)" : "");
  EXPECT_EQ(entries, (QStringList{"&1 a.brb", "&2 b.brb (active)"}));
  window->findChild<QAction*>("window1")->trigger();
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "a.brb");
}

TEST_F(FrameCommands, AnOutsideChangeIsAskedOncePerFile) {
  const QStringList paths = {Source("a.brb"), Source("b.brb"), Source("c.brb")};
  for (const QString& p : paths) Open(p);
  auto text = [&](int i) {
    for (editor::CbrbDoc* doc : frame->DocTemplate()->Documents())
      if (doc->PathName() == paths[i]) return doc->Views().first()->EditControl()->text();
    return QString();
  };
  using R = ReloadChoice;
  struct Round {
    const char* what;
    char written;              // the letter the changed files begin with
    std::vector<int> changed;  // files changed outside
    std::deque<int> answers;
    QStringList asked;         // file names asked about
    QStringList texts;         // the three texts afterwards
  } rounds[] = {
      {"No, then Yes All", 'x', {0, 1, 2}, {int(R::No), int(R::YesAll)}, {"a.brb", "b.brb"},
       {"PRINT 1\n", "x1\n", "x2\n"}},
      {"nothing changed", 'x', {}, {}, {}, {"PRINT 1\n", "x1\n", "x2\n"}},
      {"the same bytes written again", 'x', {0, 1, 2}, {}, {}, {"PRINT 1\n", "x1\n", "x2\n"}},
      {"No to All", 'z', {0, 1, 2}, {int(R::NoToAll)}, {"a.brb"}, {"PRINT 1\n", "x1\n", "x2\n"}},
      {"one file, Yes", 'y', {1}, {int(R::Yes)}, {"b.brb"}, {"PRINT 1\n", "y1\n", "x2\n"}},
      {"write protection set outside", 'y', {-3}, {int(R::No)}, {"c.brb"}, {"PRINT 1\n", "y1\n", "x2\n"}},
  };
  int stamp = 10;
  for (const Round& r : rounds) {
    for (int i : r.changed) {
      if (i < 0) QFile::setPermissions(paths[-i - 1], QFile::ReadOwner);  // the attribute alone changes
      else ChangeOutside(paths[i], r.written + QByteArray::number(i) + "\r\n", stamp);
    }
    stamp += 10;
    scoped.prompts->reloadAsked.clear();
    scoped.prompts->reloadAnswers = r.answers;
    LeaveAndComeBack();
    QStringList asked;
    for (const QString& p : scoped.prompts->reloadAsked) asked << QFileInfo(p).fileName();
    EXPECT_EQ(asked, r.asked) << r.what;
    EXPECT_EQ((QStringList{text(0), text(1), text(2)}), r.texts) << r.what;
  }
}

// A file removed outside while its document is open and unedited: coming
// back asks nothing, and the window, which holds the only copy of the text,
// shows the modified mark and asks at its Close; Yes writes the file back.
// Put back as it was, the file is the document's own again: nothing to ask.
TEST_F(FrameCommands, AFileRemovedOutsideLeavesItsWindowAskingAtClose) {
  struct Case {
    const char* what;
    const char* putBack;  // the bytes put back before the user comes back again; none: left gone
    int reloads;          // reload questions after the put back, answered No
    bool asked;           // "Save changes?" at the Close, answered Yes
  } const cases[] = {
      {"left gone", nullptr, 0, true},
      {"put back as it was", "PRINT 1\r\n", 0, false},
      {"put back with other bytes", "x = 2\r\n", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Source(QStringLiteral("%1.brb").arg(&c - cases));
    const QString name = QFileInfo(path).fileName();
    ASSERT_NE(Open(path), nullptr);
    ASSERT_TRUE(QFile::remove(path));
    scoped.prompts->reloadAsked.clear();
    scoped.prompts->shown.clear();
    LeaveAndComeBack();
    EXPECT_TRUE(scoped.prompts->reloadAsked.empty());
    EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), name + " *");
    EXPECT_TRUE(frame->Command(commands::kSave)->isEnabled());
    if (c.putBack) {
      WriteFile(path, c.putBack);
      LeaveAndComeBack();
      EXPECT_EQ(scoped.prompts->reloadAsked.size(), std::size_t(c.reloads));
    }
    EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), c.asked ? name + " *" : name);
    scoped.prompts->answers = {Button::Yes};
    Run(commands::kClose);
    ASSERT_EQ(scoped.prompts->shown.size(), c.asked ? 1u : 0u);
    if (c.asked) EXPECT_EQ(scoped.prompts->shown[0].text, "Save changes to " + path + "?");
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_EQ(ReadFile(path), c.asked ? "PRINT 1\r\n" : c.putBack);
  }
}

// File > Exit asks for the window of a file removed outside, and only for it,
// also when it comes before the changed-file check (the close box clicked as
// the user comes back).
TEST_F(FrameCommands, ExitAsksForTheWindowOfAFileRemovedOutside) {
  const QString gone = Source("gone.brb", "' only here\r\n");
  Open(gone);
  Open(Source("kept.brb"));
  ASSERT_TRUE(QFile::remove(gone));
  scoped.prompts->answers = {Button::Yes};
  EXPECT_TRUE(frame->close());
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_EQ(scoped.prompts->shown[0].text, "Save changes to " + gone + "?");
  EXPECT_EQ(ReadFile(gone), "' only here\r\n");
}

// The save asks whether to write over a file changed outside; while that
// question stands the user comes back to the frame. The changed-file check
// waits until the save is done and asks then, only when the file still
// holds what this window does not show: one question at a time.
TEST_F(FrameCommands, TheChangedFileCheckWaitsForTheSavesQuestion) {
  for (const Button answer : {Button::No, Button::Yes}) {
    SCOPED_TRACE(answer == Button::Yes ? "Yes" : "No");
    const QString path = Source(answer == Button::Yes ? "yes.brb" : "no.brb");
    editor::CCustomEditCtrl* control = Open(path);
    ASSERT_NE(control, nullptr);
    control->insertAt("' mine\n", 0, 0);
    ChangeOutside(path, "x = 2\r\n", 10);
    std::vector<QString> reloadWhileAsked;
    scoped.prompts->answers = {answer};
    scoped.prompts->onShow = [&](const MessageBoxRequest&) {
      LeaveAndComeBack();  // inside the question's own event loop
      reloadWhileAsked = scoped.prompts->reloadAsked;
    };
    scoped.prompts->reloadAsked.clear();
    frame->Command(commands::kSave)->trigger();
    scoped.prompts->onShow = nullptr;
    ASSERT_EQ(scoped.prompts->shown.size(), 1u);
    EXPECT_TRUE(scoped.prompts->shown[0].text.contains("has changed since it was read here"));
    EXPECT_TRUE(reloadWhileAsked.empty()) << "asked over the save's question";
    QApplication::processEvents();  // the check that waited
    EXPECT_EQ(scoped.prompts->reloadAsked, answer == Button::Yes ? std::vector<QString>{} : std::vector<QString>{path});
    EXPECT_EQ(ReadFile(path), answer == Button::Yes ? "' mine\r\nPRINT 1\r\n" : "x = 2\r\n");
    scoped.prompts->shown.clear();
  }
}

TEST_F(FrameCommands, FontsAndPreferencesReachEveryOpenEditor) {
  editor::CCustomEditCtrl* a = Open(Source("a.brb"));
  editor::CCustomEditCtrl* b = Open(Source("b.brb"));
  LogFont font = frame->EditorFont();
  font.lfFaceName = "DejaVu Sans Mono";
  frame->ApplyFontToEditors(font, false);
  for (editor::CCustomEditCtrl* c : {a, b}) EXPECT_EQ(c->lexer()->font(0).family(), "DejaVu Sans Mono");
  EXPECT_EQ(frame->EditorFont().lfFaceName, "DejaVu Sans Mono");

  CProfileStore().WriteInt("Preference", "Outlining", 0);
  frame->ApplyPreferencesToEditors();
  for (editor::CCustomEditCtrl* c : {a, b}) EXPECT_FALSE(c->OutliningEnabled());
}

// Help is shown in a window of the IDE's own, which needs no browser; its
// links, those into the page itself among them, are followed there.
TEST_F(FrameCommands, HelpShowsThePageInItsOwnWindowOrSaysItIsMissing) {
  const QString page = GetProgramFolder() + "BrisStudio2.html";
  ASSERT_FALSE(FileExists(page));
  QTest::keyClick(frame.get(), Qt::Key_F1);
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_TRUE(scoped.prompts->shown[0].text.startsWith("Failed to launch help."));
  EXPECT_TRUE(scoped.prompts->shown[0].text.contains(page));

  QByteArray html = "<html><body><p><a href=\"#far\">to the end</a></p>";
  for (int i = 0; i < 200; ++i) html += "<p>line</p>";
  html += "<h2 id=\"far\">The end</h2></body></html>";
  WriteFile(page, html);
  QTest::keyClick(frame.get(), Qt::Key_F1);
  QFile::remove(page);
  EXPECT_EQ(scoped.prompts->shown.size(), 1u);
  auto* help = frame->findChild<help::CHelpWindow*>();
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
  QTextBrowser* browser = help->Browser();
  EXPECT_EQ(browser->source(), QUrl::fromLocalFile(page));
  EXPECT_TRUE(browser->toPlainText().contains("The end"));
  // A click on the link brings the heading at its end into view.
  QTextCursor link = browser->document()->find("to the end");
  ASSERT_FALSE(link.isNull());
  link.setPosition(link.selectionStart() + 2);
  const QPoint at = browser->cursorRect(link).center();
  EXPECT_EQ(browser->verticalScrollBar()->value(), 0);
  QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(browser->source().fragment(), "far");
  EXPECT_GT(browser->verticalScrollBar()->value(), 0);
}

TEST_F(FrameCommands, PrinterFontIsChosenStoredAndGivenToTheEditors) {
  Open(Source("a.brb"));
  QFont chosen("Courier New");
  chosen.setPointSize(12);
  scoped.prompts->nextFont = chosen;
  Run(commands::kPrintFonts);
  ASSERT_FALSE(scoped.prompts->captions.empty());
  EXPECT_EQ(scoped.prompts->captions.back(), "Printer Font Setup");
  EXPECT_TRUE(scoped.prompts->lastFixedPitchOnly);
  EXPECT_EQ(frame->PrinterFontSize(), 120);
  EXPECT_EQ(CProfileStore().GetInt("Prt Font", "Size", 0), 120);
  EXPECT_EQ(CProfileStore().GetString("Prt Font", "lfFaceName"), "Courier New");
}

// A printer font size goes to the settings file in tenths of a point, and a
// restart prints at it and opens the dialog at it; a size the setting does not
// keep is stored as the size it is read back as.
TEST_F(FrameCommands, PrinterFontSizesComeBackAfterARestart) {
  const struct Case {
    double chosen;  // points
    int stored;     // tenths of a point
  } cases[] = {{5, 50}, {6, 60}, {10, 100}, {28, 280}, {30, 300}, {4, 100}, {31, 100}, {72, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    QFont chosen("Courier New");
    chosen.setPointSizeF(c.chosen);
    scoped.prompts->nextFont = chosen;
    Run(commands::kPrintFonts);
    EXPECT_EQ(frame->PrinterFontSize(), c.stored);
    EXPECT_EQ(CProfileStore().GetInt("Prt Font", "Size", 0), c.stored);

    frame.reset();
    frame = std::make_unique<CMainFrame>();
    frame->openDocument = [this](const QString& p) { return frame->OpenDocument(p); };
    frame->show();
    EXPECT_EQ(frame->PrinterFontSize(), c.stored) << "the size pages are printed and previewed at";
    scoped.prompts->nextFont.reset();  // Cancel
    Run(commands::kPrintFonts);
    EXPECT_DOUBLE_EQ(scoped.prompts->lastFont.pointSizeF(), c.stored / 10.0) << "the dialog opens at the size in use";
  }
}

TEST_F(FrameCommands, ExampleMenusListTheExamplesAndOpenThem) {
  // The examples of the program folder, staged beside the tests.
  QTemporaryDir examples;
  QDir().mkpath(examples.filePath("brisvane/Example/Basic/Servo"));
  QDir().mkpath(examples.filePath("brisvane/Example/Module"));
  WriteFile(examples.filePath("brisvane/Example/Basic/Blink.brb"), "PRINT 1\r\n");
  WriteFile(examples.filePath("brisvane/Example/Basic/Servo/Sweep.brb"), "PRINT 2\r\n");
  WriteFile(examples.filePath("brisvane/Example/Module/Lcd.brb"), "PRINT 3\r\n");
  CProfileStore().WriteString("Example Folder", QString("Path"), examples.path());
  frame.reset();
  frame = std::make_unique<CMainFrame>();
  frame->openDocument = [this](const QString& p) { return frame->OpenDocument(p); };
  frame->show();

  QMenu* example = SubMenu(MenuNamed(*frame, "&File"), "&Example");
  ASSERT_NE(example, nullptr);
  QMenu* basic = SubMenu(example, "Basic");
  QMenu* module = SubMenu(example, "Module");
  emit basic->aboutToShow();
  emit module->aboutToShow();
  emit basic->aboutToShow();  // shown again: the same items, once
  QStringList items;
  for (QMenu* m : {basic, module})
    for (QAction* a : m->actions())
      if (a->isVisible()) items << a->objectName() + " " + a->text();
  EXPECT_EQ(items, (QStringList{"25000 Blink", "25001 Sweep", "25500 Lcd"}));
  basic->findChild<QAction*>("25001")->trigger();
  ASSERT_NE(frame->ActiveView(), nullptr);
  EXPECT_EQ(frame->ActiveView()->EditControl()->text(), "PRINT 2\n");
}

TEST_F(FrameCommands, OpenAndBuildFileReloadsAnOpenDocumentThenBuilds) {
  const QString a = Source("a.brb");
  Open(a);
  Open(Source("b.brb"));
  ChangeOutside(a, "x = 9\r\n", 5);
  frame->OpenAndBuildFile(a);
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "a.brb");
  EXPECT_EQ(frame->ActiveView()->EditControl()->text(), "x = 9\n");
  EXPECT_EQ(OpenWindows(), 2);
}

// The MDI area forgets its active child when focus leaves it (a pane, a menu,
// another program) and before the frame has been shown; the document the user
// sees stays the one that commands, menu states, panes and Build act on.
TEST_F(FrameCommands, TheShownDocumentStaysActiveWhenTheAreaLosesItsActiveWindow) {
  frame.reset();
  frame = std::make_unique<CMainFrame>();
  frame->openDocument = [this](const QString& p) { return frame->OpenDocument(p); };
  int builds = 0;
  frame->SetCommandHandler(commands::kBuild, [&] { ++builds; }, [this] { return frame->ActiveDocument() != nullptr; });
  const QString path = Source("prog.brb", "Sub Main()\r\nEnd Sub\r\n");
  ASSERT_NE(frame->OpenDocument(path), nullptr);  // as a path on the command line: before the frame shows
  frame->show();
  frame->activateWindow();  // an active frame whose area has no active window is where it went wrong
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

  for (const char* moment : {"area emptied", "focus in a pane", "text clicked"}) {
    SCOPED_TRACE(moment);
    if (moment == std::string("area emptied")) frame->MdiArea()->setActiveSubWindow(nullptr);
    if (moment == std::string("focus in a pane")) frame->Output()->MessageList()->List()->setFocus();
    if (moment == std::string("text clicked")) QTest::mouseClick(frame->ActiveView()->EditControl()->viewport(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(frame->ActiveDocument(), nullptr);
    EXPECT_EQ(frame->ActiveDocument()->PathName(), path);
    EXPECT_TRUE(frame->Command(commands::kClose)->isEnabled());
    EXPECT_TRUE(frame->Command(commands::kSaveAs)->isEnabled());
    EXPECT_TRUE(frame->Command(commands::kBuild)->isEnabled());
    frame->FunctionList()->RefreshAction()->trigger();
    EXPECT_EQ(frame->FunctionList()->List()->count(), 1);
  }
  frame->ActiveView()->EditControl()->insertAt("' x\n", 0, 0);
  EXPECT_TRUE(frame->Command(commands::kSave)->isEnabled());
  Run(commands::kSave);
  EXPECT_EQ(ReadFile(path), "' x\r\nSub Main()\r\nEnd Sub\r\n");
  Run(commands::kBuild);
  EXPECT_EQ(builds, 1);
}

TEST_F(FrameCommands, ClosingTheActiveWindowHandsOverToAnotherOpenOne) {
  const QString a = Source("a.brb");
  Open(a);
  Open(Source("b.brb"));
  Open(Source("c.brb"));
  Open(a);
  frame->MdiArea()->setActiveSubWindow(nullptr);
  Run(commands::kClose);  // closes the one in front, though the area has no active window
  EXPECT_EQ(OpenWindows(), 2);
  ASSERT_NE(frame->ActiveDocument(), nullptr);
  EXPECT_NE(frame->ActiveDocument()->PathName(), a);
  EXPECT_FALSE(frame->ActiveWindow()->isHidden());
  Run(commands::kClose);
  Run(commands::kClose);
  EXPECT_EQ(OpenWindows(), 0);
  EXPECT_EQ(frame->ActiveDocument(), nullptr);
  EXPECT_FALSE(frame->Command(commands::kClose)->isEnabled());
}

// The chords the Edit menu names work in the source window, over the editor's
// own Ctrl+U and the frame's Ctrl+C.
TEST_F(FrameCommands, ChordKeysCommentAndUncomment) {
  editor::CCustomEditCtrl* control = Open(Source("c.brb", "Abc\r\nDef\r\n"));
  ASSERT_NE(control, nullptr);
  control->setFocus();
  control->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 7L);
  QTest::keyClick(control, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(control->text(), "'Abc\n'Def\n");
  control->SendScintilla(QsciScintillaBase::SCI_SETSEL, 0UL, 9L);
  QTest::keyClick(control, Qt::Key_K, Qt::ControlModifier);
  QTest::keyClick(control, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(control->text(), "Abc\nDef\n");  // not lower-cased by the editor's own Ctrl+U
}

// The motion editor rewrites its program and list and then hands over a range
// program beside them: the open program and list take the new text without a
// question while they hold no edits of their own. Anything else in the folder,
// and a file elsewhere, are asked about at the next check as before.
TEST_F(FrameCommands, ABuildRequestTakesTheUpdatedProgramAndListWithoutAQuestion) {
  QTemporaryDir elsewhere;
  const QString walk = Source("walk.brb");
  const QString list = Source("walk.frs", "[Item]\r\n");
  const QString notes = Source("notes.brb");
  const QString edited = Source("edited.brb");
  const QString other = WriteFile(elsewhere.filePath("other.brb"), "PRINT 1\r\n");
  Open(walk);
  Open(list);
  Open(notes);
  Open(other);
  Open(edited)->insertAt("' mine\n", 0, 0);
  ChangeOutside(walk, "x = 2\r\n", 5);
  ChangeOutside(list, "[Item]\r\nCount=2\r\n", 5);
  ChangeOutside(notes, "x = 3\r\n", 5);
  ChangeOutside(edited, "x = 4\r\n", 5);
  ChangeOutside(other, "x = 5\r\n", 5);
  int builds = 0;
  frame->SetCommandHandler(commands::kBuild, [&] { ++builds; });
  frame->OpenAndBuildFile(Source("~~walk_0_0.brb", "x = 1\r\n"));
  QApplication::processEvents();
  EXPECT_EQ(TextOf(walk), "x = 2\n");
  EXPECT_EQ(TextOf(list), "[Item]\nCount=2\n");
  EXPECT_EQ(TextOf(notes), "PRINT 1\n");
  EXPECT_EQ(TextOf(edited), "' mine\nPRINT 1\n");
  EXPECT_EQ(TextOf(other), "PRINT 1\n");
  EXPECT_TRUE(scoped.prompts->reloadAsked.empty());

  scoped.prompts->reloadAnswers = {int(ReloadChoice::No), int(ReloadChoice::No), int(ReloadChoice::No)};
  LeaveAndComeBack();
  QStringList asked;
  for (const QString& p : scoped.prompts->reloadAsked) asked << QFileInfo(p).fileName();
  asked.sort();
  EXPECT_EQ(asked, (QStringList{"edited.brb", "notes.brb", "other.brb"}));
  EXPECT_EQ(builds, 1);
}

// Play of the whole list hands over the program itself. Holding edits, it is
// asked about once the motion editor has its answer, and keeps them on No;
// the Build follows the answer. Unedited, it takes the new text silently.
TEST_F(FrameCommands, ABuildRequestForAnEditedProgramAsksBeforeItsBuild) {
  struct Case {
    const char* name;
    bool edited;
    ReloadChoice answer;
    const char* text;
    int questions;
  } const cases[] = {
      {"edited, No", true, ReloadChoice::No, "' mine\nPRINT 1\n", 1},
      {"edited, Yes", true, ReloadChoice::Yes, "x = 2\n", 1},
      {"unedited", false, ReloadChoice::No, "x = 2\n", 0},
  };
  for (const Case& c : cases) {
    const QString walk = Source(QStringLiteral("%1.brb").arg(&c - cases));
    editor::CCustomEditCtrl* control = Open(walk);
    ASSERT_NE(control, nullptr) << c.name;
    if (c.edited) control->insertAt("' mine\n", 0, 0);
    ChangeOutside(walk, "x = 2\r\n", 5);
    int builds = 0;
    QString builtText;
    frame->SetCommandHandler(commands::kBuild, [&] {
      ++builds;
      builtText = TextOf(walk);
    });
    scoped.prompts->reloadAsked.clear();
    scoped.prompts->reloadAnswers = {int(c.answer)};
    frame->OpenAndBuildFile(walk);
    EXPECT_EQ(scoped.prompts->reloadAsked.size(), 0u) << c.name << ": asked while the request waits";
    QApplication::processEvents();
    EXPECT_EQ(scoped.prompts->reloadAsked, std::vector<QString>(c.questions, walk)) << c.name;
    EXPECT_EQ(TextOf(walk), c.text) << c.name;
    EXPECT_EQ(builds, 1) << c.name;
    EXPECT_EQ(builtText, c.text) << c.name << ": built before the answer";
    LeaveAndComeBack();
    EXPECT_EQ(scoped.prompts->reloadAsked.size(), std::size_t(c.questions)) << c.name << ": asked again";
  }
}

TEST_F(FrameCommands, ABuildRequestForAMissingFileIsReportedAndBuildsNothingElse) {
  Open(Source("other.brb"));
  int builds = 0;
  frame->SetCommandHandler(commands::kBuild, [&] { ++builds; });
  frame->OpenAndBuildFile(dir.filePath("gone.brb"));
  EXPECT_TRUE(scoped.prompts->shown.empty());  // not while the asking program waits for its answer
  QApplication::processEvents();
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_EQ(scoped.prompts->shown[0].text,
            "Failed to open document " + dir.filePath("gone.brb") + ".\nNo such file or directory");
  EXPECT_EQ(builds, 0);
}

}  // namespace
}  // namespace studio

