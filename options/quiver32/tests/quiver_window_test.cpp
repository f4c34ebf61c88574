// The library manager window offscreen: a new library filled, listed,
// extracted from and pruned through its buttons and lists, then linked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "objlib/library_manager.h"
#include "objlib/library_texts.h"
#include "platform_qt/recording_prompts.h"
#include "quiver_window.h"
#include "toolshared/objectwriter.h"
#include "tooltesting/tool_run.h"

namespace quiver {
namespace {

namespace fs = std::filesystem;

// Writes a small object module named `name` with one code segment, one data segment and the given
// public and external names. Every module made here has the same segment sizes, so the size lines
// in the detail list are the same for each.
toolshared::ObjectModuleWriter Object(const std::string& name, const std::vector<std::string>& publics,
                                      const std::vector<std::string>& externals = {}) {
  toolshared::McuInformation chip;
  chip.widthCode = 1;
  chip.fill = 0x3FFF;
  chip.romLast = 0x0FFF;
  chip.mainRam = {0x0000, 0x00FF, 0};
  toolshared::ObjectModuleWriter w;
  w.Theadr(name).McuInfo(chip).Coment(1, "VK58G21").LNames({"CODE", "DATA", "code_" + name, "data_" + name});
  w.SegDef({toolshared::SegmentAttributes(3, 0), 0, 20, 3, 1});
  w.SegDef({toolshared::SegmentAttributes(1, 0), 0, 6, 4, 2});
  std::vector<toolshared::PublicEntry> pubs;
  for (const std::string& p : publics) pubs.push_back({p, 0, 0});
  // Public and external records are written only when there are names, so a module with none has
  // neither record.
  if (!pubs.empty()) w.PubDef(1, pubs);
  std::vector<toolshared::ExternalEntry> exts;
  for (const std::string& e : externals) exts.push_back({e, 0});
  if (!exts.empty()) w.ExtDef(exts);
  return w.ModEnd();
}

class QuiverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name give each run and each test its own folder.
    dir_ = fs::temp_directory_path() / ("quiver-test-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Files left by an earlier run that stopped midway are removed first.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
    ASSERT_TRUE(Object("alpha", {"_alpha"}).Save((dir_ / "alpha.obj").string()));
    // The upper-case name shows that the object list matches "*.obj" in any case.
    ASSERT_TRUE(Object("beta", {"_beta", "_beta2"}).Save((dir_ / "BETA.OBJ").string()));
    window_ = std::make_unique<QuiverWindow>(QString::fromStdString(dir_.string()));
    window_->show();
  }
  void TearDown() override {
    // The window is destroyed before its folder is removed.
    window_.reset();
    fs::remove_all(dir_);
  }

  template <typename W>
  W* Control(int id) {
    W* w = window_->findChild<W*>(QString::number(id));
    // EXPECT rather than ASSERT, so a missing control reports its id and the caller receives null.
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  QPushButton* Button(int id) { return Control<QPushButton>(id); }
  QListWidget* List(int id) { return Control<QListWidget>(id); }
  static QStringList Texts(QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }
  void Select(int listId, const QString& text) {
    QListWidget* list = List(listId);
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    const QRect at = list->visualItemRect(items.front());
    // The click goes to the viewport at the item's centre, as a user's would, so
    // itemSelectionChanged fires and the buttons respond.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  }
  // In the order ADD, EXTract, Delete.
  std::vector<bool> Actions() { return {Button(1008)->isEnabled(), Button(1010)->isEnabled(), Button(1011)->isEnabled()}; }
  QString Path(const std::string& name) const { return QString::fromStdString((dir_ / name).string()); }

  fs::path dir_;
  // The texts of the message boxes shown so far.
  QStringList Shown() const {
    QStringList texts;
    for (const plat::qt::MessageBoxRequest& r : prompts_.prompts->shown) texts << r.text;
    return texts;
  }

  // The recorded answers and shown messages live here. As a member declared before window_, it is
  // built before the window and outlives it.
  plat::qt::test::ScopedPrompts prompts_;
  std::unique_ptr<QuiverWindow> window_;
};

TEST_F(QuiverWindowTest, NewLibraryAddListExtractDeleteAndLink) {
  const std::vector<bool> none = {false, false, false};
  // Before any library is open nothing can act, and only the folder list is filled, though it is
  // disabled.
  EXPECT_EQ(Actions(), none);
  EXPECT_FALSE(List(1009)->isEnabled());
  EXPECT_FALSE(List(1013)->isEnabled());
  EXPECT_FALSE(Control<QComboBox>(1014)->isEnabled());
  EXPECT_EQ(Texts(List(1013)), (QStringList{"[..]", "[out]"}));

  // A name that does not exist yet, without extension: an empty library is made.
  prompts_.prompts->nextPath = Path("core");
  Click(1002);
  EXPECT_EQ(prompts_.prompts->captions, std::vector<QString>{"Open Library File"});
  EXPECT_EQ(prompts_.prompts->lastInitialName, "*.lib");
  const QString lib = Path("core.LIB");
  EXPECT_TRUE(fs::exists(lib.toStdString()));
  EXPECT_EQ(Control<QLabel>(1018)->text(), lib);
  EXPECT_TRUE(Texts(List(1007)).isEmpty());
  // The sorted list puts capitals first, so "BETA.OBJ" comes before "alpha.obj".
  EXPECT_EQ(Texts(List(1009)), (QStringList{"BETA.OBJ", "alpha.obj"}));
  EXPECT_EQ(Actions(), none);

  Select(1009, "alpha.obj");
  EXPECT_EQ(Actions(), (std::vector<bool>{true, false, false}));
  Click(1008);
  Select(1009, "BETA.OBJ");
  Click(1008);
  // The module list keeps the order in which the modules were added.
  EXPECT_EQ(Texts(List(1007)), (QStringList{"alpha.obj", "BETA.OBJ"}));
  EXPECT_EQ(Texts(List(1012)),
            (QStringList{"alpha.obj", " Maximum ROM Size : 25 words", " Minimum ROM Size : 10 words",
                         " Maximum RAM Size : 6 bytes", " Minimum RAM Size : 6 bytes",
                         " Public Name (_alpha) in module (alpha.obj)", "BETA.OBJ", " Maximum ROM Size : 25 words",
                         " Minimum ROM Size : 10 words", " Maximum RAM Size : 6 bytes", " Minimum RAM Size : 6 bytes",
                         " Public Name (_beta) in module (BETA.OBJ)", " Public Name (_beta2) in module (BETA.OBJ)"}));

  Select(1007, "BETA.OBJ");
  EXPECT_EQ(Actions(), (std::vector<bool>{false, true, true}));
  // Selecting a module makes its name line current in the detail list.
  EXPECT_EQ(List(1012)->currentItem()->text(), "BETA.OBJ");
  // The object still lies in the folder: nothing is written.
  Click(1010);
  EXPECT_EQ(Shown(), QStringList{"BETA.OBJ already exist in the directory"});
  // Clearing the module selection also turned EXTract and Delete off.
  EXPECT_TRUE(List(1007)->selectedItems().isEmpty());

  // In the subfolder the module comes out as an object file of its name.
  List(1013)->setCurrentRow(Texts(List(1013)).indexOf("[out]"));
  // Emitting itemActivated enters the folder as a double-click would.
  emit List(1013)->itemActivated(List(1013)->currentItem());
  EXPECT_EQ(window_->CurrentFolder(), Path("out"));
  EXPECT_EQ(Control<QLabel>(1000)->text(), Path("out"));
  EXPECT_TRUE(Texts(List(1009)).isEmpty());
  // An empty subfolder lists only "[..]".
  EXPECT_EQ(Texts(List(1013)), (QStringList{"[..]"}));
  Select(1007, "BETA.OBJ");
  Click(1010);
  // The extracted file appears as the only object in "out".
  EXPECT_EQ(Texts(List(1009)), QStringList{"BETA.OBJ"});
  EXPECT_TRUE(fs::exists(dir_ / "out" / "BETA.OBJ"));

  Select(1007, "alpha.obj");
  Click(1011);
  EXPECT_EQ(Texts(List(1007)), QStringList{"BETA.OBJ"});
  // Deleting row 0 makes the remaining module, now at row 0, current.
  EXPECT_EQ(List(1007)->currentRow(), 0);
  // Only the earlier "already exist" message has been shown so far.
  EXPECT_EQ(Shown().size(), 1);

  // When QUIVER_SCREENSHOT names a file, the window's picture is saved to it.
  if (const char* shot = std::getenv("QUIVER_SCREENSHOT")) window_->grab().save(QString::fromLocal8Bit(shot));

  // The linker takes the module that defines what the program needs.
  ASSERT_TRUE(Object("main", {"_main"}, {"_beta2"}).Save((dir_ / "main.obj").string()));
  const std::string command = "/NOLOGO \"" + (dir_ / "main.obj").string() + "\",\"" + (dir_ / "main.tsk").string() +
                              "\",\"" + (dir_ / "main.map").string() + "\",,\"" + lib.toStdString() + "\"";
  // Runs the linker at the build-time path on the command built above, with main.obj, main.tsk,
  // main.map and the library.
  tooltesting::ToolRun run = tooltesting::RunToolWithWindow(TETHERW32_PATH, command);
  EXPECT_EQ(run.exitStatus, 0) << ::testing::PrintToString(run.Described());
  EXPECT_TRUE(fs::exists(dir_ / "main.tsk"));

  Select(1007, "BETA.OBJ");
  Click(1011);
  // Deleting the last module empties both module lists, and the buttons go off through
  // FillModuleLists.
  EXPECT_TRUE(Texts(List(1007)).isEmpty());
  EXPECT_TRUE(Texts(List(1012)).isEmpty());
  EXPECT_EQ(Actions(), none);
  EXPECT_EQ(Shown().size(), 1);
}

TEST_F(QuiverWindowTest, RefusedNamesAndAnotherDrive) {
  // A wildcard name is refused with the missing-name message, and the label stays empty.
  prompts_.prompts->nextPath = "*.LIB";
  Click(1002);
  EXPECT_EQ(Shown(), QStringList{"Error(U0001) : No library file name"});
  EXPECT_TRUE(Control<QLabel>(1018)->text().isEmpty());

  // Not a library: the label stays empty and nothing opens.
  std::ofstream((dir_ / "junk.lib").string()) << "junk";
  // A file that exists but holds no library directory gives the incorrect-library message.
  window_->OpenLibrary(Path("junk.lib"));
  EXPECT_EQ(Shown().back(), "Error(U0008) : Incorrect library file");
  EXPECT_TRUE(Control<QLabel>(1018)->text().isEmpty());
  EXPECT_FALSE(List(1009)->isEnabled());

  // good.lib does not exist, so it is created and the lists become usable.
  window_->OpenLibrary(Path("good.lib"));
  QComboBox* drives = Control<QComboBox>(1014);
  ASSERT_GT(drives->count(), 0);
  // The signal is emitted directly because activated comes only from user interaction.
  emit drives->activated(0);
  const QString root = drives->itemText(0);
  EXPECT_EQ(Control<QLabel>(1000)->text(), (root.endsWith('/') ? root : root + '/') + "*.*");
  // The folder is the cleaned root, while the label shows the drive pattern.
  EXPECT_EQ(window_->CurrentFolder(), QDir::cleanPath(root));
}

TEST_F(QuiverWindowTest, AfterARefusedLibraryAddWritesNothingAndSaysWhy) {
  window_->OpenLibrary(Path("first.lib"));
  Select(1009, "alpha.obj");
  Click(1008);
  ASSERT_EQ(Texts(List(1007)), QStringList{"alpha.obj"});
  // Size and time stamp are taken so the test can check that the refused ADD below leaves
  // first.lib untouched.
  const auto before = fs::file_size(dir_ / "first.lib");
  const auto stamp = fs::last_write_time(dir_ / "first.lib");

  std::ofstream((dir_ / "bad.lib").string()) << "junk";
  // The refused library clears the path label and both module lists.
  window_->OpenLibrary(Path("bad.lib"));
  EXPECT_EQ(Shown().back(), "Error(U0008) : Incorrect library file");
  EXPECT_TRUE(Control<QLabel>(1018)->text().isEmpty());
  // The lists no longer show the library before.
  EXPECT_TRUE(Texts(List(1007)).isEmpty());
  EXPECT_TRUE(Texts(List(1012)).isEmpty());

  Select(1009, "BETA.OBJ");
  Click(1008);
  // ADD now reports the missing name instead of writing to first.lib or bad.lib.
  EXPECT_EQ(Shown().back(), "Error(U0001) : No library file name");
  EXPECT_EQ(fs::file_size(dir_ / "first.lib"), before);
  EXPECT_EQ(fs::last_write_time(dir_ / "first.lib"), stamp);
  std::ifstream bad((dir_ / "bad.lib").string());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(bad), {}), "junk");
  EXPECT_TRUE(Texts(List(1007)).isEmpty());
}

// An ADD that the library's directory cannot hold (four objects, each within
// the record limit, whose public names pass one record together) says that
// the directory is full, and leaves the library and its list as they were.
TEST_F(QuiverWindowTest, AnAddTheLibraryCannotHoldSaysSoAndKeepsTheLibrary) {
  // 64 publics of 255 characters: three such modules fit the dictionary, four do not.
  const auto publics = [](int module) {
    std::vector<std::string> names;
    for (int p = 0; p < 64; ++p) {
      const std::string tag = "_" + std::to_string(module * 100 + p);
      // Each name is "_" and a tag, padded with 'p' to 255 characters; for example, module 2, name
      // 5 gives "_205" followed by 251 'p's, so tags are unique across modules.
      names.push_back(tag + std::string(255 - tag.size(), 'p'));
    }
    return names;
  };
  const std::string lib = (dir_ / "full.lib").string();
  // A separate engine builds the full library, and any message it sends fails the test.
  objlib::LibraryManager engine([](const std::string& text) { ADD_FAILURE() << text; });
  ASSERT_TRUE(engine.Create(lib));
  for (int m = 0; m < 3; ++m) {
    const std::string name = "m" + std::to_string(m) + ".obj";
    ASSERT_TRUE(Object("m" + std::to_string(m), publics(m)).Save((dir_ / "out" / name).string()));
    // The three modules' objects go into "out", so only last.obj joins alpha.obj and BETA.OBJ in
    // the listed folder.
    ASSERT_TRUE(engine.Add(lib, (dir_ / "out" / name).string(), name));
  }
  ASSERT_TRUE(Object("last", publics(99)).Save((dir_ / "last.obj").string()));
  std::ifstream in(lib, std::ios::binary);
  // The library's bytes are kept so the test can compare them after the refused ADD.
  const std::string before(std::istreambuf_iterator<char>(in), {});

  window_->OpenLibrary(QString::fromStdString(lib));
  ASSERT_EQ(List(1007)->count(), 3);
  Select(1009, "last.obj");
  Click(1008);
  EXPECT_EQ(Shown(), QStringList{QString::fromStdString(
                         std::string(objlib::text::kCannotWrite) + " (" + lib +
                         ": the library's directory is full: the public names of its 4 modules take 65540 bytes, and "
                         "one directory record holds at most 65534)")});
  std::ifstream after(lib, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
  // The module list still shows only the three modules.
  EXPECT_EQ(List(1007)->count(), 3);
}

// A folder reached from far down a long list opens at its top, where "[..]" leads back.
TEST_F(QuiverWindowTest, ANewFolderIsListedFromItsTop) {
  for (int i = 0; i < 40; ++i) {
    const std::string name = "d" + std::to_string(10 + i);
    // Forty folders d10 to d49, each with forty subfolders, make both the top folder list and
    // d49's list long enough to scroll.
    for (int j = 0; j < 40; ++j) fs::create_directories(dir_ / name / ("s" + std::to_string(10 + j)));
  }
  window_->OpenLibrary(Path("lib.lib"));
  QListWidget* folders = List(1013);
  // The window must be exposed before the scroll bar has a range to move in.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  folders->scrollToBottom();
  QCoreApplication::processEvents();
  ASSERT_GT(folders->verticalScrollBar()->value(), 0);
  folders->setCurrentRow(folders->count() - 1);
  // Sorted by name, "[out]" comes after every "[dNN]", so the row above it is "[d49]".
  ASSERT_EQ(folders->currentItem()->text(), "[out]");
  folders->setCurrentRow(folders->count() - 2);
  emit folders->itemActivated(folders->currentItem());
  QCoreApplication::processEvents();
  ASSERT_EQ(window_->CurrentFolder(), Path("d49"));
  ASSERT_EQ(folders->item(0)->text(), "[..]");
  // The new folder is shown from the top even though the list was scrolled to its end before.
  EXPECT_EQ(folders->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(folders->viewport()->rect().contains(folders->visualItemRect(folders->item(0))));
}

// "[..]" at the root keeps the root, and the folders below it are named from there.
TEST_F(QuiverWindowTest, UpFromTheRootStaysAtTheRoot) {
  window_->OpenLibrary(Path("lib.lib"));
  QComboBox* drives = Control<QComboBox>(1014);
  // Assumes "/" is among the listed roots, as on the platform these tests run on.
  const int root = drives->findText("/");
  ASSERT_GE(root, 0);
  emit drives->activated(root);
  const auto open = [&](const QString& entry) {
    QListWidget* folders = List(1013);
    const int row = Texts(folders).indexOf(entry);
    ASSERT_GE(row, 0) << entry.toStdString();
    folders->setCurrentRow(row);
    emit folders->itemActivated(folders->currentItem());
  };
  open("[..]");
  EXPECT_EQ(window_->CurrentFolder(), "/");
  EXPECT_EQ(Control<QLabel>(1000)->text(), "/");
  // A folder entered from the root is "/tmp", not "//tmp".
  open("[tmp]");
  EXPECT_EQ(window_->CurrentFolder(), "/tmp");
  EXPECT_EQ(Control<QLabel>(1000)->text(), "/tmp");
}

TEST_F(QuiverWindowTest, TheLibraryPathStandsClearOfItsCaption) {
  QLabel* path = Control<QLabel>(1018);
  for (QLabel* label : window_->findChildren<QLabel*>()) {
    if (label->text() != "Library Name:") continue;
    // The path label must start right of the caption's full text width, not just right of the
    // caption's place in the layout.
    EXPECT_GT(path->geometry().left(), label->geometry().left() + label->sizeHint().width());
    return;
  }
  ADD_FAILURE() << "no caption";
}

}  // namespace
}  // namespace quiver

int main(int argc, char** argv) {
  // The offscreen platform must be set before QApplication is created, so the tests need no
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
