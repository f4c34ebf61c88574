/*
 * Drives the whole studio application through its main frame. A file named on the command line
 * opens in an MDI editor, caret moves reach the status bar, and saves write CRLF line endings.
 * Later open commands reuse a window already showing the same path. New, Close and quitting ask
 * their questions through recorded prompts. Each test builds a CBrisStudioApp from a quoted path
 * and calls InitInstance before using MainFrame, then acts only through frame commands and the
 * edit control.
 */
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/brisstudio_app.h"
#include "brb_doc.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "panes/file_view.h"
#include "recording_ide_prompts.h"
#include "source_files.h"
#include "settings/profile_store.h"

namespace studio {
namespace {

using test::ReadFile;
using test::ScopedPrompts;
using test::WriteFile;

TEST(EditorHosting, CommandLineFileOpensInAnEditorThatEditsAndSaves) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "prog.brb", "PRINT 1\nPRINT \"caf\xc3\xa9\"\n");
  CBrisStudioApp app("\"" + path + "\"");
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();

  editor::CbrbView* view = frame->ActiveView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "prog.brb");
  editor::CCustomEditCtrl* control = view->EditControl();
  EXPECT_EQ(control->text(), QString::fromUtf8("PRINT 1\nPRINT \"caf\xc3\xa9\"\n"));
  EXPECT_FALSE(frame->Command(commands::kSave)->isEnabled());  // nothing to save yet

  // The caret position reaches the status bar.
  control->setCursorPosition(1, 3);
  control->grab();  // the caret is reported when the control updates
  // setCursorPosition takes zero-based line and column, so (1, 3) shows as the one-based "Ln 2,
  // Col 4" in the label found by that object name.
  EXPECT_EQ(frame->statusBar()->findChild<QLabel*>("59142")->text(), "Ln 2, Col 4");

  control->insertAt(QStringLiteral("' top\n"), 0, 0);
  frame->Command(commands::kSave)->trigger();
  // Every LF becomes CRLF on save, including the one in the inserted line, while the non-ASCII
  // UTF-8 bytes are written unchanged.
  EXPECT_EQ(ReadFile(path), QByteArray("' top\r\nPRINT 1\r\nPRINT \"caf\xc3\xa9\"\r\n"));

  // The open command of a second start activates the document, another file gets its own editor.
  const QString other = WriteFile(dir, "other.brb", "x = 2\r\n");
  app.OnDDECommand("[open(\"" + path + "\")]");
  // Opening a path that is already open adds no sub-window; it only activates the existing one.
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);
  app.OnDDECommand("[open(\"" + other + "\")]");
  ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 2);
  // The file's CRLF ending arrives in the control as a plain LF.
  EXPECT_EQ(frame->ActiveView()->EditControl()->text(), "x = 2\n");
  app.OnDDECommand("[open(\"" + path + "\")]");
  EXPECT_EQ(frame->ActiveView()->Document()->PathName(), path);
}

TEST(EditorHosting, NewAndCloseAskThroughTheShellPrompts) {
  ScopedPrompts scoped;
  QTemporaryDir dir;
  const QString path = WriteFile(dir, "keep.brb", "PRINT 1\r\n");
  CBrisStudioApp app("\"" + path + "\"");
  ASSERT_TRUE(app.InitInstance());
  CMainFrame* frame = app.MainFrame();

  frame->Command(commands::kNew)->trigger();
  ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 2);
  // A new document gets a numbered default title instead of a file name.
  EXPECT_EQ(frame->MdiArea()->currentSubWindow()->windowTitle(), "Untitle1");
  frame->Command(commands::kClose)->trigger();  // unmodified: no question
  EXPECT_TRUE(scoped.prompts->shown.empty());
  ASSERT_EQ(frame->MdiArea()->subWindowList().size(), 1);

  frame->ActiveView()->EditControl()->insertAt(QStringLiteral("REM\n"), 0, 0);
  // Prompt answers are used in order; Cancel keeps the modified window open, as the count below
  // shows.
  scoped.prompts->answers = {Button::Cancel};
  frame->Command(commands::kClose)->trigger();
  ASSERT_EQ(scoped.prompts->shown.size(), 1u);
  EXPECT_EQ(scoped.prompts->shown[0].caption, "BrisBASIC Studio2");
  EXPECT_EQ(scoped.prompts->shown[0].buttons, BoxButtons::YesNoCancel);
  EXPECT_TRUE(scoped.prompts->shown[0].text.contains("keep.brb"));
  EXPECT_EQ(frame->MdiArea()->subWindowList().size(), 1);

  // Closing the program asks once per modified document; No keeps the file as it was.
  scoped.prompts->answers = {Button::No};
  // Only keep.brb is modified, so closing the frame shows one more prompt, two in all. Answering
  // No closes every window without writing, so the file keeps its original bytes.
  EXPECT_TRUE(frame->close());
  EXPECT_EQ(scoped.prompts->shown.size(), 2u);
  EXPECT_TRUE(frame->MdiArea()->subWindowList().isEmpty());
  EXPECT_EQ(ReadFile(path), "PRINT 1\r\n");
}

// Set STUDIO_SCREENSHOT=/path.png to keep a picture of the main window with an example program.
TEST(EditorHosting, ExampleProgramShowsInTheMainWindow) {
  CProfileStore().SetActiveFolder(QString::fromUtf8(EXAMPLE_FOLDER));  // the file view shows the examples
  CBrisStudioApp app("\"" + QString::fromUtf8(EXAMPLE_PROGRAM) + "\"");
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(app.MainFrame()->ActiveView(), nullptr);
  // Only the first ten characters are compared, so the check does not depend on the CRLF-to-LF
  // conversion shown in the first test.
  EXPECT_TRUE(app.MainFrame()->ActiveView()->EditControl()->text().startsWith(
      QString::fromUtf8(ReadFile(EXAMPLE_PROGRAM)).left(10)));
  const QListWidget* files = app.MainFrame()->FileView()->FileList();
  ASSERT_GT(files->count(), 0);
  EXPECT_TRUE(files->item(0)->text().endsWith(".brb"));
  const QString shot = qEnvironmentVariable("STUDIO_SCREENSHOT");
  // A picture is saved only when the variable is set and not empty; a failed save fails the test.
  if (!shot.isEmpty()) {
    EXPECT_TRUE(app.MainFrame()->grab().save(shot));
  }
}

}  // namespace
}  // namespace studio
