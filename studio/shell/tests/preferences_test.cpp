// The preferences dialog over the user's settings file of the test run and
// settings files of our own; the font list is a small made-up one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "app/brisstudio_app.h"
#include "controls/custom_edit.h"
#include "dialogs/small_dialogs.h"
#include "editor/brb_doc.h"
#include "editor/brb_view.h"
#include "editor/custom_edit_ctrl.h"
#include "editor/source_doc_template.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "preferences/color_combo_box.h"
#include "preferences/colour_page.h"
#include "preferences/editor_page.h"
#include "preferences/font_page.h"
#include "preferences/sys_profile_dlg.h"
#include "preferences/terminal_page.h"
#include "platform/binio.h"
#include "recording_ide_prompts.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"
#include "small_filesystem.h"
#include "source_files.h"

#include <sys/stat.h>

namespace studio {
namespace {

// The resolution passed to every dialog and font page; at 96 per inch, 12 points is a height of
// -16.
constexpr int kDpi = 96;

// Builds one font-list entry with weight 400 and out precision 3. Pitch-and-family is 0x31 when
// fixed and 0x22 otherwise, and the charset is kSymbolCharSet when symbol is set.
EnumeratedFont Face(const char* name, bool fixed = true, bool symbol = false) {
  EnumeratedFont f;
  f.logFont.lfFaceName = QString::fromUtf8(name);
  f.logFont.lfWeight = 400;
  f.logFont.lfCharSet = symbol ? kSymbolCharSet : 0;
  f.logFont.lfOutPrecision = 3;
  f.logFont.lfPitchAndFamily = fixed ? 0x31 : 0x22;
  return f;
}

// Nine entries, of which the face list shows five: Courier, Fixedsys, Mono Sans, Terminal and
// wst_Test. The proportional, symbol, "@" and lower-case "terminal" entries are not shown, as
// FaceListAndSizes checks.
std::vector<EnumeratedFont> TestFonts() {
  return {Face("Terminal"),      Face("Fixedsys"), Face("Courier"),  Face("wst_Test"), Face("Mono Sans"),
          Face("Proportional", false), Face("SymbolFace", true, true), Face("@Vertical"), Face("terminal")};
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

// Each test starts and ends with no user settings file, and SetUp reloads the shared colour maps
// from the store so a colour changed by an earlier test does not carry over.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(CProfileStore::UserSettingsFile());
    // Runs after the removal, so the maps take the store's defaults.
    LoadColourSettings(Colours(), store);
  }
  void TearDown() override { QFile::remove(CProfileStore::UserSettingsFile()); }

  // The default argument reads font 1 from a fresh store at call time, after SetUp. The callback
  // records each font the dialog applies into applied.
  std::unique_ptr<CSysProfileDlg> Open(LogFont font = CProfileStore().GetFont(1)) {
    return std::make_unique<CSysProfileDlg>(
        font, [this](const LogFont& f) { applied.push_back(f); }, Colours(), TestFonts(), kDpi);
  }
  // -99 marks a setting the store does not have.
  int Pref(const char* name) { return store.GetInt("Preference", name, -99); }
  template <typename T>
  static T* Find(QWidget* w, int id) {
    // Dialog controls carry their numeric id as object name; the result is nullptr when no child
    // of type T has that name.
    return w->findChild<T*>(QString::number(id));
  }
  void SetDefaultAnswered(CSysProfileDlg& d) {
    // Queues Yes for the confirmation box, then presses Set Default.
    prompts.prompts->answers = {Button::Yes};
    d.OnSetDefault();
  }

  test::ScopedPrompts prompts;
  CProfileStore store;
  std::vector<LogFont> applied;
};

// Set Default changes the shared colours at once (fg[163] goes from 3 to 8), but Cancel must
// restore the maps, leave the settings file byte for byte as it was and apply no font.
TEST_F(PreferencesTest, SetDefaultThenCancelLeavesSettingsAndColoursAlone) {
  store.WriteInt("Preference", "Tab Size", 8);
  store.WriteInt("FG Color", "Keyword", 3);
  store.WriteInt("BG Color", "Background Cursor line", 7);
  LoadColourSettings(Colours(), store);
  const QByteArray before = ReadAll(CProfileStore::UserSettingsFile());
  auto d = Open();
  SetDefaultAnswered(*d);
  ASSERT_EQ(prompts.prompts->shown.size(), 1u);
  EXPECT_EQ(prompts.prompts->shown[0].caption, "Confirm");
  EXPECT_EQ(prompts.prompts->shown[0].text, "Are you sure reset all setting to default value ?");
  EXPECT_EQ(Colours().fg[163], 8);
  d->OnClickCancel();
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_EQ(ReadAll(CProfileStore::UserSettingsFile()), before);
  EXPECT_EQ(Colours().fg[163], 3);
  EXPECT_EQ(Colours().bg[168], 7);
  EXPECT_TRUE(applied.empty());
}

// With No as the answer the fields keep their values, so OK stores the Tab Size of 8 again.
TEST_F(PreferencesTest, SetDefaultAnsweredNoChangesNothing) {
  store.WriteInt("Preference", "Tab Size", 8);
  auto d = Open();
  prompts.prompts->answers = {Button::No};
  d->OnSetDefault();
  d->OnClickOk();
  EXPECT_EQ(Pref("Tab Size"), 8);
}

// Each setting is first moved away from its default, so every value checked after OK shows the
// reset reached it. The terminal path and input name are expected to survive the reset.
TEST_F(PreferencesTest, SetDefaultThenOkStoresTheDefaults) {
  store.WriteInt("Preference", "Center Line", 1);
  store.WriteInt("Preference", "Highlight Current Line", 1);
  store.WriteInt("Preference", "Line Count", 1);
  store.WriteInt("Preference", "Selection Margin", 0);
  store.WriteInt("Preference", "Outlining", 0);
  store.WriteInt("Terminal Window", "Max Line", 500);
  store.WriteInt("Terminal Window", "Max Char", 130);
  store.SetTerminalPath(QStringLiteral("/data/out/"));
  store.SetTerminalInFileName(QStringLiteral("in.txt"));
  store.WriteInt("FG Color", "Comment", 2);
  LoadColourSettings(Colours(), store);
  LogFont courier = store.GetFont(1);
  courier.lfFaceName = QStringLiteral("Courier");
  courier.lfHeight = -20;
  auto d = Open(courier);
  // 1011 chooses spaces, so KeepTabs is 0 before the reset and the stored Keep Tabs of 1 can only
  // come from the defaults.
  Find<QRadioButton>(d.get(), 1011)->click();  // Insert Spaces
  EXPECT_EQ(d->EditorPage()->KeepTabs(), 0);
  SetDefaultAnswered(*d);
  d->OnClickOk();
  EXPECT_EQ(d->result(), QDialog::Accepted);

  const std::pair<const char*, int> expected[] = {
      {"Selection Margin", 1}, {"QL Parser", 1}, {"Highlight Current Line", 0}, {"Line Count", 0},
      {"Keep Tabs", 1},        {"Outlining", 1}, {"Tab Size", 4},               {"Indent Size", 4},
      {"Center Line", 1}};
  for (const auto& [name, value] : expected) EXPECT_EQ(Pref(name), value) << name;
  // The terminal numbers go back to 10000 and 255, the top of their field ranges.
  EXPECT_EQ(store.GetInt("Terminal Window", "Max Line", 0), 10000);
  EXPECT_EQ(store.GetInt("Terminal Window", "Max Char", 0), 255);
  EXPECT_EQ(store.GetTerminalPath(), "/data/out/");
  EXPECT_EQ(store.GetTerminalInFileName(), "in.txt");
  // The listed face that begins with FixedSys, its enumerated fields, 12 points.
  const LogFont font = store.GetFont(1);
  EXPECT_EQ(font.lfFaceName, "Fixedsys");
  EXPECT_EQ(font.lfHeight, -16);
  EXPECT_EQ(font.lfCharSet, 0);
  EXPECT_EQ(font.lfOutPrecision, 3);
  EXPECT_EQ(font.lfPitchAndFamily, 0x31);
  // OK applies the font once, and that font equals the stored one.
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0], font);
  // The Comment colour set to 2 earlier is back at its default of 10.
  EXPECT_EQ(store.GetInt("FG Color", "Comment", -1), 10);
  EXPECT_EQ(store.GetInt("BG Color", "Background Cursor line", -1), 5);
}

// Edits Max Line, saves through the recorded file prompt, checks the sections and contents of the
// saved file, then loads it back.
TEST_F(PreferencesTest, SavedFileHoldsFourSectionsAndLoadResetsTheTerminalNumbers) {
  QTemporaryDir dir;
  auto d = Open();
  Find<QLineEdit>(d.get(), 1016)->setText(QStringLiteral("200"));
  // The answer has no extension, and the file is expected as mine.set.
  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("mine"))};
  d->OnSave();
  ASSERT_EQ(prompts.prompts->fileRequests.size(), 1u);
  EXPECT_TRUE(prompts.prompts->fileRequests[0].save);
  EXPECT_EQ(prompts.prompts->fileRequests[0].defaultSuffix, "set");
  const QString saved = ReadAll(dir.filePath(QStringLiteral("mine.set")));
  QStringList sections;
  // Lines end in CR LF; section headers are the lines that start with '['.
  for (const QString& line : saved.split(QStringLiteral("\r\n")))
    if (line.startsWith(u'[')) sections << line;
  // Exactly these four sections in this order; there is no Terminal Window section, so the typed
  // 200 is not saved.
  EXPECT_EQ(sections, (QStringList{"[Preference]", "[Font]", "[BG Color]", "[FG Color]"}));
  // The Preference keys come in a fixed order with their default values, since SetUp removed the
  // user file.
  EXPECT_TRUE(saved.startsWith(QStringLiteral(
      "[Preference]\r\nSelection Margin=1\r\nQL Parser=1\r\nHighlight Current Line=0\r\nLine Count=0\r\n"
      "Center Line=0\r\nKeep Tabs=1\r\nOutlining=1\r\nTab Size=4\r\nIndent Size=4\r\n[Font]\r\nlfFaceName=")));
  EXPECT_TRUE(saved.contains(QStringLiteral("[BG Color]\r\nText=1\r\nKeyword=1\r\nComment=1\r\nNumber=1\r\nString=1\r\n"
                                            "Background Cursor line=5\r\nText Selection=0\r\n[FG Color]\r\nText=0\r\n"
                                            "Keyword=8\r\nComment=10\r\nNumber=3\r\nString=9\r\n"
                                            "Foreground Cursor line=0\r\nText Selection=1\r\n")));

  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("mine.set"))};
  d->OnLoad();
  // The second file request is the one from Load, whose file name is the *.set filter.
  EXPECT_EQ(prompts.prompts->fileRequests[1].fileName, "*.set");
  // The file holds no terminal numbers: they take their defaults.
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1016)->text(), "10000");
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1017)->text(), "255");
}

// Save, then Load of the file just saved, then OK: nothing changes, neither in
// the settings nor in a file saved again, but the terminal numbers, which the
// file does not hold and so take their defaults; the editors keep their font.
TEST_F(PreferencesTest, LoadingAFileJustSavedChangesNothing) {
  QTemporaryDir dir;
  LogFont mono = CProfileStore().GetFont(1);
  mono.lfFaceName = QStringLiteral("Mono Sans");
  mono.lfHeight = -16;
  {
    // The block closes the first dialog before the settings file is read as the baseline.
    auto first = Open(mono);
    Find<QLineEdit>(first.get(), 1016)->setText(QStringLiteral("500"));
    // 1002 is Tab Size and 1016 is Max Line, as the clamping table further down maps them.
    Find<QLineEdit>(first.get(), 1002)->setText(QStringLiteral("6"));
    first->ColourPage()->Combo(1006)->setCurrentIndex(4);
    first->OnClickOk();
  }
  const QByteArray before = ReadAll(CProfileStore::UserSettingsFile());
  auto d = Open(CProfileStore().GetFont(1));
  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("a.set"))};
  d->OnSave();
  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("a.set"))};
  d->OnLoad();
  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("b.set"))};
  d->OnSave();
  d->OnClickOk();
  // a.set and b.set must be equal, so saving right after loading reproduces the file byte for
  // byte.
  EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("b.set"))), ReadAll(dir.filePath(QStringLiteral("a.set"))));
  EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("a.set"))).contains("lfHeight=-16\r\n"));
  QByteArray expected = before;
  // The only change expected in the user file is Max Line reset to its default by the load; the
  // ASSERT_NE shows the baseline really held 500.
  expected.replace("Max Line=500\r\n", "Max Line=10000\r\n");
  ASSERT_NE(expected, before);
  EXPECT_EQ(ReadAll(CProfileStore::UserSettingsFile()), expected);
  ASSERT_FALSE(applied.empty());
  // The last font applied keeps the -16 height chosen in the first dialog.
  EXPECT_EQ(applied.back().lfHeight, -16);
}

// Saving over an older file replaces it: a hand-added terminal section goes.
TEST_F(PreferencesTest, SaveReplacesAnOlderFile) {
  QTemporaryDir dir;
  // The upper-case .SET is kept as it is, as SettingsFilePath shows for "/a/MINE.SET", so the save
  // targets this same file.
  const QString path = dir.filePath(QStringLiteral("old.SET"));
  store.WriteInt("Terminal Window", "Max Line", 300, path);
  auto d = Open();
  prompts.prompts->fileAnswers = {path};
  d->OnSave();
  EXPECT_FALSE(ReadAll(path).contains("Terminal Window"));
  // One file in the folder afterwards: the save leaves no extra file beside the replaced one.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A save that cannot be written whole leaves the old file and says so.
TEST_F(PreferencesTest, AFailedSaveLeavesTheOldFile) {
  // Given a file, its folder, a fault to arm and the expected reason, Save must leave the file
  // unchanged and show one error box naming the path and the reason. The folder's file count must
  // also stay the same.
  const auto expectKept = [&](const QString& path, const QString& folder, const std::function<void()>& fault,
                              const QString& why) {
    store.WriteInt("Terminal Window", "Max Line", 300, path);
    const QByteArray old = ReadAll(path);
    auto d = Open();
    prompts.prompts->fileAnswers = {path};
    prompts.prompts->shown.clear();
    fault();
    // The count is taken after the fault is armed and before Save, so any file the failed save
    // leaves behind would raise it.
    const int files = QDir(folder).entryList(QDir::Files | QDir::Hidden).size();
    d->OnSave();
    // Disarms the write fault so later writes succeed.
    plat::FailAtomicWritesAfter(std::nullopt);
    EXPECT_EQ(ReadAll(path), old);
    ASSERT_EQ(prompts.prompts->shown.size(), 1u);
    EXPECT_EQ(prompts.prompts->shown[0].icon, BoxIcon::Error);
    EXPECT_EQ(prompts.prompts->shown[0].text,
              "An error occurred while writing " + path + ".\n" + why + "The file was left as it was.");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), files);
  };
  {
    SCOPED_TRACE("write seam");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.set"));
    store.WriteInt("Preference", "Tab Size", 8, path);
    // Room for a few keys, as on a disk with little space left: the settings
    // are not all put together, and the file is never tried.
    expectKept(path, dir.path(), [] { plat::FailAtomicWritesAfter(200); }, QString());
  }
  // A 64 KiB file system; where one cannot be mounted, the rest of the test is skipped after the
  // first case has already run.
  plat::testing::SmallFileSystem disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no file system can be mounted here";
  SCOPED_TRACE("full file system");
  // disk / "old.set" joins the mount path with the file name.
  const QString path = QString::fromStdString(disk / "old.set");
  store.WriteInt("Preference", "Tab Size", 8, path);
  // The file itself cannot be written: the writer's reason is shown.
  expectKept(path, QString::fromStdString(disk.Path()), [&] { disk.FillLeaving(0); },
             "the disk is full\n");
}

// Saving through a symbolic link must write the target, keep the link a link and keep the target's
// 0640 mode, without showing a message.
TEST_F(PreferencesTest, SaveKeepsTheModeAndTheLink) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("real.set"));
  store.WriteInt("Terminal Window", "Max Line", 300, path);
  ::chmod(QFile::encodeName(path).constData(), 0640);
  const QString link = dir.filePath(QStringLiteral("link.set"));
  // The link target is relative, so it resolves against the link's own folder.
  ASSERT_TRUE(QFile::link(QStringLiteral("real.set"), link));
  auto d = Open();
  prompts.prompts->fileAnswers = {link};
  d->OnSave();
  EXPECT_TRUE(prompts.prompts->shown.empty());
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(ReadAll(path).startsWith("[Preference]\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  // 07777 keeps the permission and special bits and drops the file-type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Whatever accepts a dialog (Return in a number field, which presses the
// default button, or a click on OK; Save for the fields a settings file
// holds), what it keeps of a number is inside the field's range. Every
// number field of every dialog is a row: a field the table misses fails.
TEST_F(PreferencesTest, EveryNumberFieldIsClampedBeforeItsDialogAccepts) {
  QTemporaryDir dir;
  // The three routes to accepting: Return in the field, a click on the button named "1", or Save
  // to a file.
  enum class Accept { kReturn, kOk, kSaveFile };
  struct Field {
    int id;
    const char* key;  // the setting the dialog stores it as
    int min, max;
  };
  // open builds a fresh dialog, and kept reads back what that dialog kept for a field after it was
  // accepted.
  struct Dialog {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    std::vector<Field> fields;
    std::function<int(QDialog&, const Field&, Accept)> kept;
  };
  // For Preference Setup the key is "section/name". Return and OK read the user settings, while
  // Save reads kept.set.
  const auto preference = [&](QDialog&, const Field& f, Accept how) {
    const QString section = QString::fromUtf8(f.key).section(u'/', 0, 0);
    const QString name = QString::fromUtf8(f.key).section(u'/', 1);
    if (how != Accept::kSaveFile) return store.GetInt(section, name, -1);
    return store.GetInt(section, name, -1, dir.filePath(QStringLiteral("kept.set")));
  };
  // Go To Line over 40 lines takes 1 to 40, and its value comes from Line() rather than from a
  // setting.
  const Dialog dialogs[] = {
      {"Preference Setup", [&]() -> std::unique_ptr<QDialog> { return Open(); },
       {{1002, "Preference/Tab Size", 1, 10}, {1003, "Preference/Indent Size", 1, 10},
        {1016, "Terminal Window/Max Line", 100, 10000}, {1017, "Terminal Window/Max Char", 128, 255}},
       preference},
      {"Go To Line", [] { return std::make_unique<CGoToDlg>(40); }, {{1002, "line", 1, 40}},
       [](QDialog& d, const Field&, Accept) { return static_cast<CGoToDlg&>(d).Line(); }},
  };
  // First the table must be complete: the listed ids must equal the object names of all non-text
  // CCustomEdit fields in the dialog.
  for (const Dialog& dialog : dialogs) {
    QStringList listed, found;
    for (const Field& f : dialog.fields) listed << QString::number(f.id);
    const std::unique_ptr<QDialog> opened = dialog.open();
    for (const CCustomEdit* e : opened->findChildren<CCustomEdit*>())
      if (e->Mode() != CustomEditMode::Text) found << e->objectName();
    listed.sort();
    found.sort();
    EXPECT_EQ(listed, found) << dialog.name;
    for (const Field& f : dialog.fields) {
      // Only Preference keys go into a saved file, so the terminal fields and the Go To line skip
      // the Save route.
      const bool inFile = QByteArray(f.key).startsWith("Preference/");
      // Tries one below min and one above max; for example, Tab Size typed as 0 and as 11 must
      // keep 1 and 10.
      for (const int typed : {f.min - 1, f.max + 1})
        for (const Accept how : {Accept::kReturn, Accept::kOk, Accept::kSaveFile}) {
          if (how == Accept::kSaveFile && !inFile) continue;
          SCOPED_TRACE(testing::Message() << dialog.name << " " << f.key << " " << typed << " by " << int(how));
          // Each try starts with no settings files, so a value left by an earlier try cannot pass
          // for this one.
          QFile::remove(CProfileStore::UserSettingsFile());
          QFile::remove(dir.filePath(QStringLiteral("kept.set")));
          std::unique_ptr<QDialog> d = dialog.open();
          // The dialog is shown and active so the typed keys and Return reach the field.
          d->show();
          d->activateWindow();
          auto* field = d->findChild<CCustomEdit*>(QString::number(f.id));
          ASSERT_TRUE(field);
          // The field may sit on a tab that is not current, so its page is selected first.
          if (auto* tabs = d->findChild<QTabWidget*>())
            for (int i = 0; i < tabs->count(); ++i)
              if (tabs->widget(i)->isAncestorOf(field)) tabs->setCurrentIndex(i);
          field->setFocus();
          field->clear();
          QTest::keyClicks(field, QString::number(typed));
          switch (how) {
            case Accept::kReturn: QTest::keyClick(field, Qt::Key_Return); break;
            case Accept::kOk: d->findChild<QPushButton*>(QStringLiteral("1"))->click(); break;
            case Accept::kSaveFile:
              prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("kept.set"))};
              static_cast<CSysProfileDlg&>(*d).OnSave();
              break;
          }
          if (how != Accept::kSaveFile) EXPECT_EQ(d->result(), QDialog::Accepted);
          EXPECT_EQ(dialog.kept(*d, f, how), std::clamp(typed, f.min, f.max));
          // Both the value kept and the field's own text equal the clamped number.
          EXPECT_EQ(field->text(), QString::number(std::clamp(typed, f.min, f.max)));
        }
    }
  }
}

TEST_F(PreferencesTest, LoadTakesRangesAndDefaults) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hand.set"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The hand-written file mixes in-range values, out-of-range values and a Keyword colour of -1.
  f.write("[Preference]\r\nTab Size=12\r\nIndent Size=7\r\nKeep Tabs=5\r\nLine Count=2\r\n"
          "[Terminal Window]\r\nMax Line=600\r\nMax Char=99\r\n[FG Color]\r\nKeyword=-1\r\nText=14\r\n");
  f.close();
  auto d = Open();
  prompts.prompts->fileAnswers = {path};
  d->OnLoad();
  // Tab Size 12 is above 10 and shows the default 4, while Indent Size 7 is in range and kept.
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1002)->text(), "4");
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1003)->text(), "7");
  EXPECT_TRUE(Find<QRadioButton>(d.get(), 1010)->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(d.get(), 1035)->isChecked());
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1016)->text(), "600");
  // Max Char 99 is below 128 and shows 255, its default, which here is also the top of its range.
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1017)->text(), "255");
  // Keyword=-1 is not taken, so fg[163] keeps 8.
  EXPECT_EQ(Colours().fg[163], 8);
  // An index outside the palette: no selection.
  EXPECT_EQ(Colours().fg[160], 14);
  // Text=14 goes into the map even though the combo then shows no selection.
  EXPECT_EQ(d->ColourPage()->Combo(1005)->currentIndex(), -1);
  d->OnClickCancel();
  // Cancel puts fg[160] back to its opening value of 0.
  EXPECT_EQ(Colours().fg[160], 0);
}

// Changes every kind of control, saves, resets to defaults and loads the file again. Everything
// returns except 1005, which a load does not set.
TEST_F(PreferencesTest, RoundTripKeepsAllButCenterLine) {
  QTemporaryDir dir;
  auto d = Open();
  for (int id : {1015, 1004, 1021}) Find<QCheckBox>(d.get(), id)->setChecked(false);
  for (int id : {1027, 1035, 1005}) Find<QCheckBox>(d.get(), id)->setChecked(true);
  Find<QRadioButton>(d.get(), 1011)->click();
  Find<QLineEdit>(d.get(), 1002)->setText(QStringLiteral("6"));
  Find<QLineEdit>(d.get(), 1003)->setText(QStringLiteral("2"));
  QListWidget* faces = d->FontPage()->FaceList();
  faces->setCurrentRow(static_cast<int>(Rows(faces).indexOf(QStringLiteral("wst_Test"))));
  // wst_Test offers only 9 and 18, so row 1 is 18.
  d->FontPage()->SizeList()->setCurrentRow(1);  // 18
  const int ids[] = {1012, 1005, 1006, 1007, 1008, 1010, 1004, 1009, 1014, 1015};
  // Sets the ten colour combos to indexes 1 to 10 in turn, then reads them back so the comparison
  // uses what the combos accepted.
  for (int i = 0; i < 10; ++i) d->ColourPage()->Combo(ids[i])->setCurrentIndex(i + 1);
  std::vector<std::int32_t> colours;
  for (int id : ids) colours.push_back(d->ColourPage()->Combo(id)->currentIndex());
  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("trip.set"))};
  d->OnSave();

  // The reset between save and load means each value checked below must come from the file.
  SetDefaultAnswered(*d);
  // 1005 is unchecked after the reset and must stay unchecked after the load.
  Find<QCheckBox>(d.get(), 1005)->setChecked(false);
  prompts.prompts->fileAnswers = {dir.filePath(QStringLiteral("trip.set"))};
  d->OnLoad();
  for (int id : {1015, 1004, 1021}) EXPECT_FALSE(Find<QCheckBox>(d.get(), id)->isChecked()) << id;
  for (int id : {1027, 1035}) EXPECT_TRUE(Find<QCheckBox>(d.get(), id)->isChecked()) << id;
  EXPECT_FALSE(Find<QCheckBox>(d.get(), 1005)->isChecked());  // Center Line is not loaded
  EXPECT_TRUE(Find<QRadioButton>(d.get(), 1011)->isChecked());
  EXPECT_EQ(d->EditorPage()->KeepTabs(), 0);
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1002)->text(), "6");
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1003)->text(), "2");
  EXPECT_EQ(faces->currentItem()->text(), "wst_Test");
  EXPECT_EQ(d->FontPage()->SizeList()->currentItem()->text(), "18");  // the saved size
  for (int i = 0; i < 10; ++i) EXPECT_EQ(d->ColourPage()->Combo(ids[i])->currentIndex(), colours[i]) << ids[i];
  d->OnClickCancel();
}

TEST_F(PreferencesTest, InputNameShowsWithoutFolderAndOkStoresIt) {
  store.SetTerminalInFileName(QStringLiteral("C:\\debug\\input.txt"));
  auto d = Open();
  // The field shows only the part after the last backslash of the stored name.
  EXPECT_EQ(Find<QLineEdit>(d.get(), 1027)->text(), "input.txt");
  // The folder prompt is answered with Ok and /data/in/. 1045 is the button that asks for it and
  // 1029 the label that shows it.
  prompts.prompts->nextFolder = {Button::Ok, QStringLiteral("/data/in/")};
  Find<QAbstractButton>(d.get(), 1045)->click();
  EXPECT_EQ(prompts.prompts->captions.back(), "Select input folder of Debuginfile command.");
  EXPECT_EQ(Find<QLabel>(d.get(), 1029)->text(), "/data/in/");
  d->OnClickOk();
  // OK stores the bare name and the chosen folder separately.
  EXPECT_EQ(store.GetTerminalInFileName(), "input.txt");
  EXPECT_EQ(store.GetTerminalInPath(), "/data/in/");
}

// Colour combos write into the shared maps as soon as they change, and Cancel restores the opening
// colours: 8 and 5, the values after SetUp.
TEST_F(PreferencesTest, ColourChangeThenCancelRestoresTheOpeningColours) {
  auto d = Open();
  d->ColourPage()->Combo(1006)->setCurrentIndex(4);
  d->ColourPage()->Combo(1015)->setCurrentIndex(2);  // the cursor line: in the maps at once
  EXPECT_EQ(Colours().fg[163], 4);
  EXPECT_EQ(Colours().bg[168], 2);
  d->OnClickCancel();
  EXPECT_EQ(Colours().fg[163], 8);
  EXPECT_EQ(Colours().bg[168], 5);
}

// Tools > Preference... over the running IDE: each page is shown (and saved
// as a picture when BRIS_SCREENSHOT_DIR is set), and OK reaches the open editor.
TEST_F(PreferencesTest, MenuCommandRunsTheDialogAndOkAppliesToEditors) {
  QTemporaryDir dir;
  // The app opens one new source file, passed quoted as its command line.
  CBrisStudioApp app("\"" + test::MakeSource(dir, QStringLiteral("p.brb")) + "\"");
  ASSERT_TRUE(app.InitInstance());
  CMainFrame& frame = *app.MainFrame();
  ASSERT_EQ(frame.DocTemplate()->Documents().size(), 1);
  editor::CCustomEditCtrl* control = frame.DocTemplate()->Documents()[0]->Views()[0]->EditControl();
  QStringList shownPages;
  // Queued before the command runs, this lambda fires in the modal dialog's event loop, walks its
  // tabs, sets Tab Size to 7 and clicks OK.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    // If no modal window is up when the timer fires, nothing is recorded and the expectations
    // below fail.
    if (!modal) return;
    shownPages << modal->objectName() + " " + modal->windowTitle();
    auto* tabs = modal->findChild<QTabWidget*>(QStringLiteral("1013"));
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      shownPages << tabs->tabText(i);
      if (const QByteArray out = qgetenv("BRIS_SCREENSHOT_DIR"); !out.isEmpty())
        modal->grab().save(QString::fromUtf8(out) + QStringLiteral("/preferences_%1.png").arg(303 + i));
    }
    modal->findChild<QLineEdit*>(QStringLiteral("1002"))->setText(QStringLiteral("7"));
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  // trigger runs the modal dialog, and the lines after it run once the timer lambda has closed it.
  frame.Command(commands::kPreference)->trigger();
  EXPECT_EQ(shownPages, (QStringList{"149 Preference Setup", "Editor", "Fonts", "Colors", "Terminal Window"}));
  EXPECT_EQ(Pref("Tab Size"), 7);
  // The new tab size reaches the editor control of the open document, and the frame's font equals
  // stored font 1.
  EXPECT_EQ(control->tabWidth(), 7);
  EXPECT_EQ(frame.EditorFont(), store.GetFont(1));
}

// Face rows come sorted and hold only the five usable faces of TestFonts, and the size list
// follows the chosen face.
TEST(PreferencesFontPage, FaceListAndSizes) {
  CSubProfile2Dlg page(CProfileStore().GetFont(1), nullptr, TestFonts(), kDpi);
  EXPECT_EQ(Rows(page.FaceList()), (QStringList{"Courier", "Fixedsys", "Mono Sans", "Terminal", "wst_Test"}));
  page.FaceList()->setCurrentRow(3);
  EXPECT_EQ(Rows(page.SizeList()), (QStringList{"4", "6", "9", "12", "14", "15"}));
  EXPECT_EQ(page.SizeList()->currentItem()->text(), "12");  // the size chosen stays
  EXPECT_EQ(page.Font().lfHeight, -16);  // 12 points at 96 per inch
  page.FaceList()->setCurrentRow(4);  // wst_Test: 9 or 18, so the first
  EXPECT_EQ(page.SizeList()->currentItem()->text(), "9");
  // 9 points at 96 per inch is a height of -12.
  EXPECT_EQ(page.Font().lfHeight, -12);
}

// The stored face is missing from this system: the list shows its first face,
// and the sizes and the sample are that face's, at the stored size.
TEST(PreferencesFontPage, AMissingFaceShowsTheListedFaceAtTheStoredSize) {
  LogFont stored;
  stored.lfFaceName = QStringLiteral("FixedSys");
  stored.lfHeight = -16;
  // Only two faces are offered, and the stored FixedSys is not one of them.
  CSubProfile2Dlg page(stored, nullptr, {Face("Mono Sans"), Face("Terminal")}, kDpi);
  EXPECT_EQ(page.FaceList()->currentItem()->text(), "Mono Sans");
  EXPECT_EQ(Rows(page.SizeList()), SizesForFace("Mono Sans"));
  EXPECT_EQ(page.SizeList()->currentItem()->text(), "12");
  EXPECT_EQ(page.Font().lfFaceName, "Mono Sans");
  EXPECT_EQ(page.Font().lfHeight, -16);
  // Switching to Terminal keeps 12 points, which Terminal's sizes include.
  page.FaceList()->setCurrentRow(1);
  EXPECT_EQ(page.SizeList()->currentItem()->text(), "12");
  EXPECT_EQ(page.Font().lfHeight, -16);
}

TEST(PreferencesFontPage, StoredHeightOpensAtItsPointSize) {
  const struct {
    const char* face;
    std::int32_t height;
    int dpi;
    const char* opens;
  } cases[] = {
      {"Mono Sans", -16, 96, "12"}, {"Mono Sans", -20, 120, "12"}, {"Courier", -20, 96, "15"},
      {"Mono Sans", 16, 96, "8"},  // a cell height has no entry: the first
  };
  // A negative height is a character height: -16 at 96 per inch and -20 at 120 both open at 12
  // points, and -20 at 96 opens at 15.
  for (const auto& c : cases) {
    LogFont f;
    f.lfFaceName = QString::fromUtf8(c.face);
    f.lfHeight = c.height;
    CSubProfile2Dlg page(f, nullptr, TestFonts(), c.dpi);
    ASSERT_NE(page.SizeList()->currentItem(), nullptr);
    EXPECT_EQ(page.SizeList()->currentItem()->text(), c.opens) << c.face << " " << c.height << " " << c.dpi;
  }
}

TEST(PreferencesFontPage, SizeTable) {
  const std::pair<const char*, QStringList> cases[] = {
      {"FIXEDSYS", {"12"}},
      {"terminal", {"4", "6", "9", "12", "14", "15"}},
      {"Courier", {"10", "12", "15"}},
      {"Courier New", {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"}},
      {"Wst_Czech", {"9", "18"}},
  };
  // FIXEDSYS and terminal show that face names match regardless of case, and Wst_Czech gets the
  // same 9 and 18 as wst_Test.
  for (const auto& [face, sizes] : cases) EXPECT_EQ(SizesForFace(QString::fromUtf8(face)), sizes) << face;
}

TEST(PreferencesFontPage, HeightPointConversions) {
  // Points are height × 72 / dpi, rounded away from zero: -16 at 96 gives -12, and -13 gives -9.75
  // and so -10. HeightOfPointSize goes the other way, so 9 points at 120 is -15.
  EXPECT_EQ(PointSizeOfHeight(-16, 96), -12);
  EXPECT_EQ(PointSizeOfHeight(-13, 96), -10);  // 9.75 rounds away from zero
  EXPECT_EQ(PointSizeOfHeight(-16, 0), -1);
  EXPECT_EQ(HeightOfPointSize(12, 96), -16);
  EXPECT_EQ(HeightOfPointSize(9, 120), -15);
  // ToQFont reads a negative lfHeight as a character height at the given dpi, so -16 at 96 and -20
  // at 120 both give 12 points.
  EXPECT_DOUBLE_EQ(ToQFont(LogFont{.lfHeight = -16}, 96).pointSizeF(), 12.0);
  EXPECT_DOUBLE_EQ(ToQFont(LogFont{.lfHeight = -20}, 120).pointSizeF(), 12.0);
}

TEST(PreferencesDialog, SettingsFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"/a/mine", "/a/mine.set"}, {"/a/mine.txt", "/a/mine.txt.set"}, {"/a/MINE.SET", "/a/MINE.SET"},
      {"/a/x.Set", "/a/x.Set"},
  };
  // .set is added unless the name already ends in it in any letter case; any other extension is
  // kept, with .set appended after it.
  for (const auto& [in, out] : cases) EXPECT_EQ(CSysProfileDlg::SettingsFilePath(in), out) << in;
}

}  // namespace
}  // namespace studio
