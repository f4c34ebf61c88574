// The file view's rules and its pane, driven through its own controls.
#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "dialogs/history_combo.h"
#include "frame/example_files.h"
#include "panes/file_filter.h"
#include "panes/file_view.h"
#include "panes/folder_tree.h"
#include "qstring_printer.h"
#include "recording_ide_prompts.h"
#include "settings/profile_store.h"

namespace studio {
namespace {

using test::ScopedPrompts;

void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("PRINT 1\r\n");
}

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

QStringList Entries(const QComboBox* box) {
  QStringList entries;
  for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
  return entries;
}

TEST(FileFilter, FormsOfAFilterGiveTheirPattern) {
  const std::pair<const char*, const char*> cases[] = {
      {".c", "*.c"},     {"c", "*.c"},        {"brb", "*.brb"},  {".brb", "*.brb"}, {" \t..BRB", "*.BRB"},
      {"*.txt", "*.txt"}, {"txt", "txt"},     {"", "*"},          {"  ", "*"},       {"*.*", "*.*"},
  };
  for (const auto& [filter, pattern] : cases) EXPECT_EQ(FilterPattern(filter), pattern) << filter;
}

TEST(FileFilter, TheListAlwaysHoldsBothDefaults) {
  const std::pair<QStringList, QStringList> cases[] = {
      {{}, {".brb", "*.*"}},
      {{"*.txt", "c", "h", "bas"}, {"*.txt", "c", "h", "bas", ".brb", "*.*"}},
      {{"a", "b", "c", "d", "e", "f", "g"}, {"a", "b", "c", "d", ".brb", "*.*"}},
      {{"*.txt", ".BRB"}, {"*.txt", ".BRB", "*.*"}},
      {{"*.*", "txt"}, {"*.*", "txt", ".brb"}},
      {{"a", "b", "c", "d", "e", ".brb"}, {"a", "b", "c", "d", "*.*", ".brb"}},
      {{"*.*", ".brb", "txt"}, {"*.*", ".brb", "txt"}},
      {{"txt", "TXT", "c"}, {"txt", "c", ".brb", "*.*"}},
  };
  for (const auto& [stored, entries] : cases) EXPECT_EQ(RebuildFilterList(stored), entries) << stored.join(",").toStdString();
}

TEST(FileFilter, RenamesTakeOnlyPlainNames) {
  for (const char* bad : {"", ".", "..", "a/b", "..\\x", "/abs"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  for (const char* good : {"a.brb", "..a", "a..b", "A.BRB", "with blank.brb"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
}

TEST(ExampleFiles, SubFoldersAreFlattenedInPlaceAndListsAreCapped) {
  QTemporaryDir dir;
  const QString root = dir.path() + "/Example/";
  for (const char* f : {"Basic/a.brb", "Basic/m/b.brb", "Basic/m/deep/c.BRB", "Basic/n.brb", "Basic/z.txt",
                        "Basic/.hidden.brb", "Module/servo.brb"}) {
    QDir().mkpath(QFileInfo(root + f).path());
    Touch(root + f);
  }
  QFile::setPermissions(root + "Basic/n.brb", QFile::ReadOwner);  // a read-only example still shows
  ExampleLists lists = ScanExampleFolders(root);
  EXPECT_EQ(lists.basic, (QStringList{root + "Basic/a.brb", root + "Basic/m/b.brb", root + "Basic/m/deep/c.BRB",
                                      root + "Basic/n.brb"}));
  EXPECT_EQ(lists.module, QStringList{root + "Module/servo.brb"});
  EXPECT_EQ(ExampleTitle(lists.basic[2]), "c");

  // Without a Basic folder the root itself is the Basic list, its Module folder left out.
  QTemporaryDir flat;
  Touch(flat.filePath("one.brb"));
  QDir().mkpath(flat.filePath("Module"));
  Touch(flat.filePath("Module/two.brb"));
  lists = ScanExampleFolders(flat.path() + "/");
  EXPECT_EQ(lists.basic, QStringList{flat.filePath("one.brb")});
  EXPECT_EQ(lists.module, QStringList{flat.filePath("Module/two.brb")});

  QTemporaryDir many;
  for (int i = 0; i < kMaxExamplesPerList + 7; ++i) Touch(many.filePath(QString("e%1.brb").arg(i, 3, 10, QChar('0'))));
  QStringList capped;
  CollectExampleFiles(many.path(), capped);
  EXPECT_EQ(capped.size(), kMaxExamplesPerList);

  EXPECT_EQ(ExampleRoot("", "/opt/bs/"), "/opt/bs/Example/");
  EXPECT_EQ(ExampleRoot("/data", "/opt/bs/"), "/data/brisvane/Example/");
}

class FileViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(CProfileStore::UserSettingsFile());
    CProfileStore().SetActiveFolder(dir.path());
  }
  void TearDown() override { QFile::remove(CProfileStore::UserSettingsFile()); }
  QString Path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
};

TEST_F(FileViewTest, FiltersListTheirFilesAndHistoryIsWrittenAtOnce) {
  for (const char* f : {"b.brb", "a.BRB", "c.c", "notes.txt", "txt", "x.bas"}) Touch(Path(f));
  QDir().mkpath(Path("sub.brb"));  // folders are never listed
  CFileView view;
  view.show();
  EXPECT_EQ(Entries(view.FilterBox()), (QStringList{".brb", "*.*"}));
  EXPECT_EQ(Rows(view.FileList()), (QStringList{"a.BRB", "b.brb"}));
  // The defaults are stored before anything else happens.
  EXPECT_EQ(CProfileStore().GetString("Preference", "ExtName0"), ".brb");
  EXPECT_EQ(CProfileStore().GetString("Preference", "ExtName1"), "*.*");

  const std::pair<const char*, QStringList> cases[] = {
      {".c", {"c.c"}}, {"brb", {"a.BRB", "b.brb"}}, {"*.txt", {"notes.txt"}}, {"txt", {"txt"}},
      {"", {"a.BRB", "b.brb", "c.c", "notes.txt", "txt", "x.bas"}},
  };
  QLineEdit* edit = view.FilterBox()->lineEdit();
  for (const auto& [filter, rows] : cases) {
    edit->setText(filter);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Rows(view.FileList()), rows) << filter;
  }
  // Entered filters join the history at once, at most six entries with both defaults.
  EXPECT_EQ(Entries(view.FilterBox()), (QStringList{"txt", "*.txt", "brb", ".c", ".brb", "*.*"}));
  EXPECT_EQ(CProfileStore().GetString("Preference", "ExtName0"), "txt");
}

// Refreshes until one has compared the folder with the list.
bool RefreshUntilCompared(CFileView& view) {
  QSignalSpy refreshed(&view, &CFileView::refreshed);
  return QTest::qWaitFor([&] {
    view.Refresh();
    return !refreshed.isEmpty();
  }, 5000);
}

TEST_F(FileViewTest, RefreshAddsNewNamesExactlyAndDropsFilesGone) {
  Touch(Path("ab.brb.bak"));
  Touch(Path("keep.brb"));
  Touch(Path("gone.brb"));
  CFileView view;
  view.FilterBox()->lineEdit()->setText("*.*");
  QTest::keyClick(view.FilterBox()->lineEdit(), Qt::Key_Return);
  ASSERT_EQ(Rows(view.FileList()), (QStringList{"ab.brb.bak", "gone.brb", "keep.brb"}));
  Touch(Path("ab.brb"));
  Touch(Path("new.brb"));
  QFile::remove(Path("gone.brb"));
  ASSERT_TRUE(RefreshUntilCompared(view));
  EXPECT_EQ(Rows(view.FileList()), (QStringList{"ab.brb", "new.brb", "ab.brb.bak", "keep.brb"}));

  // A narrower filter typed but not entered adds only what matches, and keeps the rows whose files are there.
  view.FilterBox()->lineEdit()->setText(".c");
  Touch(Path("late.c"));
  Touch(Path("late.txt"));
  ASSERT_TRUE(RefreshUntilCompared(view));
  EXPECT_EQ(Rows(view.FileList()), (QStringList{"late.c", "ab.brb", "new.brb", "ab.brb.bak", "keep.brb"}));
}

// The pane shown for clicks, each file it opens kept in `opened`.
void ShowForClicks(CFileView& view, QStringList& opened) {
  view.openFile = [&opened](const QString& p) { opened << p; };
  view.resize(300, 500);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
}

// A file renamed outside between the two clicks of a double-click. When the
// list has caught up in between, the highlight is on no other file, and the
// second click, on another file's row now, opens nothing; when it has not,
// the old name is not opened but dropped from the list.
TEST_F(FileViewTest, ADoubleClickActsOnTheFileItsFirstClickWasMadeOn) {
  for (const bool caughtUp : {true, false}) {
    SCOPED_TRACE(caughtUp ? "list refreshed between the clicks" : "list not refreshed yet");
    QTemporaryDir folder;
    CProfileStore().SetActiveFolder(folder.path());
    for (const char* f : {"a.brb", "b.brb", "c.brb"}) Touch(folder.filePath(f));
    CFileView view;
    QStringList opened;
    ShowForClicks(view, opened);
    QListWidget* list = view.FileList();
    ASSERT_EQ(Rows(list), (QStringList{"a.brb", "b.brb", "c.brb"}));
    const QPoint pointer = list->visualItemRect(list->item(0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, pointer);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, pointer);
    ASSERT_EQ(list->selectedItems().size(), 1);
    ASSERT_TRUE(QFile::rename(folder.filePath("a.brb"), folder.filePath("z.brb")));
    if (caughtUp) {
      ASSERT_TRUE(RefreshUntilCompared(view));
      ASSERT_EQ(Rows(list), (QStringList{"z.brb", "b.brb", "c.brb"}));
      EXPECT_TRUE(list->selectedItems().isEmpty()) << list->selectedItems().first()->text().toStdString();
    }
    QSignalSpy refreshed(&view, &CFileView::refreshed);
    // The second click as the X server gives it: a press, the double-click, a release.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, pointer);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, pointer);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, pointer);
    EXPECT_EQ(opened, QStringList{});
    if (!caughtUp) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !refreshed.isEmpty(); }, 5000));
      EXPECT_EQ(Rows(list), (QStringList{"z.brb", "b.brb", "c.brb"}));
    }
    // A double-click whose two clicks land on one file opens it.
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(opened, QStringList{folder.filePath("b.brb")});
  }
}

// A local folder that stays as it is costs no compare at all, however many files it holds.
TEST_F(FileViewTest, AnUnchangedFolderIsNotComparedAgain) {
  Touch(Path("a.brb"));
  CFileView view;
  QSignalSpy refreshed(&view, &CFileView::refreshed);
  for (int tick = 0; tick < 3 * CFileView::kRefreshesPerForcedCompare; ++tick) view.Refresh();
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
  QCoreApplication::processEvents();
  EXPECT_TRUE(refreshed.isEmpty());
  EXPECT_EQ(Rows(view.FileList()), QStringList{"a.brb"});
}

TEST_F(FileViewTest, RenamesRefuseBadNamesAndNeverReplaceAFile) {
  Touch(Path("a.brb"));
  Touch(Path("b.brb"));
  ScopedPrompts scoped;
  CFileView view;
  QStringList renamed;
  view.fileRenamed = [&](const QString& from, const QString& to) { renamed << from + ">" + to; };
  QListWidget* list = view.FileList();
  ASSERT_EQ(Rows(list), (QStringList{"a.brb", "b.brb"}));
  QDir().mkpath(Path("sub"));

  struct Case {
    const char* typed;
    bool moved;
  } cases[] = {
      {"b.brb", false}, {"../out.brb", false}, {"sub/in.brb", false}, {"..", false}, {"", false},
      {"a.brb", false},  // unchanged: nothing happens, nothing is said
      {"A.brb", true},   // another letter case is another name here
      {"c.brb", true},
  };
  for (const Case& c : cases) {
    const QString before = list->item(0)->text();
    const size_t shown = scoped.prompts->shown.size();
    list->item(0)->setText(c.typed);  // the end of an in-place edit
    EXPECT_EQ(list->item(0)->text(), c.moved ? QString(c.typed) : before) << c.typed;
    const bool refused = !c.moved && QString(c.typed) != "a.brb";
    EXPECT_EQ(scoped.prompts->shown.size(), shown + (refused ? 1 : 0)) << c.typed;
  }
  EXPECT_EQ(scoped.prompts->shown[0].text,
            "Rename file name not success ! Please make sure this file is not currently used.");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"b.brb", "c.brb"}));
  EXPECT_EQ(renamed, (QStringList{Path("a.brb") + ">" + Path("A.brb"), Path("A.brb") + ">" + Path("c.brb")}));
  EXPECT_FALSE(QFile::exists(Path("out.brb")));
}

TEST_F(FileViewTest, TheTreeOpensAlongTheStoredFolderAndListsWhatIsSelected) {
  QDir().mkpath(Path("one/two"));
  QDir().mkpath(Path("one/.hidden"));
  Touch(Path("one/two/deep.brb"));
  CProfileStore().SetActiveFolder(Path("one/missing/two"));  // a missing part is skipped
  CFileView view;
  CViewTree* tree = view.Tree();
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(CViewTree::ItemPath(tree->currentItem()), Path("one/two") + "/");
  // The stored folder itself does not exist: the highlighted one is listed.
  EXPECT_EQ(view.GetCurrentFolder(), Path("one/two") + "/");
  EXPECT_EQ(Rows(view.FileList()), QStringList{"deep.brb"});
  QTreeWidgetItem* one = tree->currentItem()->parent();
  ASSERT_NE(one, nullptr);
  QStringList children;
  for (int i = 0; i < one->childCount(); ++i) children << one->child(i)->text(0);
  EXPECT_EQ(children, (QStringList{".hidden", "two"}));

  tree->setCurrentItem(one);
  tree->setCurrentItem(tree->currentItem()->child(1));
  EXPECT_EQ(view.GetCurrentFolder(), Path("one/two") + "/");
  EXPECT_EQ(Rows(view.FileList()), QStringList{"deep.brb"});
  // A folder without sub-folders loses its expand button once filled.
  tree->currentItem()->setExpanded(true);
  EXPECT_EQ(tree->currentItem()->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);

  QStringList opened;
  ShowForClicks(view, opened);
  QListWidget* list = view.FileList();
  const QRect row = list->visualItemRect(list->item(0));
  QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(opened, QStringList{Path("one/two/deep.brb")});
}

// A folder that does not exist yet, as the default one on a fresh profile: the
// deepest existing folder on its way is highlighted and listed, and a click on
// the highlighted folder lists it again at once. What the tree chose on its own
// is never stored: the folder stays as stored until the user picks one (a
// stick not mounted at start-up is found again next time).
TEST_F(FileViewTest, TheHighlightedFolderIsListedAndAClickOnItListsItAgain) {
  Touch(Path("here.brb"));
  const QString stored = Path("Documents/brisvane/Example");
  CProfileStore().SetActiveFolder(stored);
  {
    CFileView view;
    EXPECT_EQ(view.GetCurrentFolder(), dir.path() + "/");
    EXPECT_EQ(Rows(view.FileList()), QStringList{"here.brb"});
  }
  EXPECT_EQ(CProfileStore().GetActiveFolder(), stored);
  {
    CFileView view;
    CViewTree* tree = view.Tree();
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(CViewTree::ItemPath(tree->currentItem()), dir.path() + "/");
    EXPECT_EQ(view.GetCurrentFolder(), dir.path() + "/");
    EXPECT_EQ(Rows(view.FileList()), QStringList{"here.brb"});

    view.resize(300, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Touch(Path("new.brb"));
    tree->scrollToItem(tree->currentItem());
    const QRect folder = tree->visualItemRect(tree->currentItem());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, folder.center());
    QStringList rows = Rows(view.FileList());
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"here.brb", "new.brb"}));
    EXPECT_EQ(view.GetCurrentFolder(), dir.path() + "/");
  }
  // The click picked the folder: now it is stored.
  EXPECT_EQ(CProfileStore().GetActiveFolder(), dir.path() + "/");
}

}  // namespace
}  // namespace studio
