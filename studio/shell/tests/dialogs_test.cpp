/*
 * Exercises the IDE's dialogs through real Qt widgets. It covers the history combo box and its
 * profile store, ExecOnHeap's handling of a dialog whose owner vanishes, and the reload, go-to,
 * overwrite and info dialogs. It also covers the folder and font dialogs answered through
 * recording prompts, print setup, the fixed-pitch printer font dialog and the splash window. The
 * history tests share the user settings file, which the fixture removes around each test. Modal
 * dialogs are driven by zero-delay timers queued before the blocking call: they run inside the
 * dialog's event loop, read its widgets and then close it.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "controls/custom_edit.h"
#include "dialogs/folder_font_dialogs.h"
#include "dialogs/font_sel_dialog.h"
#include "dialogs/history_combo.h"
#include "dialogs/print_setup_dlg.h"
#include "dialogs/small_dialogs.h"
#include "dialogs/splash_wnd.h"
#include "recording_ide_prompts.h"
#include "settings/profile_store.h"

namespace studio {
namespace {

class HistoryTest : public ::testing::Test {
 protected:
  // Removing the settings file before and after each test keeps entries written by one test from
  // being loaded by the next.
  void SetUp() override { QFile::remove(CProfileStore::UserSettingsFile()); }
  void TearDown() override { QFile::remove(CProfileStore::UserSettingsFile()); }
  // Collects the item texts in row order so a whole list can be compared in one expectation.
  QStringList Items(const CHistoryComboEx& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
  }
  // Writes and reads the same settings the combo box loads from and saves to, so tests can seed
  // entries and check what was saved.
  CProfileStore store;
};

TEST_F(HistoryTest, LoadsStoredEntriesInReverseAndSelectsTheCurrentText) {
  // Numbered keys hold the history entries; the bare prefix written below holds the current text.
  store.WriteString("Preference", QStringLiteral("ExtName0"), QStringLiteral("*.brb"));
  store.WriteString("Preference", QStringLiteral("ExtName1"), QStringLiteral("*.txt"));
  store.WriteString("Preference", QStringLiteral("ExtName2"), QStringLiteral("*.*"));
  store.WriteString("Preference", QStringLiteral("ExtName"), QStringLiteral("*.TXT"));
  CHistoryComboEx box;
  EXPECT_EQ(box.LoadHistory("ExtName", "Preference"), "*.TXT");
  // Stored order 0, 1, 2 comes back reversed, so entry 2 ("*.*") is row 0.
  EXPECT_EQ(Items(box), (QStringList{"*.*", "*.txt", "*.brb"}));
  EXPECT_EQ(box.currentIndex(), 1);  // found without regard to case

  CHistoryComboEx missingPrefix;
  // An empty prefix loads nothing and returns an empty string.
  EXPECT_EQ(missingPrefix.LoadHistory("", "Preference"), "");
  EXPECT_EQ(missingPrefix.count(), 0);
}

TEST_F(HistoryTest, AnEmptyFirstEntryLoadsNothing) {
  // An empty entry 0 stops loading, even though entry 1 holds a value.
  store.WriteString("Preference", QStringLiteral("ExtName0"), QString());
  store.WriteString("Preference", QStringLiteral("ExtName1"), QStringLiteral("*.brb"));
  CHistoryComboEx box;
  box.LoadHistory("ExtName", "Preference");
  EXPECT_EQ(box.count(), 0);
}

TEST_F(HistoryTest, AddToTopTrimsAndDropsAnOlderEqualEntry) {
  CHistoryComboEx box;
  box.LoadHistory("Command", "Input History");
  box.AddToTop("print");
  box.AddToTop("run");
  // Once loaded, the text is trimmed to "PRINT", matches the older "print" regardless of case, and
  // that row is dropped. The new row goes to index 0.
  EXPECT_EQ(box.AddToTop("  PRINT  "), 0);
  EXPECT_EQ(Items(box), (QStringList{"PRINT", "run"}));

  CHistoryComboEx plain;  // before loading: inserted as given
  plain.AddToTop(" a ");
  EXPECT_EQ(Items(plain), QStringList{" a "});
}

TEST_F(HistoryTest, SavesElevenEntriesAndTheCurrentText) {
  CHistoryComboEx box;
  box.LoadHistory("Command", "Input History");
  // Twelve additions leave cmd11 at row 0 and cmd0 at row 11; saving adds the trimmed edit text as
  // a thirteenth row.
  for (int i = 0; i < 12; ++i) box.AddToTop(QString("cmd%1").arg(i));
  box.setEditText("  typed  ");
  box.SaveHistory();
  // Saved as entry 0 "typed", then entries 1 to 10 hold cmd11 down to cmd2. cmd1 and cmd0 are not
  // written, so entry 11 falls back to the default.
  EXPECT_EQ(box.count(), 13);
  EXPECT_EQ(store.GetString("Input History", "Command0"), "typed");
  EXPECT_EQ(store.GetString("Input History", "Command10"), "cmd2");
  EXPECT_EQ(store.GetString("Input History", "Command11", "none"), "none");
  EXPECT_EQ(store.GetString("Input History", "Command"), "typed");

  // ClearHistory(true) empties the box and also removes the stored entries and the stored current
  // text.
  box.ClearHistory(true);
  EXPECT_EQ(box.count(), 0);
  EXPECT_EQ(store.GetString("Input History", "Command0", "none"), "none");
  EXPECT_EQ(store.GetString("Input History", "Command", "none"), "none");
}

// The keyboard sends keys to the box, which holds the focus for its edit
// field; a key sent to the field itself must count the same, and only once.
TEST_F(HistoryTest, EnterIsReportedOnceWhereverTheKeyArrives) {
  CHistoryComboEx box;
  box.show();
  QSignalSpy entered(&box, &CHistoryComboEx::Entered);
  // Return and keypad Enter, each sent once to the box and once to its line edit; each case types
  // a digit first.
  const struct { QWidget* target; Qt::Key key; Qt::KeyboardModifiers modifiers; } cases[] = {
      {&box, Qt::Key_Return, Qt::NoModifier},
      {&box, Qt::Key_Enter, Qt::KeypadModifier},
      {box.lineEdit(), Qt::Key_Return, Qt::NoModifier},
      {box.lineEdit(), Qt::Key_Enter, Qt::KeypadModifier},
  };
  int expected = 0;
  for (const auto& c : cases) {
    QTest::keyClicks(c.target, "7");
    QTest::keyClick(c.target, c.key, c.modifiers);
    // The count must rise by exactly one per case, so a key reported by both the field and the box
    // fails here.
    EXPECT_EQ(entered.size(), ++expected) << c.target->metaObject()->className() << " " << c.key;
  }
  EXPECT_EQ(box.currentText(), "7777");  // the typed keys reached the field either way
}

// A dialog runs on the heap: an owner that goes away while it runs takes it
// along, and the answer is then Rejected instead of a second deletion.
TEST(ExecOnHeap, AnOwnerGoneWhileTheDialogRunsEndsItQuietly) {
  auto* owner = new QWidget;
  owner->show();
  int reads = 0;
  // The timer fires inside the dialog's event loop, and deleting the owner takes the dialog with
  // it.
  QTimer::singleShot(0, owner, [owner] { owner->deleteLater(); });
  // The callback is not run when the dialog is gone before answering, and the result is Rejected.
  EXPECT_EQ(plat::qt::ExecOnHeap(new QDialog(owner), [&reads](QDialog&, int) { ++reads; }), QDialog::Rejected);
  EXPECT_EQ(reads, 0);

  QWidget stays;
  auto* dialog = new QDialog(&stays);
  // Queuing accept before the call lets the dialog answer from its own loop.
  QTimer::singleShot(0, dialog, &QDialog::accept);
  // The callback receives the result code, Accepted (1), so reads goes from 0 to 1.
  EXPECT_EQ(plat::qt::ExecOnHeap(dialog, [&reads](QDialog&, int result) { reads += result; }), QDialog::Accepted);
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(stays.findChildren<QDialog*>().isEmpty());  // deleted once it answered
}

TEST(ReloadConfirmDlg, EachWayOutHasItsAnswer) {
  struct Case {
    const char* button;
    ReloadChoice choice;
    QDialog::DialogCode code;
  } cases[] = {
      {"6", ReloadChoice::Yes, QDialog::Accepted},
      {"1024", ReloadChoice::YesAll, QDialog::Accepted},
      {"7", ReloadChoice::No, QDialog::Rejected},
      {"2", ReloadChoice::NoToAll, QDialog::Rejected},
  };
  for (const Case& c : cases) {
    // Each case gets a new dialog; before any click, Result() reads Yes.
    CReloadConfirmDlg dlg("/src/a.brb");
    EXPECT_EQ(dlg.Result(), ReloadChoice::Yes);
    dlg.show();
    QTest::mouseClick(dlg.findChild<QPushButton*>(c.button), Qt::LeftButton);
    EXPECT_EQ(dlg.Result(), c.choice) << c.button;
    // The dialog's own choice and QDialog's result are checked apart, since the yes choices accept
    // and the no choices reject.
    EXPECT_EQ(dlg.result(), c.code) << c.button;
  }
  CReloadConfirmDlg escaped("/src/a.brb");
  escaped.show();
  EXPECT_EQ(escaped.findChild<QLabel*>("1023")->text(), "/src/a.brb");
  // Escape leaves the dialog with NoToAll.
  QTest::keyClick(&escaped, Qt::Key_Escape);
  EXPECT_EQ(escaped.Result(), ReloadChoice::NoToAll);
}

TEST(GoToDlg, TheLineStaysInRangeWhicheverWayItLeaves) {
  {
    // The bound is shown in a label, and the edit starts at 1.
    CGoToDlg dlg(10);
    EXPECT_EQ(dlg.findChild<QLabel*>("1003")->text(), "10");
    EXPECT_EQ(dlg.Edit()->text(), "1");  // the empty edit shows 1
  }
  // Values below 1 end as 1 and values above the bound end as 10, whether the dialog is left by
  // Return or by the button; an in-range 7 stays 7.
  struct Case {
    const char* typed;
    bool enter;
    int line;
  } cases[] = {
      {"0", false, 1}, {"0", true, 1}, {"25", true, 10}, {"25", false, 10}, {"7", true, 7},
  };
  for (const Case& c : cases) {
    CGoToDlg dlg(10);
    dlg.show();
    dlg.activateWindow();
    // The window is activated and the edit focused so that typed keys and Return reach it.
    dlg.Edit()->setFocus();
    // Cleared first because the edit opens showing 1.
    dlg.Edit()->clear();
    QTest::keyClicks(dlg.Edit(), c.typed);
    if (c.enter) QTest::keyClick(dlg.Edit(), Qt::Key_Return);
    else QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << c.typed;
    EXPECT_EQ(dlg.Line(), c.line) << c.typed << (c.enter ? " Enter" : " OK");
  }
}

TEST(OverwriteAndInfo, ShowTheirTexts) {
  COverwriteDlg overwrite("/src/locked.brb");
  EXPECT_EQ(overwrite.windowTitle(), "Overwrite Confirm Dialog");
  EXPECT_EQ(overwrite.findChild<QLabel*>("1023")->text(),
            "The file /src/locked.brb cannot be saved because it is write-protected. "
            "Do you want to remove the write protection?");
  overwrite.show();
  QTest::mouseClick(overwrite.findChild<QPushButton*>("1018"), Qt::LeftButton);
  EXPECT_EQ(overwrite.result(), QDialog::Accepted);
  COverwriteDlg refused("/x");
  refused.show();
  QTest::keyClick(&refused, Qt::Key_Escape);
  EXPECT_EQ(refused.result(), QDialog::Rejected);

  CInfoDlg info("Waiting for the board...");
  EXPECT_FALSE(info.isModal());
  EXPECT_EQ(info.findChild<QLabel*>("1017")->text(), "Waiting for the board...");
}

TEST(FolderAndFontDialogs, AnswerThroughThePrompts) {
  // The recording prompts answer in place of real file and font dialogs for this scope; the next
  // fields set the coming answer and the other fields record what was asked.
  test::ScopedPrompts scope;
  scope.prompts->nextFolder = {Button::Ok, "/home/u/out"};
  CFolderDialog folder("Output folder", "/home/u");
  // DoModal maps Ok to 1, Cancel to 2 and no button to -1.
  EXPECT_EQ(folder.DoModal(), 1);
  EXPECT_EQ(folder.Folder(), "/home/u/out");
  EXPECT_EQ(scope.prompts->lastInitialFolder, "/home/u");
  scope.prompts->nextFolder = {Button::Cancel, {}};
  EXPECT_EQ(CFolderDialog("t", {}).DoModal(), 2);
  scope.prompts->nextFolder = {Button::None, {}};
  EXPECT_EQ(CFolderDialog("t", {}).DoModal(), -1);

  LogFont initial = CProfileStore().GetFont(0);
  CFontSelDlg font(initial);
  // Cancelled, so the dialog keeps the initial font unchanged.
  EXPECT_EQ(font.DoModal(), 2);  // cancelled
  EXPECT_EQ(scope.prompts->captions.back(), "Font");
  EXPECT_EQ(font.Font(), initial);
  QFont chosen("Monospace");
  chosen.setPointSize(12);
  chosen.setWeight(QFont::Bold);
  scope.prompts->nextFont = chosen;
  font.SetCaption("Printer Font Setup");
  font.SetFixedPitchOnly(true);
  EXPECT_EQ(font.DoModal(), 1);
  EXPECT_EQ(scope.prompts->captions.back(), "Printer Font Setup");
  EXPECT_TRUE(scope.prompts->lastFixedPitchOnly);
  EXPECT_EQ(scope.prompts->lastFont.family(), "Courier New");
  EXPECT_EQ(font.Font().lfFaceName, "Monospace");
  // Bold becomes weight 700 and 12 points become 120 tenths; the character set is kept from the
  // initial font.
  EXPECT_EQ(font.Font().lfWeight, 700);
  EXPECT_EQ(font.PointSizeTenths(), 120);
  EXPECT_EQ(font.Font().lfCharSet, initial.lfCharSet);
}

// Print Setup chooses the printer and the page; it prints nothing and writes no file.
TEST(PrintSetupDlg, ChoosesThePageAndPrintsNothing) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("out.pdf");
  // Both cancel and accept are run; only accept may change the printer's page layout.
  for (bool ok : {false, true}) {
    QPrinter printer;
    printer.setOutputFileName(pdf);  // a printer that would write a PDF
    QStringList buttons;
    // Records the button texts without mnemonic ampersands, picks landscape and A5, then closes
    // the dialog with this case's answer.
    QTimer::singleShot(0, [&buttons, ok] {
      auto* dialog = qobject_cast<CPrintSetupDlg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) buttons << b->text().remove(u'&');
      dialog->Landscape()->setChecked(true);
      dialog->PaperSizes()->setCurrentIndex(dialog->PaperSizes()->findData(static_cast<int>(QPageSize::A5)));
      ok ? dialog->accept() : dialog->reject();
    });
    EXPECT_EQ(CurrentPrompts().PrinterSetup(printer), ok);
    EXPECT_EQ(buttons, QStringList({"OK", "Cancel"}));
    EXPECT_EQ(printer.pageLayout().orientation(), ok ? QPageLayout::Landscape : QPageLayout::Portrait);
    EXPECT_EQ(printer.pageLayout().pageSize().id() == QPageSize::A5, ok);
    // Neither answer may write the PDF the printer points at.
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

// The printer font dialog offers only the fixed-pitch faces that exist, opens
// on the current one (the first when it is missing) and at its size.
TEST(FixedFontDlg, OffersOnlyFixedPitchFacesThatExist) {
  ASSERT_FALSE(FixedPitchFaces().isEmpty());
  // One initial face that does not exist and one that does; the missing face must open on the
  // first listed face.
  for (const QString& initialFace : {QStringLiteral("No Such Face"), FixedPitchFaces().last()}) {
    QStringList faces;
    QString current, size;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CFixedFontDlg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      for (int i = 0; i < dialog->FaceList()->count(); ++i) faces << dialog->FaceList()->item(i)->text();
      current = dialog->FaceList()->currentItem()->text();
      size = dialog->SizeList()->currentItem()->text();
      dialog->accept();
    });
    QFont initial(initialFace);
    initial.setPointSize(12);
    const std::optional<QFont> chosen = CurrentPrompts().ChooseFont("Printer Font Setup", initial, true);
    ASSERT_FALSE(faces.isEmpty());
    for (const QString& face : faces) {
      EXPECT_TRUE(QFontDatabase::isFixedPitch(face)) << face.toStdString();
      EXPECT_EQ(QFontInfo(QFont(face)).family(), face);  // no alias of another face
    }
    // Common proportional and alias family names must not be offered.
    for (const char* proportional : {"Sans Serif", "DejaVu Sans", "Serif", "Monospace"})
      EXPECT_FALSE(faces.contains(proportional)) << proportional;
    EXPECT_EQ(current, initialFace == "No Such Face" ? faces.first() : initialFace);
    EXPECT_EQ(size, "12");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->family(), current);
    EXPECT_EQ(chosen->pointSize(), 12);
  }
}

// The printer font dialog offers only sizes its setting keeps (5 to 30
// points); opened at a larger size it selects the largest it offers.
TEST(FixedFontDlg, OffersOnlySizesThePrinterFontSettingKeeps) {
  // 72 lies above the 30-point limit, 4 below 5, and 12 inside it.
  for (const double initialPoints : {72.0, 12.0, 4.0}) {
    SCOPED_TRACE(initialPoints);
    QList<int> sizes, firstSizes;  // of every face, of the face it opens on
    int selected = 0;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<CFixedFontDlg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      selected = dialog->SizeList()->currentItem()->text().toInt();
      for (int face = 0; face < dialog->FaceList()->count(); ++face) {
        // Selecting a face refills the size list. sizes accumulates over all faces, while
        // firstSizes keeps face 0's list.
        dialog->FaceList()->setCurrentRow(face);
        for (int i = 0; i < dialog->SizeList()->count(); ++i) sizes << dialog->SizeList()->item(i)->text().toInt();
        if (face == 0) firstSizes = sizes;
      }
      dialog->reject();
    });
    QFont initial(FixedPitchFaces().first());
    initial.setPointSizeF(initialPoints);
    EXPECT_FALSE(CurrentPrompts().ChooseFont("Printer Font Setup", initial, true));
    ASSERT_FALSE(sizes.isEmpty());
    for (int points : sizes) EXPECT_TRUE(points >= 5 && points <= 30) << points;
    ASSERT_FALSE(firstSizes.isEmpty());
    // Above 30 the largest size of the opening face is expected, below 5 the smallest, otherwise
    // 12 itself.
    const int expected = initialPoints > 30 ? *std::max_element(firstSizes.begin(), firstSizes.end())
                         : initialPoints < 5 ? *std::min_element(firstSizes.begin(), firstSizes.end())
                                             : 12;
    EXPECT_EQ(selected, expected);
  }
}

TEST(SplashWnd, ShowsOnceWhenEnabledAndGoes) {
  QWidget frame;
  CSplashWnd::ShowSplash(&frame);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);  // not enabled
  CSplashWnd::EnableSplashScreen(true);
  // A short lifetime lets the splash close itself well within the wait below.
  CSplashWnd::lifetime = std::chrono::milliseconds(50);
  CSplashWnd::ShowSplash(&frame);
  CSplashWnd* splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  EXPECT_EQ(splash->width(), 200);  // no logo beside the program: a blank window
  // Showing again while a splash is up keeps the same window instead of making another.
  CSplashWnd::ShowSplash(&frame);
  EXPECT_EQ(CSplashWnd::Current(), splash);
  EXPECT_TRUE(QTest::qWaitFor([] { return CSplashWnd::Current() == nullptr; }, 5000));
  // The enable flag is static, so it is reset to keep later tests from showing a splash.
  CSplashWnd::EnableSplashScreen(false);
}

}  // namespace
}  // namespace studio
