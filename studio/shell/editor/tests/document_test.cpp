#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "brb_doc.h"
#include "brb_view.h"
#include "child_frame.h"
#include "custom_edit_ctrl.h"
#include "fake_services.h"
#include "file_status.h"
#include "small_filesystem.h"
#include "source_doc_template.h"

namespace editor {
namespace {

using testing::FakeServices;

struct Workspace {
  FakeServices fake;
  QMdiArea area;
  SourceDocTemplate docs{fake.services, &area};
  QTemporaryDir dir;

  Workspace() {
    area.resize(800, 600);
    area.show();
  }

  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
  }

  static QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  static CCustomEditCtrl* Control(CbrbDoc* doc, int view = 0) { return doc->Views().at(view)->EditControl(); }

  // Types at the end of the text, as the user would.
  static void TypeAtEnd(CbrbDoc* doc, const QString& keys, int view = 0) {
    CCustomEditCtrl* c = Control(doc, view);
    c->setFocus();
    c->SetCaretPosition(static_cast<int>(c->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    for (QChar ch : keys) {
      if (ch == QLatin1Char('\n')) {
        QTest::keyClick(c, Qt::Key_Return);
      } else if (ch.unicode() > 0x7F) {  // no key of its own: the text of a composed key
        QTest::sendKeyEvent(QTest::Click, c, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      } else {
        QTest::keyClicks(c, QString(ch));
      }
    }
  }

  int OpenWindows() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(area.subWindowList().size());
  }
};

TEST(SourceDocument, OpensEditsAndSavesTheBytes) {
  Workspace w;
  const QString path = w.Write("prog.brb", "Sub Main()\r\n  x = 1\r\nEND Sub\r\n");
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Title(), "prog.brb");
  EXPECT_TRUE(doc->FileHoldsText());
  EXPECT_TRUE(doc->IsCompilable());

  Workspace::TypeAtEnd(doc, "y = 2");
  EXPECT_EQ(doc->Title(), "prog.brb *");
  Workspace::Control(doc)->Undo();
  EXPECT_EQ(doc->Title(), "prog.brb");  // back to the saved text: the mark goes

  QAction* save = doc->Views().first()->Action(CbrbView::kSave);
  EXPECT_FALSE(save->isEnabled());
  Workspace::TypeAtEnd(doc, "y = 2\n");
  EXPECT_TRUE(save->isEnabled());
  EXPECT_EQ(CChildFrame::FrameOf(doc->Views().first())->windowTitle(), "prog.brb *");
  save->trigger();
  EXPECT_FALSE(save->isEnabled());
  EXPECT_EQ(Workspace::Read(path), QByteArray("Sub Main()\r\n  x = 1\r\nEND Sub\r\ny = 2\r\n"));
  EXPECT_EQ(doc->Title(), "prog.brb");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(w.fake.prompts.messages.isEmpty());
}

TEST(SourceDocument, SavesNarrowTextWithCrLfWhateverWasRead) {
  struct Case {
    const char* what;
    QByteArray in, out;
  } cases[] = {
      {"utf-16 with mark", QByteArray("\xFF\xFE" "D\0i\0m\0 \0a\0\r\0\n\0", 16), "Dim a\r\n"},
      {"line feeds only", "a\nb\n", "a\r\nb\r\n"},
      {"utf-8 mark", "\xEF\xBB\xBFx\r\n", "x\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    Workspace w;
    const QString path = w.Write("in.brb", c.in);
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc) << c.what;
    ASSERT_TRUE(doc->SaveDocument()) << c.what;
    EXPECT_EQ(Workspace::Read(path), c.out) << c.what;
  }
}

// A file whose text cannot hold it whole opens read-only with the reason and
// is never written over, also by a save of every document.
TEST(SourceDocument, AFileTheTextCannotHoldWholeOpensReadOnly) {
  Workspace w;
  const QByteArray bytes("\xFF\xFE" "D\0i\0m\0 \0a\0\r\0\n\0" "\0\xD8", 18);
  const QString path = w.Write("cut.brb", bytes);
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  ASSERT_TRUE(doc);
  ASSERT_EQ(w.fake.prompts.messages.size(), 1);
  EXPECT_TRUE(w.fake.prompts.messages[0].text.contains(path)) << w.fake.prompts.messages[0].text.toStdString();
  EXPECT_TRUE(w.fake.prompts.messages[0].text.contains("read-only")) << w.fake.prompts.messages[0].text.toStdString();
  EXPECT_TRUE(Workspace::Control(doc)->isReadOnly());
  Workspace::TypeAtEnd(doc, "z");
  EXPECT_FALSE(doc->IsModified());
  w.fake.prompts.saveNames = {QString()};  // a new name is asked for; cancelled
  EXPECT_FALSE(doc->SaveDocument());
  EXPECT_EQ(Workspace::Read(path), bytes);
  doc->ReloadFromFile(path);
  EXPECT_TRUE(Workspace::Control(doc)->isReadOnly());
}

// Such a file is its own, by whatever path Save As names it: the save is
// refused with the reason and writes nothing.
TEST(SourceDocument, AFileTheTextCannotHoldWholeIsNotSavedOverByAnyOtherPath) {
  const QByteArray bytes("\xFF\xFE" "D\0i\0m\0 \0a\0\r\0\n\0" "\0\xD8", 18);
  // The other name of the file; empty when it cannot be made here.
  const struct Case {
    const char* what;
    std::function<QString(const QString& folder, const QString& elsewhere)> name;
  } cases[] = {
      {"its own path", [](const QString& folder, const QString&) { return folder + "/cut.brb"; }},
      {"a link to it",
       [](const QString& folder, const QString& elsewhere) {
         return QFile::link(folder + "/cut.brb", elsewhere + "/link.brb") ? elsewhere + "/link.brb" : QString();
       }},
      {"a hard link",
       [](const QString& folder, const QString& elsewhere) {
         return ::link(QFile::encodeName(folder + "/cut.brb").constData(),
                       QFile::encodeName(elsewhere + "/hard.brb").constData()) == 0
                    ? elsewhere + "/hard.brb"
                    : QString();
       }},
      {"its folder mounted elsewhere",
       [](const QString& folder, const QString& elsewhere) {
         if (!plat::testing::RunningAsRoot()) return QString();
         return ::mount(QFile::encodeName(folder).constData(), QFile::encodeName(elsewhere).constData(), nullptr,
                        MS_BIND, nullptr) == 0
                    ? elsewhere + "/cut.brb"
                    : QString();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const QString path = w.Write("cut.brb", bytes);
    QTemporaryDir elsewhere;
    const QString other = c.name(w.dir.path(), elsewhere.path());
    struct Unmounted {
      QString folder;
      ~Unmounted() { ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH); }
    } unmounted{elsewhere.path()};
    if (other.isEmpty()) {
      std::printf("skipped %s: it cannot be made here\n", c.what);
      continue;
    }
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(w.fake.prompts.messages.size(), 1);
    w.fake.prompts.saveNames = {other};
    doc->OnFileSaveAs();
    EXPECT_EQ(Workspace::Read(path), bytes);
    EXPECT_EQ(Workspace::Read(other), bytes);
    EXPECT_EQ(doc->PathName(), path);
    EXPECT_EQ(w.fake.prompts.messages.size(), 2);
    EXPECT_TRUE(w.fake.prompts.messages.back().text.contains("not saved over"))
        << w.fake.prompts.messages.back().text.toStdString();
  }
}

// A narrow file that only begins like a byte-order mark opens as its code
// page's text without a word, takes a typed line and keeps every other byte.
TEST(SourceDocument, ANarrowFileThatBeginsLikeAMarkIsEditedAsItIs) {
  const QByteArray latin1 = "\xFF\xFE' caf\xE9 cr\xE8me br\xFBl\xE9" "e\r\nSub Main()\r\nEnd Sub\r\n";
  for (const QByteArray& bytes : {latin1, latin1 + "'\r\n"}) {
    SCOPED_TRACE(bytes.size());
    Workspace w;
    const QString path = w.Write("marked.brb", bytes);
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(w.fake.prompts.messages.isEmpty());
    EXPECT_FALSE(Workspace::Control(doc)->isReadOnly());
    EXPECT_EQ(Workspace::Control(doc)->lines(), bytes.count('\n') + 1);
    Workspace::TypeAtEnd(doc, "x = 1\n");
    ASSERT_TRUE(doc->SaveDocument());
    EXPECT_EQ(Workspace::Read(path), bytes + "x = 1\r\n");
  }
}

// A character the file's code page cannot represent: each way of saving asks
// before the file's encoding changes. Yes keeps the code page and writes the
// character as the code page's default character, No writes the whole file
// as UTF-8, Cancel writes nothing and leaves the document changed.
TEST(SourceDocument, ACharacterTheCodePageCannotHoldAsksBeforeTheEncodingChanges) {
  const QByteArray old = "' caf\xE9 \xFF\r\n";
  const QString typed = QString::fromUtf8("x = \"\xC4\x81\"\n");
  const QByteArray kept = old + "x = \"?\"\r\n";
  const QByteArray utf8 = "' caf\xC3\xA9 \xC3\xBF\r\nx = \"\xC4\x81\"\r\n";
  enum class Way { kSave, kSaveAs, kClose };
  using A = PromptAnswer;
  const struct Case {
    const char* what;
    Way way;
    QList<PromptAnswer> answers;  // the close's question first, when it asks
    QByteArray written;           // empty: nothing is written
  } cases[] = {
      {"Save, keeping the code page", Way::kSave, {A::Yes}, kept},
      {"Save as UTF-8", Way::kSave, {A::No}, utf8},
      {"Save, cancelled", Way::kSave, {A::Cancel}, {}},
      {"Save As, keeping the code page", Way::kSaveAs, {A::Yes}, kept},
      {"Save As as UTF-8", Way::kSaveAs, {A::No}, utf8},
      {"Save As, cancelled", Way::kSaveAs, {A::Cancel}, {}},
      {"closing, keeping the code page", Way::kClose, {A::Yes, A::Yes}, kept},
      {"closing, as UTF-8", Way::kClose, {A::Yes, A::No}, utf8},
      {"closing, cancelled", Way::kClose, {A::Yes, A::Cancel}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const QString path = w.Write("page.brb", old);
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    Workspace::TypeAtEnd(doc, typed);
    ASSERT_TRUE(doc->IsModified());
    const QString target = c.way == Way::kSaveAs ? w.dir.filePath("copy.brb") : path;
    w.fake.prompts.saveNames = {target};
    w.fake.prompts.answers = c.answers;
    if (c.way == Way::kSave) doc->OnFileSave();
    if (c.way == Way::kSaveAs) doc->OnFileSaveAs();
    if (c.way == Way::kClose) doc->OnFileClose();
    ASSERT_EQ(w.fake.prompts.messages.size(), c.answers.size());
    const testing::ShownMessage& question = w.fake.prompts.messages.back();
    EXPECT_EQ(question.buttons, PromptButtons::YesNoCancel);
    EXPECT_TRUE(question.text.contains(target) && question.text.contains("UTF-8")) << question.text.toStdString();
    EXPECT_EQ(Workspace::Read(path), c.way == Way::kSaveAs || c.written.isEmpty() ? old : c.written);
    if (c.way == Way::kSaveAs) {
      EXPECT_EQ(Workspace::Read(target), c.written.isEmpty() ? "<missing>" : c.written);
    }
    if (c.way != Way::kClose && !c.written.isEmpty()) {
      // The text shows what the file holds; Undo brings the typed character back.
      const QString shownTyped = QString::fromUtf8("' caf\xC3\xA9 \xC3\xBF\n") + typed;
      const QString shownKept = QString::fromUtf8("' caf\xC3\xA9 \xC3\xBF\nx = \"?\"\n");
      EXPECT_EQ(Workspace::Control(doc)->text(), c.written == kept ? shownKept : shownTyped);
      EXPECT_FALSE(doc->IsModified());
      Workspace::Control(doc)->Undo();
      if (c.written == kept) {
        EXPECT_EQ(Workspace::Control(doc)->text(), shownTyped);
      }
    }
    if (c.written.isEmpty()) {
      EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no file left behind";
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(doc->PathName(), path);
      EXPECT_EQ(w.OpenWindows(), 1);
    }
  }
}

TEST(SourceDocument, ReadOnlyFileAsksWhetherToRemoveTheProtection) {
  for (bool yes : {false, true}) {
    Workspace w;
    const QString path = w.Write("locked.brb", "x = 1\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    w.fake.prompts.answers = {yes ? PromptAnswer::Yes : PromptAnswer::No};
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    ASSERT_EQ(w.fake.prompts.messages.size(), 1);
    EXPECT_EQ(w.fake.prompts.messages[0].caption, "write protection");
    EXPECT_EQ(w.fake.prompts.messages[0].text, path);
    EXPECT_EQ(doc->KeepReadOnly(), !yes);
    EXPECT_EQ(IsReadOnlyFile(path), !yes);
    EXPECT_EQ(Workspace::Control(doc)->isReadOnly(), !yes);
    Workspace::TypeAtEnd(doc, "z");
    EXPECT_EQ(Workspace::Control(doc)->text() == "x = 1\n", !yes);
    EXPECT_EQ(w.fake.prompts.beeps > 0, !yes);
  }
}

// An installed example: the user may neither write the file nor its folder.
// Saving it (as Build does) asks for a name in the user's own documents folder,
// made when it is missing, and the document then stands for the copy.
TEST(SourceDocument, SavingAFileOfAFolderNotOursAsksForANameInOurs) {
  plat::testing::SmallFileSystem install(64 * 1024);
  if (!install.Mounted()) GTEST_SKIP() << "no read-only file system can be made here";
  const QString example = QString::fromStdString(install / "Blink.brb");
  {
    QFile f(example);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x = 1\r\n");
  }
  ASSERT_TRUE(install.RemountReadOnly());
  for (const bool documentsExist : {true, false}) {
    SCOPED_TRACE(documentsExist ? "with a documents folder" : "without one");
    Workspace w;
    struct HomeFor {
      QByteArray old = qgetenv("HOME");
      explicit HomeFor(const QString& home) { qputenv("HOME", home.toLocal8Bit()); }
      ~HomeFor() { qputenv("HOME", old); }
    } home(w.dir.path());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documentsExist) QDir().mkpath(documents);
    w.fake.prompts.answers = {PromptAnswer::No};  // keep it write-protected
    CbrbDoc* doc = w.docs.OpenDocumentFile(example);
    ASSERT_TRUE(doc);
    const QString copy = QDir(documents).filePath("Blink.brb");
    ASSERT_TRUE(QDir::isAbsolutePath(copy));
    w.fake.prompts.saveNames = {copy};
    EXPECT_TRUE(doc->SaveDocument());
    EXPECT_EQ(w.fake.prompts.proposedNames, QStringList{copy});
    EXPECT_EQ(doc->PathName(), copy);
    EXPECT_EQ(Workspace::Read(copy), "x = 1\r\n");
    EXPECT_EQ(w.fake.prompts.messages.size(), 1) << "only the question at opening";
  }
}

TEST(SourceDocument, FailedRemovalOfTheProtectionIsReported) {
  // The kernel refuses mode changes of its own process files, even to root.
  const QString path = "/proc/self/stat";
  if (!IsReadOnlyFile(path) || RemoveReadOnly(path)) GTEST_SKIP() << "no file refuses a mode change here";
  Workspace w;
  w.fake.prompts.answers = {PromptAnswer::Yes};
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  ASSERT_TRUE(doc);
  ASSERT_EQ(w.fake.prompts.messages.size(), 2);
  // The message says why, as the kernel answered the mode change.
  QString why;
  EXPECT_FALSE(RemoveReadOnly(path, &why));
  ASSERT_FALSE(why.isEmpty());
  EXPECT_EQ(w.fake.prompts.messages[1].text, "The write protection of /proc/self/stat could not be removed: " + why + ".");
  EXPECT_TRUE(doc->KeepReadOnly());
  EXPECT_TRUE(Workspace::Control(doc)->isReadOnly());
}

// Our saves never replace another user's file, so its protection is not ours
// to remove: Yes is refused before the file's mode is touched, whatever it is.
TEST(SourceDocument, AnotherUsersFileIsRefusedBeforeItsModeChanges) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  for (const mode_t mode : {0444, 0644}) {
    SCOPED_TRACE(mode);
    Workspace w;
    const QString path = w.Write("theirs.brb", "x = 1\r\n");
    const QByteArray native = path.toLocal8Bit();
    ASSERT_EQ(::chmod(native.constData(), mode), 0);
    ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
    w.fake.prompts.answers = {PromptAnswer::Yes};
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    ASSERT_EQ(w.fake.prompts.messages.size(), 2);
    EXPECT_EQ(w.fake.prompts.messages[0].caption, "write protection");
    EXPECT_EQ(w.fake.prompts.messages[1].text,
              "The write protection of " + path + " could not be removed: it belongs to another user.");
    EXPECT_TRUE(doc->KeepReadOnly());
    EXPECT_TRUE(Workspace::Control(doc)->isReadOnly());
  }
}

TEST(SourceDocument, MissingFileIsReportedAndOpensNothing) {
  Workspace w;
  w.fake.settings.Set("Preference", "Outlining", 1);
  EXPECT_EQ(w.docs.OpenDocumentFile(w.dir.filePath("none.brb")), nullptr);
  ASSERT_EQ(w.fake.prompts.messages.size(), 1);
  EXPECT_EQ(w.fake.prompts.messages[0].text, "Cannot open the file " + w.dir.filePath("none.brb") + ".");
  EXPECT_EQ(w.OpenWindows(), 0);
  EXPECT_TRUE(w.docs.Documents().isEmpty());
  EXPECT_EQ(w.fake.settings.Value("Preference", "Outlining"), 1);  // the stored preference is left alone
}

TEST(SourceDocument, CompilableFollowsTheFileName) {
  Workspace w;
  struct Case {
    const char* name;
    bool compilable;
  } cases[] = {{"a.txt", false}, {"b.C", true}, {"c.brb", true}, {"d.BRB", true}, {"e.cpp", false}};
  for (const Case& c : cases) {
    CbrbDoc* doc = w.docs.OpenDocumentFile(w.Write(c.name, "x\r\n"));
    ASSERT_TRUE(doc) << c.name;
    EXPECT_EQ(doc->IsCompilable(), c.compilable) << c.name;
    EXPECT_EQ(Workspace::Control(doc)->IsBrisBasic(), c.compilable) << c.name;
  }
  // Saving under another name can make a document non-compilable, never compilable again.
  CbrbDoc* doc = w.docs.OpenDocumentFile(w.dir.filePath("c.brb"));
  w.fake.prompts.saveNames = {w.dir.filePath("c.txt"), w.dir.filePath("c2.brb")};
  doc->OnFileSaveAs();
  EXPECT_FALSE(doc->IsCompilable());
  doc->OnFileSaveAs();
  EXPECT_FALSE(doc->IsCompilable());
  EXPECT_EQ(doc->PathName(), w.dir.filePath("c2.brb"));
}

TEST(SourceDocument, CancelledSaveOfAnUntitledDocumentKeepsItUntitled) {
  Workspace w;
  CbrbDoc* doc = w.docs.OpenNewDocument();
  EXPECT_EQ(doc->Title(), "Untitle1");
  Workspace::TypeAtEnd(doc, "x = 1");
  EXPECT_EQ(doc->Title(), "Untitle1 *");

  w.fake.prompts.saveNames = {""};
  doc->OnFileSaveAs();
  EXPECT_EQ(w.fake.prompts.proposedNames, QStringList({"Untitle1.brb"}));
  EXPECT_TRUE(doc->PathName().isEmpty());
  EXPECT_EQ(doc->Title(), "Untitle1 *");
  EXPECT_TRUE(doc->IsModified());

  // A later Save asks again rather than writing to a name relative to the current folder.
  w.fake.prompts.saveNames = {""};
  EXPECT_FALSE(doc->SaveDocument());
  EXPECT_EQ(w.fake.prompts.proposedNames.size(), 2);
  EXPECT_EQ(w.fake.prompts.proposedNames[1], "Untitle1.brb");
  EXPECT_TRUE(doc->PathName().isEmpty());
  EXPECT_EQ(doc->Title(), "Untitle1 *");
  EXPECT_FALSE(QFile::exists(QDir::current().filePath("Untitle1.brb")));

  const QString path = w.dir.filePath("named.brb");
  w.fake.prompts.saveNames = {path};
  EXPECT_TRUE(doc->SaveDocument());
  EXPECT_EQ(Workspace::Read(path), QByteArray("x = 1"));
  EXPECT_EQ(doc->Title(), "named.brb");
  EXPECT_EQ(doc->PathName(), path);
}

TEST(SourceDocument, UntitledTitleEndingInBrbIsProposedUnchanged) {
  Workspace w;
  CbrbDoc* doc = w.docs.OpenNewDocument();
  doc->SetTitle("mine.BRB");
  Workspace::TypeAtEnd(doc, "x");
  w.fake.prompts.saveNames = {""};
  EXPECT_FALSE(doc->SaveDocument());
  EXPECT_EQ(w.fake.prompts.proposedNames, QStringList({"mine.BRB"}));
}

TEST(SourceDocument, FailedSaveKeepsThePathAndTheMark) {
  Workspace w;
  const QString path = w.Write("gone.brb", "x\r\n");
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  Workspace::TypeAtEnd(doc, "y");
  QFile::remove(path);
  QDir(w.dir.path()).mkdir("gone.brb");  // the name is now a folder: the file cannot be written
  EXPECT_FALSE(doc->SaveDocument());
  ASSERT_EQ(w.fake.prompts.messages.size(), 1);
  // With the reason, naming the path.
  EXPECT_EQ(w.fake.prompts.messages[0].text, "Cannot save the file " + path + ".\nIs a directory");
  EXPECT_EQ(doc->PathName(), path);
  EXPECT_EQ(doc->Title(), "gone.brb *");
  EXPECT_TRUE(doc->IsModified());
}

TEST(SourceDocument, CloseAsksAboutChangesAndCancelKeepsTheWindow) {
  Workspace w;
  const QString path = w.Write("c.brb", "x\r\n");
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  Workspace::TypeAtEnd(doc, "y");

  w.fake.prompts.answers = {PromptAnswer::Cancel};
  doc->OnFileClose();
  ASSERT_EQ(w.fake.prompts.messages.size(), 1);
  EXPECT_EQ(w.fake.prompts.messages[0].text, "Save changes to " + path + "?");
  EXPECT_EQ(w.fake.prompts.messages[0].buttons, PromptButtons::YesNoCancel);
  EXPECT_EQ(w.OpenWindows(), 1);
  EXPECT_EQ(doc->Title(), "c.brb *");

  w.fake.prompts.answers = {PromptAnswer::Cancel};
  CChildFrame::FrameOf(doc->Views().first())->close();  // the window's close box
  EXPECT_EQ(w.OpenWindows(), 1);
  EXPECT_EQ(doc->Title(), "c.brb *");

  w.fake.prompts.answers = {PromptAnswer::Yes};
  doc->OnFileClose();
  EXPECT_EQ(w.OpenWindows(), 0);
  EXPECT_EQ(Workspace::Read(path), QByteArray("x\r\ny"));
  EXPECT_TRUE(w.docs.Documents().isEmpty());
}

TEST(SourceDocument, SecondWindowSharesTheTextAndOnlyTheLastCloseAsks) {
  Workspace w;
  const QString path = w.Write("two.brb", "a\r\n");
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  CChildFrame* second = w.docs.CreateNewWindow(doc);
  ASSERT_EQ(doc->Views().size(), 2);
  Workspace::TypeAtEnd(doc, "b", 1);
  Workspace::TypeAtEnd(doc, "c", 0);
  EXPECT_EQ(Workspace::Control(doc, 0)->text(), "a\nbc");
  EXPECT_EQ(Workspace::Control(doc, 1)->text(), "a\nbc");
  EXPECT_EQ(doc->Title(), "two.brb *");

  second->close();
  EXPECT_TRUE(w.fake.prompts.messages.isEmpty());
  EXPECT_EQ(w.OpenWindows(), 1);
  ASSERT_EQ(doc->Views().size(), 1);

  w.fake.prompts.answers = {PromptAnswer::Yes};
  CChildFrame::FrameOf(doc->Views().first())->close();
  EXPECT_EQ(w.fake.prompts.messages.size(), 1);
  EXPECT_EQ(w.OpenWindows(), 0);
  EXPECT_EQ(Workspace::Read(path), QByteArray("a\r\nbc"));
}

TEST(SourceDocument, SaveAllStopsAtCancelAndKeepsTheMark) {
  Workspace w;
  CbrbDoc* clean = w.docs.OpenDocumentFile(w.Write("clean.brb", "a\r\n"));
  CbrbDoc* dirty = w.docs.OpenDocumentFile(w.Write("dirty.brb", "b\r\n"));
  Workspace::TypeAtEnd(dirty, "x");
  w.fake.prompts.answers = {PromptAnswer::Cancel};
  EXPECT_EQ(w.docs.SaveAllModifiedDocuments(), 0);
  EXPECT_EQ(w.fake.prompts.messages.size(), 1);  // nothing asked about the clean one
  EXPECT_EQ(dirty->Title(), "dirty.brb *");
  EXPECT_EQ(clean->Title(), "clean.brb");
  w.fake.prompts.answers = {PromptAnswer::No};
  EXPECT_EQ(w.docs.SaveAllModifiedDocuments(), 1);
  EXPECT_EQ(Workspace::Read(w.dir.filePath("dirty.brb")), QByteArray("b\r\n"));
}

// How the file was read (its encoding, and whether the text holds it whole)
// belongs to the text all its windows share: once the first window has
// closed, the window left saves the file as the first would have.
TEST(SourceDocument, TheWindowLeftSavesTheFileAsItWasLastReadOrWritten) {
  const QByteArray cut("\xFF\xFE" "D\0i\0m\0 \0a\0\r\0\n\0" "\0\xD8", 18);
  const QByteArray page = "' caf\xE9 \xFF\r\n";
  const QByteArray utf8 = "' caf\xC3\xA9 \xC3\xBF\r\nx = \"\xC4\x81\"\r\n";
  enum class Then { kNothing, kSaveAsUtf8, kReloadCodePage };
  const struct Case {
    const char* what;
    QByteArray opened;
    Then then;  // in the first window, while both are open
    QByteArray saved;
  } cases[] = {
      {"a file the text cannot hold whole is not saved over", cut, Then::kNothing, cut},
      {"a code page file saved as UTF-8 stays UTF-8", page, Then::kSaveAsUtf8, utf8 + "y"},
      {"a UTF-8 file reloaded in its code page keeps the code page", "' caf\xC3\xA9\r\n", Then::kReloadCodePage,
       "' caf\xE9\r\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const QString path = w.Write("both.brb", c.opened);
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    w.docs.CreateNewWindow(doc);
    ASSERT_EQ(doc->Views().size(), 2);
    if (c.then == Then::kSaveAsUtf8) {
      Workspace::TypeAtEnd(doc, QString::fromUtf8("x = \"\xC4\x81\"\n"));
      w.fake.prompts.answers = {PromptAnswer::No};
      doc->OnFileSave();
      ASSERT_EQ(Workspace::Read(path), utf8);
    }
    if (c.then == Then::kReloadCodePage) {
      w.Write("both.brb", "' caf\xE9\r\n");
      doc->ReloadFromFile(path);
    }
    CChildFrame::FrameOf(doc->Views().first())->close();
    ASSERT_EQ(w.OpenWindows(), 1);
    ASSERT_EQ(doc->Views().size(), 1);
    const qsizetype asked = w.fake.prompts.messages.size();
    Workspace::TypeAtEnd(doc, "y");
    w.fake.prompts.saveNames = {QString()};  // a new name, when one is asked for, is cancelled
    doc->SaveDocument();
    EXPECT_EQ(w.fake.prompts.messages.size(), asked);
    EXPECT_EQ(Workspace::Read(path), c.saved);
  }
}

TEST(SourceDocument, ReloadReadsTheFileAgainAndRecordsItsStatus) {
  Workspace w;
  const QString path = w.Write("r.brb", "old\r\n");
  CbrbDoc* doc = w.docs.OpenDocumentFile(path);
  w.Write("r.brb", "new text\r\n");
  EXPECT_TRUE(doc->FileChangedOutside());
  doc->ReloadFromFile(path);
  EXPECT_EQ(Workspace::Control(doc)->text(), "new text\n");
  EXPECT_FALSE(doc->FileChangedOutside());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(w.docs.OpenDocumentFile(path), doc);  // an open file is not opened twice
  EXPECT_EQ(w.OpenWindows(), 1);
}

// A reload that cannot read the file keeps the text shown, says so, and the
// document no longer claims that its file holds that text: it is what a
// Compile saves and builds, as after a declined reload.
TEST(SourceDocument, AReloadThatCannotReadTheFileKeepsTheTextOverIt) {
  const struct Case {
    const char* what;
    std::function<void(const QString&)> change;
  } cases[] = {
      {"grown past the most a source may hold",
       [](const QString& path) { ASSERT_TRUE(QFile::resize(path, static_cast<qint64>(kMostSourceBytes) + 1)); }},
      {"a folder in its place",
       [](const QString& path) { ASSERT_TRUE(QFile::remove(path) && QDir().mkdir(path)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const QString path = w.Write("gone.brb", "shown\r\n");
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->FileHoldsText());
    c.change(path);
    doc->ReloadFromFile(path);
    EXPECT_EQ(Workspace::Control(doc)->text(), "shown\n");
    ASSERT_EQ(w.fake.prompts.messages.size(), 1);
    EXPECT_TRUE(w.fake.prompts.messages[0].text.contains(path)) << w.fake.prompts.messages[0].text.toStdString();
    EXPECT_FALSE(doc->FileHoldsText());
    EXPECT_TRUE(doc->IsModified());
  }
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

// The file's bytes replaced with `bytes`, its modification time set back as
// `cp -p`, `tar x` and `rsync -a` leave it.
void ReplaceKeepingTheTime(const QString& path, const QByteArray& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
  file.close();
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A file's check reads it through a small buffer: it costs the file's digest,
// never memory the size of the file, so an address space too small for a
// copy of a long file is enough to tell whether it changed.
TEST(FileStatus, ALongFileIsCheckedWithoutACopyOfIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator reserves address space of its own";
#endif
  QTemporaryDir dir;
  const QString path = dir.filePath("long.brb");
  constexpr qint64 kSize = qint64{48} << 20;
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kSize));
  }
  auto changeLastByte = [&] {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(kSize - 1));
    ASSERT_EQ(file.write("x", 1), 1);
  };
  // The address space in use now and 16 MiB more, until the end of the scope.
  struct AddressSpaceLimit {
    struct rlimit before {};
    bool set = false;
    AddressSpaceLimit() {
      QFile statm(QStringLiteral("/proc/self/statm"));
      if (!statm.open(QIODevice::ReadOnly) || ::getrlimit(RLIMIT_AS, &before) != 0) return;
      const rlim_t used = statm.readAll().split(' ').value(0).toULongLong() * ::sysconf(_SC_PAGESIZE);
      const struct rlimit limit = {used + (rlim_t{16} << 20), before.rlim_max};
      set = ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() {
      if (set) ::setrlimit(RLIMIT_AS, &before);
    }
  };
  FileStatus status;
  bool heldBefore = false, heldAfter = true;
  {
    AddressSpaceLimit limit;
    ASSERT_TRUE(limit.set);
    status = StatusOfFile(path);
    heldBefore = StillHolds(path, status);
    changeLastByte();
    heldAfter = StillHolds(path, status);
  }
  EXPECT_EQ(status.size, kSize);
  EXPECT_FALSE(status.digest.isEmpty());
  EXPECT_TRUE(heldBefore);
  EXPECT_FALSE(heldAfter);
}

// Whether a document still matches its file is judged by the file itself
// (device and inode) and its bytes, never by the path's text or the file's
// time. Every way a document and its file part: whether the reload question
// comes, whether the file still holds the text shown, whether brisbc reads
// the file as that text, and whether a save asks before it writes over the file.
TEST(SourceDocument, ADocumentMatchesItsFileByTheFileItselfAndItsBytes) {
  const QByteArray program = "Sub Main()\r\n    x = 1\r\nEnd Sub\r\n";
  const QByteArray sameSize = "Sub Main()\r\n    x = 2\r\nEnd Sub\r\n";
  // Long enough that its last line lies far past any head a digest might stop at.
  const QByteArray longProgram = program + "' " + QByteArray(2000, 'n') + "o\r\n";
  QByteArray longSameSize = longProgram;
  longSameSize[longSameSize.size() - 3] = 'k';
  const QByteArray wide = QByteArray("\xFF\xFE", 2) + QByteArray("S\0u\0b\0 \0M\0a\0i\0n\0(\0)\0\r\0\n\0", 24);
  QByteArray wideBigEndian = wide.mid(2);
  for (qsizetype i = 0; i + 1 < wideBigEndian.size(); i += 2) std::swap(wideBigEndian[i], wideBigEndian[i + 1]);
  using Part = std::function<void(Workspace&, CbrbDoc*, const QString&)>;
  const Part leftAlone = [](Workspace&, CbrbDoc*, const QString&) {};
  const struct Case {
    const char* what;
    QByteArray bytes;
    Part part;
    bool changed;   // the reload question comes
    bool holds;     // the file holds the text shown
    bool compiled;  // brisbc reads the file as the text shown
    bool asks;      // a save asks before it writes over the file
  } cases[] = {
      {"left alone", program, leftAlone, false, true, true, false},
      {"its time changed alone", program,
       [](Workspace&, CbrbDoc*, const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
       },
       false, true, true, false},
      {"other bytes, the time kept", program,
       [](Workspace&, CbrbDoc*, const QString& path) { ReplaceKeepingTheTime(path, "Sub Main()\r\nEnd Sub\r\n"); },
       true, false, false, true},
      {"other bytes of the same size, the time kept", program,
       [&](Workspace&, CbrbDoc*, const QString& path) { ReplaceKeepingTheTime(path, sameSize); }, true, false, false,
       true},
      {"its last line changed, the size and the time kept", longProgram,
       [&](Workspace&, CbrbDoc*, const QString& path) { ReplaceKeepingTheTime(path, longSameSize); }, true, false,
       false, true},
      {"another file of the same bytes put in its place", program,
       [&](Workspace& w, CbrbDoc*, const QString& path) {
         const QString other = w.Write("other.brb", program);
         ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
       },
       true, false, false, true},
      {"the reload declined", program,
       [](Workspace& w, CbrbDoc* doc, const QString&) {
         w.Write("p.brb", "' theirs\r\n");
         doc->KeepTextOverFile();
       },
       false, false, false, false},
      {"grown past a source, its reload failed", program,
       [](Workspace& w, CbrbDoc* doc, const QString& path) {
         ASSERT_TRUE(QFile::resize(path, static_cast<qint64>(kMostSourceBytes) + 1));
         doc->ReloadFromFile(path);
         w.fake.prompts.messages.clear();  // "Cannot open the file"
       },
       false, false, false, true},
      {"deleted", program, [](Workspace&, CbrbDoc*, const QString& path) { ASSERT_TRUE(QFile::remove(path)); }, false,
       false, false, false},
      {"wide text with its mark", wide, leftAlone, false, true, false, false},
      {"big-endian wide text without a mark", wideBigEndian, leftAlone, false, true, false, false},
      {"opened again through a linked folder", program,
       [](Workspace& w, CbrbDoc* doc, const QString&) {
         const QString link = w.dir.filePath("linked");
         ASSERT_TRUE(QFile::link(w.dir.path(), link));
         EXPECT_EQ(w.docs.OpenDocumentFile(link + "/p.brb"), doc);
         EXPECT_EQ(w.docs.Documents().size(), 1);
       },
       false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const QString path = w.Write("p.brb", c.bytes);
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(w.fake.prompts.messages.isEmpty());
    c.part(w, doc, path);
    EXPECT_EQ(doc->FileChangedOutside(), c.changed);
    EXPECT_EQ(doc->FileHoldsText(), c.holds);
    EXPECT_EQ(doc->CompilerReadsText(), c.compiled);
    // A line typed and saved, the question (when one comes) answered No.
    const struct stat before = [&] {
      struct stat st {};
      ::lstat(QFile::encodeName(path).constData(), &st);
      return st;
    }();
    const QByteArray held = S_ISREG(before.st_mode) && before.st_size < 4096 ? Workspace::Read(path) : QByteArray();
    Workspace::TypeAtEnd(doc, "' mine");
    w.fake.prompts.answers = {PromptAnswer::No};
    EXPECT_EQ(doc->SaveDocument(), !c.asks);
    ASSERT_EQ(w.fake.prompts.messages.size(), c.asks ? 1 : 0);
    struct stat after {};
    ::lstat(QFile::encodeName(path).constData(), &after);
    if (c.asks) {
      EXPECT_TRUE(w.fake.prompts.messages[0].text.contains(path)) << w.fake.prompts.messages[0].text.toStdString();
      EXPECT_EQ(after.st_ino, before.st_ino) << "written over";
      if (!held.isEmpty()) {
        EXPECT_EQ(Workspace::Read(path), held);
      }
      // Yes writes the text shown.
      w.fake.prompts.answers = {PromptAnswer::Yes};
      EXPECT_TRUE(doc->SaveDocument());
    }
    EXPECT_TRUE(Workspace::Read(path).endsWith("' mine")) << Workspace::Read(path).toStdString();
    EXPECT_FALSE(doc->FileChangedOutside());
    EXPECT_TRUE(doc->FileHoldsText());
  }
}

// A file is one document: opened again, by any path, it is the document that
// is open; Save As onto another document's file asks first, No writes
// nothing, and Yes leaves one document on the file, holding the text saved.
TEST(SourceDocument, OneFileIsOneDocument) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Workspace w;
    const QString a = w.Write("a.brb", "' a\r\n");
    const QString b = w.Write("b.brb", "' b\r\n");
    ASSERT_TRUE(QFile::link(a, w.dir.filePath("link.brb")));
    CbrbDoc* first = w.docs.OpenDocumentFile(a);
    EXPECT_EQ(w.docs.OpenDocumentFile(w.dir.filePath("link.brb")), first);
    EXPECT_EQ(w.docs.OpenDocumentFile(w.dir.path() + "/./a.brb"), first);
    CbrbDoc* second = w.docs.OpenDocumentFile(b);
    Workspace::TypeAtEnd(first, "' first's edit");
    w.fake.prompts.saveNames = {w.dir.filePath("link.brb")};
    w.fake.prompts.answers = {yes ? PromptAnswer::Yes : PromptAnswer::No};
    second->OnFileSaveAs();
    ASSERT_EQ(w.fake.prompts.messages.size(), 1);
    EXPECT_TRUE(w.fake.prompts.messages[0].text.contains("open in another window"))
        << w.fake.prompts.messages[0].text.toStdString();
    EXPECT_TRUE(w.fake.prompts.messages[0].text.contains("not saved")) << "the first's edit is named";
    EXPECT_EQ(Workspace::Read(a), yes ? "' b\r\n" : "' a\r\n");
    EXPECT_EQ(w.OpenWindows(), yes ? 1 : 2);
    EXPECT_EQ(w.docs.Documents().size(), yes ? 1 : 2);
    EXPECT_EQ(second->PathName(), yes ? w.dir.filePath("link.brb") : b);
    EXPECT_EQ(w.docs.OpenDocumentFile(a), yes ? second : first);
  }
}

// Two file systems number their files each on their own: a file on one and
// a file on the other may share an inode number, and are still two files,
// each opened in a document of its own.
TEST(SourceDocument, FilesOfOneInodeNumberOnTwoDisksAreTwoFiles) {
  plat::testing::SmallFileSystem one(1 << 20), two(1 << 20);
  if (!one.Mounted() || !two.Mounted()) GTEST_SKIP() << "mounting a file system takes root and a system that allows it";
  const QString a = QString::fromStdString(one / "a.brb");
  plat::testing::WriteBytes(one / "a.brb", "' a\r\n");
  const std::optional<FileId> first = IdOfFile(a);
  ASSERT_TRUE(first);
  // The second disk's files are made until one has the first's inode number.
  QString b;
  for (int n = 0; n < 64 && b.isEmpty(); ++n) {
    const std::string name = "b" + std::to_string(n) + ".brb";
    plat::testing::WriteBytes(two / name, "' b\r\n");
    const std::optional<FileId> id = IdOfFile(QString::fromStdString(two / name));
    if (id && id->inode == first->inode) b = QString::fromStdString(two / name);
  }
  if (b.isEmpty()) GTEST_SKIP() << "the two file systems gave no two files one inode number";
  EXPECT_FALSE(NameOneFile(a, b));
  EXPECT_FALSE(SameFile(a, b));
  EXPECT_TRUE(NameOneFile(a, QString::fromStdString(one.Path() + "./a.brb")));
  Workspace w;
  CbrbDoc* doc = w.docs.OpenDocumentFile(a);
  ASSERT_TRUE(doc);
  CbrbDoc* other = w.docs.OpenDocumentFile(b);
  EXPECT_NE(other, doc) << "the other disk's file opened the first's document";
  EXPECT_EQ(w.docs.Documents().size(), 2);
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

// The code-page question says what will happen to this file: a wide file
// becomes 8-bit text, a narrow one keeps its own code page, and a new file is
// one yet to be written, which holds nothing yet.
TEST(SourceDocument, TheCodePageQuestionSaysWhatHappensToThisFile) {
  const QByteArray utf16 = QByteArray("\xFF\xFE" "x\0 \0=\0 \0" "1\0", 12);
  const QByteArray latin1 = "' caf\xE9\r\n";
  const struct Case {
    const char* what;
    QByteArray bytes;
    bool saveAs;
    QStringList says, never;
  } cases[] = {
      {"UTF-16, Save", utf16, false, {"read as UTF-16 text", "8-bit text in the code page Windows-1252"}, {"its code page"}},
      {"8-bit, Save", latin1, false, {"the code page of %1, Windows-1252"}, {"UTF-16"}},
      {"8-bit, Save As", latin1, true, {"%1 is to be written in that code page"}, {"%1 holds", "of %1"}},
      {"UTF-16, Save As", utf16, true, {"read as UTF-16 text", "%1 is saved as 8-bit text"}, {"%1 holds"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace w;
    const QString path = w.Write("page.brb", c.bytes);
    CbrbDoc* doc = w.docs.OpenDocumentFile(path);
    ASSERT_TRUE(doc);
    Workspace::TypeAtEnd(doc, QString::fromUtf8("\xE4\xB8\xAD"));
    const QString target = c.saveAs ? w.dir.filePath("new.brb") : path;
    w.fake.prompts.saveNames = {target};
    w.fake.prompts.answers = {PromptAnswer::Cancel};
    c.saveAs ? doc->OnFileSaveAs() : doc->OnFileSave();
    ASSERT_EQ(w.fake.prompts.messages.size(), 1);
    const QString question = w.fake.prompts.messages[0].text;
    for (const QString& part : c.says) EXPECT_TRUE(question.contains(QString(part).replace("%1", target))) << question.toStdString();
    for (const QString& part : c.never) EXPECT_FALSE(question.contains(QString(part).replace("%1", target))) << question.toStdString();
  }
}

}  // namespace
}  // namespace editor
