// The continuous-frames page as a user drives it: items, ids, the .frs and
// program files, loading good and bad lists, and handing programs to an IDE
// window of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <set>

#include "continuous/action_list_file.h"
#include "common/resource_pack.h"
#include "continuous/servo_action_page.h"
#include "frame/editor_state.h"
#include "frame/frame_id_dialog.h"
#include "generate/ide_handoff.h"
#include "grid/x_list_ctrl.h"
#include "motion_fixture.h"
#include "platform/binio.h"
#include "platform/message.h"
#include "platform/process.h"
#include "tooltesting/tool_run.h"

namespace motion {
namespace {

class ContinuousPageTest : public testing::Test {
 protected:
  void SetUp() override {
    PublishedKitFacts() = KitFacts{{500, 501}, {1, 1}};
    ServoOffsets() = ServoOffsetTable{};
    page_.resize(900, 460);
    page_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
    grid_ = page_.Grid();
    IdeHandOffTimings quick;
    quick.startLimit = std::chrono::milliseconds(2000);
    quick.requestLimit = std::chrono::milliseconds(5000);
    page_.SetHandOffTimings(quick);
  }
  template <typename W>
  W* Find(int control) {
    W* w = page_.findChild<W*>(QString::number(control));
    EXPECT_NE(w, nullptr) << control;
    return w;
  }
  void Click(int button) { Find<QPushButton>(button)->click(); }
  QStringList Row(int r) const {
    return {grid_->GetItemText(r, 0), grid_->GetItemText(r, 1), grid_->GetItemText(r, 2), grid_->GetItemText(r, 3),
            QString::number(grid_->GetCellCheck(r, 1)), QString::number(grid_->GetCellCheck(r, 2))};
  }
  QStringList Shown() const {
    QStringList texts;
    for (const auto& r : folder_.prompts.prompts->shown) texts << r.text;
    return texts;
  }
  void WriteList(const QString& name, const QByteArray& body) { folder_.WriteFile(name, body); }
  void Load(const QString& name) {
    folder_.prompts.prompts->nextPath = folder_.Path(name);
    Click(CServoAction::kLoad);
  }
  void SaveAs(const QString& name) {
    folder_.prompts.prompts->nextPath = name.isEmpty() ? QString() : folder_.Path(name);
    Click(CServoAction::kSave);
  }
  void SetDelayField(const QString& text) { Find<QLineEdit>(CServoAction::kDelay)->setText(text); }
  // The texts the wait box showed while `run` ran.
  static QStringList WaitBoxTexts(const std::function<void()>& run) {
    QStringList texts;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("145") && w->isVisible())
          if (auto* label = w->findChild<QLabel*>(QStringLiteral("1268"))) texts << label->text();
    });
    look.start(0);
    run();
    look.stop();
    return texts;
  }
  static bool WaitBoxShown() {
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("145") && w->isVisible()) return true;
    return false;
  }

  test::ProgramFolderFixture folder_;
  CServoAction page_;
  CXListCtrl* grid_ = nullptr;
};

TEST_F(ContinuousPageTest, AFreshPageHoldsOneItem) {
  EXPECT_EQ(grid_->GetItemCount(), 1);
  EXPECT_EQ(Row(0), (QStringList{"0", "Frame0", "Frame0", "1000ms", "1", "1"}));
  EXPECT_EQ(grid_->SelectedRow(), 0);
  EXPECT_EQ(Find<QLineEdit>(CServoAction::kDelay)->text(), QStringLiteral("1000"));
  EXPECT_FALSE(Find<QPushButton>(CServoAction::kDelete)->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(CServoAction::kInsert)->isEnabled());
  EXPECT_EQ(Find<QComboBox>(CServoAction::kFrame0)->count(), 120);
  EXPECT_TRUE(Find<QCheckBox>(CServoAction::kRun0)->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(CServoAction::kRun1)->isChecked());
  EXPECT_EQ(Find<QComboBox>(CServoAction::kId1)->currentText(), QStringLiteral("1"));
  EXPECT_EQ(Find<QLabel>(CServoAction::kVersion)->text(), QStringLiteral("Version : 2.1.0.9"));
  test::SaveShot(&page_, QStringLiteral("continuous_page.png"));
}

TEST_F(ContinuousPageTest, InsertPlacesRowsAndRenumbers) {
  // No selection: behind the last row, with the combos' frames plus one.
  grid_->SelectRow(-1);
  Find<QComboBox>(CServoAction::kFrame0)->setCurrentIndex(4);
  Find<QComboBox>(CServoAction::kFrame1)->setCurrentIndex(9);
  SetDelayField(QStringLiteral("250"));
  Click(CServoAction::kInsert);
  EXPECT_EQ(Row(1), (QStringList{"1", "Frame5", "Frame10", "250ms", "1", "1"}));
  EXPECT_TRUE(Find<QPushButton>(CServoAction::kDelete)->isEnabled());
  for (int i = 0; i < 3; ++i) Click(CServoAction::kInsert);
  ASSERT_EQ(grid_->GetItemCount(), 5);

  page_.SelectActionItem(3);
  grid_->SetCellCheck(3, 2, kCheckClear);
  Find<QComboBox>(CServoAction::kFrame0)->setCurrentIndex(1);
  Click(CServoAction::kInsert);
  EXPECT_EQ(grid_->SelectedRow(), 4);
  EXPECT_EQ(Row(4).mid(0, 2), (QStringList{"4", "Frame2"}));
  EXPECT_EQ(Row(4)[5], QStringLiteral("0"));  // the check boxes of row 3
  EXPECT_EQ(grid_->GetItemText(5, 0), QStringLiteral("5"));

  // At the most items Insert is off.
  while (grid_->GetItemCount() < CServoAction::kMaxItems) page_.InsertActionItem(0, 1, 1, 1, true, true, false);
  EXPECT_FALSE(Find<QPushButton>(CServoAction::kInsert)->isEnabled());
  EXPECT_EQ(grid_->GetItemText(449, 0), QStringLiteral("449"));
}

TEST_F(ContinuousPageTest, DeleteSelectsTheRowThatMovesUpOrClearsTheFields) {
  page_.InsertActionItem(1, 7, 8, 300, true, false, false);
  page_.SelectActionItem(0);
  Click(CServoAction::kDelete);
  EXPECT_EQ(Row(0), (QStringList{"0", "Frame7", "Frame8", "300ms", "1", "0"}));
  EXPECT_EQ(grid_->SelectedRow(), 0);
  EXPECT_EQ(Find<QLineEdit>(CServoAction::kDelay)->text(), QStringLiteral("300"));
  EXPECT_FALSE(Find<QPushButton>(CServoAction::kDelete)->isEnabled());

  page_.InsertActionItem(1, 2, 2, 20, true, true, false);
  page_.SelectActionItem(1);
  Click(CServoAction::kDelete);
  EXPECT_EQ(grid_->SelectedRow(), -1);
  EXPECT_EQ(Find<QLabel>(CServoAction::kItemNumber)->text(), QString());
  EXPECT_EQ(Find<QComboBox>(CServoAction::kFrame0)->currentText(), QStringLiteral("0"));
  EXPECT_EQ(Find<QLineEdit>(CServoAction::kDelay)->text(), QStringLiteral("0"));
}

TEST_F(ContinuousPageTest, EditingControlsWriteIntoTheSelectedItem) {
  test::Choose(&page_, QStringLiteral("1261"), QStringLiteral("42"));
  EXPECT_EQ(grid_->GetItemText(0, 2), QStringLiteral("Frame42"));
  SetDelayField(QStringLiteral("1500"));
  QTest::keyClick(Find<QLineEdit>(CServoAction::kDelay), Qt::Key_Return);
  EXPECT_EQ(grid_->GetItemText(0, 3), QStringLiteral("1500ms"));
  EXPECT_TRUE(Shown().isEmpty());

  SetDelayField(QStringLiteral("70000"));
  QTest::keyClick(Find<QLineEdit>(CServoAction::kDelay), Qt::Key_Return);
  EXPECT_EQ(grid_->GetItemText(0, 3), QStringLiteral("1500ms"));
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Enter an integer between 0 and 65535.")});
}

// A refused delay is told once, in the pack's language: the field takes the
// item's delay back, so leaving it afterwards finds nothing more to refuse.
TEST_F(ContinuousPageTest, ARefusedDelayIsToldOnceInThePacksLanguage) {
  folder_.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder_.Path()));
  page_.InsertActionItem(1, 3, 4, 250, true, true, true);
  QLineEdit* delay = Find<QLineEdit>(CServoAction::kDelay);
  SetDelayField(QStringLiteral("abc"));
  QTest::keyClick(delay, Qt::Key_Return);
  EXPECT_EQ(Shown(), QStringList{QString::fromUtf8("请输入一个整数。")});
  EXPECT_EQ(delay->text(), QStringLiteral("250"));
  QFocusEvent left(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(delay, &left);
  EXPECT_EQ(Shown().size(), 1);
  EXPECT_EQ(grid_->GetItemText(1, 3), QStringLiteral("250ms"));
}

TEST_F(ContinuousPageTest, ModuleIdsMustDiffer) {
  test::Choose(&page_, QStringLiteral("1002"), QStringLiteral("0"));
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Module id cannot be the same")});
  EXPECT_EQ(Find<QComboBox>(CServoAction::kId1)->currentText(), QStringLiteral("1"));

  test::Choose(&page_, QStringLiteral("1004"), QStringLiteral("5"));
  EXPECT_EQ(page_.CurrentGenerationInput().id0, 5);

  // The run switch enables its id choice.
  Find<QCheckBox>(CServoAction::kRun0)->click();
  EXPECT_FALSE(Find<QComboBox>(CServoAction::kId0)->isEnabled());
}

// Each module's frame label and grid column name it by its place on the page,
// whatever its id: with module 0 at id 1 beside module 1 kept off at id 1, or
// after a load of other ids, the two still read apart, in the pack's language too.
TEST_F(ContinuousPageTest, TheFrameTitlesNameEachModuleByItsPlace) {
  WriteList(QStringLiteral("ids.frs"), "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 7\r\nM2=en: 0 , 7\r\n"
                                       "[FRAMES]\r\n0=Frame1 : 1 , Frame2 : 0 , 10\r\n");
  struct Case {
    bool pack;
    QStringList titles;  // labels 1491 and 1498, columns 1 and 2
  };
  const Case cases[] = {
      {false, {"Module 0 Frame:", "Module 1 Frame:", "Module 0 Frame", "Module 1 Frame"}},
      {true, {QString::fromUtf8("模块 0 帧："), QString::fromUtf8("模块 1 帧："), QString::fromUtf8("模块 0 帧"),
              QString::fromUtf8("模块 1 帧")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pack ? "pack" : "English");
    if (c.pack) {
      folder_.AddPack();
      ASSERT_TRUE(InstallResourcePack(folder_.Path()));
    }
    CServoAction page;
    page.resize(900, 460);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto titles = [&] {
      const auto label = [&](int control) { return page.findChild<QLabel*>(QString::number(control))->text(); };
      return QStringList{label(CServoAction::kFrame0Label), label(CServoAction::kFrame1Label),
                         page.Grid()->Model()->ColumnTitle(1), page.Grid()->Model()->ColumnTitle(2)};
    };
    EXPECT_EQ(titles(), c.titles);
    test::Choose(&page, QString::number(CServoAction::kId0), QStringLiteral("1"));
    ASSERT_EQ(page.CurrentGenerationInput().id0, page.CurrentGenerationInput().id1);
    EXPECT_EQ(titles(), c.titles);
    folder_.prompts.prompts->nextPath = folder_.Path(QStringLiteral("ids.frs"));
    page.LoadActionList();
    ASSERT_EQ(page.CurrentGenerationInput().id0, 7);
    EXPECT_EQ(titles(), c.titles);
  }
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

TEST_F(ContinuousPageTest, SaveWritesBothFilesAndLoadReadsThemBack) {
  page_.InsertActionItem(1, 12, 13, 40, true, true, false);
  Find<QCheckBox>(CServoAction::kRun0)->click();  // module 0 off: its flags are saved as 0
  Find<QCheckBox>(CServoAction::kRun1)->click();  // module 1 on
  SaveAs(QStringLiteral("walk.brb"));
  EXPECT_EQ(Find<QLabel>(CServoAction::kName)->text(), QStringLiteral("walk.brb"));
  EXPECT_EQ(page_.ProgramPath(), folder_.Path("walk.brb"));
  const QByteArray list = folder_.ReadFile("walk.frs");
  EXPECT_TRUE(list.contains("M1=en: 0 ,  0\r\nM2=en: 1 ,  1\r\n")) << list.toStdString();
  EXPECT_TRUE(list.contains("1= Frame12 : 0 ,  Frame13 : 1 , 40\r\n")) << list.toStdString();
  EXPECT_TRUE(folder_.ReadFile("walk.brb").contains("SetFrameRun(12, 13, 0, 1, 40)\r\n"));

  page_.DeleteActionItem(1);
  page_.InsertActionItem(1, 7, 8, 70, true, true, true);  // its values fill the item's controls
  Load(QStringLiteral("walk.frs"));
  EXPECT_EQ(Find<QLabel>(CServoAction::kName)->text(), QStringLiteral("walk.frs"));
  EXPECT_EQ(page_.ProgramPath(), folder_.Path("walk.brb"));
  ASSERT_EQ(grid_->GetItemCount(), 2);
  EXPECT_EQ(Row(1), (QStringList{"1", "Frame12", "Frame13", "40ms", "0", "1"}));
  EXPECT_EQ(grid_->SelectedRow(), -1);
  // No row is selected, so the item's controls hold no earlier item's values.
  EXPECT_TRUE(Find<QLabel>(CServoAction::kItemNumber)->text().isEmpty());
  EXPECT_EQ(Find<QComboBox>(CServoAction::kFrame0)->currentIndex(), 0);
  EXPECT_EQ(Find<QComboBox>(CServoAction::kFrame1)->currentIndex(), 0);
  EXPECT_EQ(Find<QLineEdit>(CServoAction::kDelay)->text(), QStringLiteral("0"));
  EXPECT_FALSE(Find<QCheckBox>(CServoAction::kRun0)->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(CServoAction::kRun1)->isChecked());
  EXPECT_TRUE(Shown().isEmpty());

  // A name chosen with the list's own extension keeps the program apart from the list.
  SaveAs(QStringLiteral("hop.frs"));
  EXPECT_EQ(page_.ProgramPath(), folder_.Path("hop.brb"));
  EXPECT_TRUE(folder_.ReadFile("hop.frs").startsWith("[ID]"));
  EXPECT_TRUE(folder_.ReadFile("hop.brb").startsWith("Peripheral"));
}

// An IDE window of the test's own: it records the requests it is sent.
class RecordingIde {
 public:
  RecordingIde() {
    window_ = plat::msg::Window::Create("BRIS-ST", "BrisStudio2", [this](const plat::msg::Message& m) -> std::uint32_t {
      received.push_back(m);
      return 1;
    });
  }
  plat::msg::Handle Handle() const { return window_ ? window_->GetHandle() : 0; }
  std::vector<plat::msg::Message> received;

 private:
  std::unique_ptr<plat::msg::Window> window_;
};

TEST_F(ContinuousPageTest, FrameNumbersTheModulesCannotHoldAreAskedFor) {
  RecordingIde ide;
  WriteList(QStringLiteral("big.frs"),
            "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 2\r\nM2=en: 0 , 3\r\nREPEAT=1\r\n[FRAMES]\r\n"
            "0=Frame1 : 1 , Frame-2 : 1 , 10\r\n1=Frame130 : 1 , Frame4 : 0 , 20\r\n"
            "2=Frame6 : 1 , Frame300 : 1 , 30\r\n3=Frame7 : 1 , Frame8 : 1 , 40\r\n");
  folder_.prompts.prompts->answers = {plat::qt::Button::Yes, plat::qt::Button::No};
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CFrameID*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->NumberEdit()->setText(QStringLiteral("5"));
    dialog->accept();
  });
  Load(QStringLiteral("big.frs"));
  EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Frame ID exceeds the maximum support in module, continue?"),
                                  QStringLiteral("Frame ID exceeds the maximum support in module, continue?")}));
  // The negative number was replaced; No at the second entry stops with the items read so far.
  ASSERT_EQ(grid_->GetItemCount(), 1);
  EXPECT_EQ(Row(0), (QStringList{"0", "Frame1", "Frame5", "10ms", "1", "1"}));
  EXPECT_TRUE(Find<QCheckBox>(CServoAction::kRepeat)->isChecked());
  EXPECT_EQ(Find<QComboBox>(CServoAction::kId0)->currentText(), QStringLiteral("2"));
  // The shortened list is not the file's: Play asks where it goes, and a cancel
  // leaves the file and its program as they were.
  EXPECT_TRUE(Find<QLabel>(CServoAction::kName)->text().isEmpty());
  EXPECT_TRUE(page_.ActionListPath().isEmpty());
  EXPECT_TRUE(page_.ProgramPath().isEmpty());
  const QByteArray list = folder_.ReadFile("big.frs");
  folder_.prompts.prompts->nextPath.clear();
  Click(CServoAction::kPlayAll);
  EXPECT_TRUE(ide.received.empty());
  EXPECT_EQ(folder_.ReadFile("big.frs"), list);
  EXPECT_FALSE(QFileInfo::exists(folder_.Path("big.brb")));
}

// A delay goes to the program as a Word: one past that range in the file comes
// in at the nearer end of it, as the delay field would have taken it.
TEST_F(ContinuousPageTest, DelaysPastTheirRangeComeInWithinIt) {
  const struct {
    const char* inFile;
    const char* shown;
  } cases[] = {{"0", "0ms"},          {"65535", "65535ms"},      {"65536", "65535ms"},
               {"-1", "0ms"},         {"-2147483648", "0ms"},    {"4294967296", "65535ms"},
               {"99999999999999999999", "65535ms"}, {"12abc", "12ms"}};
  QByteArray body = "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 1 , 1\r\n[FRAMES]\r\n";
  int row = 0;
  for (const auto& c : cases)
    body += QByteArray::number(row++) + "=Frame1 : 1 , Frame2 : 1 , " + c.inFile + "\r\n";
  WriteList(QStringLiteral("delays.frs"), body);
  Load(QStringLiteral("delays.frs"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
  ASSERT_EQ(grid_->GetItemCount(), static_cast<int>(std::size(cases)));
  row = 0;
  for (const auto& c : cases) EXPECT_EQ(grid_->GetItemText(row++, 3), QString::fromLatin1(c.shown)) << c.inFile;
}

// A list has no bound of its own: 1,700 items, some 70 KB, load whole.
TEST_F(ContinuousPageTest, LongListsLoadWhole) {
  QByteArray body = "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 1 , 1\r\n[FRAMES]\r\n";
  for (int i = 0; i < 1700; ++i)
    body += QByteArray::number(i) + "=  Frame" + QByteArray::number(i % 100) + " : 1 ,   Frame0 : 1 , " +
            QByteArray::number(i) + "\r\n";
  ASSERT_GT(body.size(), 64 * 1024);
  WriteList(QStringLiteral("long.frs"), body);
  Load(QStringLiteral("long.frs"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
  EXPECT_EQ(grid_->GetItemCount(), 1700);
  EXPECT_EQ(grid_->GetItemText(1699, 0), QStringLiteral("1699"));
  EXPECT_EQ(grid_->GetItemText(1699, 3), QStringLiteral("1699ms"));
  EXPECT_FALSE(Find<QPushButton>(CServoAction::kInsert)->isEnabled());
}

// A long list reaches the grid's views in one insertion, not one per item,
// under a box that counts the items as they go in.
TEST_F(ContinuousPageTest, ALongListLoadsInOnePassUnderACountingBox) {
  QByteArray body = "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 1 , 1\r\n[FRAMES]\r\n";
  for (int i = 0; i < 20000; ++i) body += QByteArray::number(i) + "=  Frame7 : 1 ,   Frame9 : 0 , 1000\r\n";
  WriteList(QStringLiteral("long.frs"), body);
  int insertions = 0;
  QObject::connect(grid_->Model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
  const QStringList counted = WaitBoxTexts([&] { Load(QStringLiteral("long.frs")); });
  ASSERT_EQ(grid_->GetItemCount(), 20000);
  EXPECT_EQ(grid_->Model()->rowCount(), 20000);
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(Row(19999), (QStringList{"19999", "Frame7", "Frame9", "1000ms", "1", "0"}));
  EXPECT_TRUE(counted.contains(QStringLiteral("Loading item 10001 of 20000..."))) << counted.join('|').toStdString();
  EXPECT_TRUE(Shown().isEmpty());
  EXPECT_FALSE(WaitBoxShown()) << "the box stayed";

  // Its Save, and Play's, count the items under the same box.
  RecordingIde ide;
  folder_.prompts.prompts->nextPath = folder_.Path(QStringLiteral("walk.brb"));
  for (const int button : {CServoAction::kSave, CServoAction::kPlayAll}) {
    SCOPED_TRACE(button);
    QFile::remove(folder_.Path(QStringLiteral("walk.frs")));
    const QStringList saving = WaitBoxTexts([&] { Click(button); });
    EXPECT_TRUE(saving.contains(QStringLiteral("Saving item 10001 of 20000..."))) << saving.join('|').toStdString();
    EXPECT_EQ(ReadActionList(folder_.Path(QStringLiteral("walk.frs"))).entries.size(), 20000u);
    EXPECT_FALSE(WaitBoxShown()) << "the box stayed";
  }
  EXPECT_EQ(ide.received.size(), 1u);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
}

// One limit for both ways: a list the Load takes as a user wrote it, without
// blanks, but whose padded file the Load would refuse, is not saved. Save and
// Play say so in the window's language before anything is written: the pair
// of files there stays as it was and nothing is handed over. (The limit is
// brought down to a list of 2,000 items; generate_test holds the real one.)
TEST_F(ContinuousPageTest, AListWhoseSavedFileTheLoadWouldRefuseIsNotSaved) {
  struct SmallLimit {
    SmallLimit() { SetMostActionListBytesForTesting(64 * 1024); }
    ~SmallLimit() { SetMostActionListBytesForTesting(std::nullopt); }
  } limit;
  folder_.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder_.Path()));
  RecordingIde ide;
  QByteArray body = "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 1 , 1\r\n[FRAMES]\r\n";
  constexpr int kItems = 2000;
  for (int i = 0; i < kItems; ++i) body += QByteArray::number(i) + "=Frame7:1,Frame9:1,1000\r\n";
  ASSERT_LT(static_cast<std::size_t>(body.size()), MostActionListBytes());
  WriteList(QStringLiteral("big.frs"), body);
  const QByteArray program = "Sub Main()\r\nEnd Sub\r\n";
  const QByteArray list = "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 ,  0\r\nM2=en: 1 ,  1\r\n[FRAMES]\r\n0=Frame1 : 1 , Frame1 : 1 , 10\r\n";
  folder_.WriteFile(QStringLiteral("walk.brb"), program);
  folder_.WriteFile(QStringLiteral("walk.frs"), list);
  Load(QStringLiteral("big.frs"));
  ASSERT_EQ(grid_->GetItemCount(), kItems);
  ASSERT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();

  const QString said = QString::fromUtf8("无法创建“%1”。\n文件太大。").arg(folder_.Path("walk.frs"));
  SaveAs(QStringLiteral("walk.brb"));
  EXPECT_EQ(Shown(), QStringList{said});
  Click(CServoAction::kPlayAll);
  EXPECT_EQ(Shown(), (QStringList{said, said}));
  EXPECT_TRUE(ide.received.empty());
  EXPECT_EQ(folder_.ReadFile("walk.brb"), program);
  EXPECT_EQ(folder_.ReadFile("walk.frs"), list);
  EXPECT_EQ(folder_.ReadFile("big.frs"), body);
  EXPECT_EQ(QDir(folder_.Path()).entryList({QStringLiteral("*.brb"), QStringLiteral("*.frs")}, QDir::Files | QDir::Hidden).size(), 3);
  EXPECT_FALSE(WaitBoxShown()) << "the box stayed";
}

// A Save replaces the list whole and needs nothing of the old file: one far
// too large to load is replaced by Save and by Play alike.
TEST_F(ContinuousPageTest, SaveAndPlayReplaceAListFileTooLargeToLoad) {
  RecordingIde ide;
  const QByteArray huge = "[ID]\r\nSignature=FRAMES\r\n" + QByteArray(17 << 20, '\n');
  WriteList(QStringLiteral("walk.frs"), huge);
  SaveAs(QStringLiteral("walk.brb"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
  EXPECT_EQ(ReadActionList(folder_.Path(QStringLiteral("walk.frs"))).entries.size(), 1u);

  WriteList(QStringLiteral("walk.frs"), huge);
  Click(CServoAction::kPlayAll);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
  EXPECT_EQ(ide.received.size(), 1u);
  EXPECT_EQ(ReadActionList(folder_.Path(QStringLiteral("walk.frs"))).entries.size(), 1u);
}

std::string PathOf(const plat::msg::Message& m) {
  return m.data.empty() ? std::string() : std::string(m.data.begin(), m.data.end() - 1);
}

// A list is judged whole before the page takes any of it: a refused file leaves
// the list, the switches, the name and both paths as the last good load left
// them, so a Play afterwards writes the files it came from and no other.
TEST_F(ContinuousPageTest, ARefusedListChangesNothingAndPlayKeepsToTheLastGoodOne) {
  RecordingIde ide;
  const QByteArray frames = "[FRAMES]\r\n0=Frame1 : 1 , Frame1 : 1 , 10\r\n";
  WriteList(QStringLiteral("good.frs"),
            "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 2\r\nM2=en: 1 , 3\r\n[FRAMES]\r\n"
            "0=Frame3 : 1 , Frame4 : 1 , 30\r\n1=Frame5 : 1 , Frame6 : 0 , 40\r\n");
  Load(QStringLiteral("good.frs"));
  ASSERT_EQ(grid_->GetItemCount(), 2);
  struct Case {
    const char* name;
    QByteArray body;
    const char* said;
  };
  const Case cases[] = {
      {"nosig.frs", "[ID]\r\nSignature=FRAMEZ\r\nM1=en: 1 , 0\r\nM2=en: 1 , 1\r\n" + frames, "Invalid File Format"},
      {"badm1.frs", "[ID]\r\nSignature=FRAMES\r\nM1=on: 1 , 0\r\nM2=en: 1 , 1\r\n" + frames, "Invalid File Format"},
      {"nom1.frs", "[ID]\r\nSignature=FRAMES\r\nM2=en: 1 , 1\r\n" + frames, "Invalid File Format"},
      {"nom2.frs", "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\n" + frames, "Invalid File Format"},
      // Two running modules under one id, also once the id comes into the choices' range.
      {"sameids.frs", "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 4\r\nM2=en: 1 , 4\r\n" + frames,
       "Module id cannot be the same"},
      {"sameclamped.frs", "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 31\r\nM2=en: 1 , 99\r\n" + frames,
       "Module id cannot be the same"},
      // A good list with far more behind it than any list holds.
      {"huge.frs",
       "[ID]\r\nSignature=FRAMES\r\nM1=en: 1 , 0\r\nM2=en: 1 , 1\r\n" + frames + QByteArray(17 << 20, '\n'),
       "The file is too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.prompts.prompts->shown.clear();
    WriteList(QString::fromLatin1(c.name), c.body);
    Load(QString::fromLatin1(c.name));
    EXPECT_EQ(Shown(), QStringList{QString::fromLatin1(c.said)});
    EXPECT_EQ(Find<QLabel>(CServoAction::kName)->text(), QStringLiteral("good.frs"));
    EXPECT_EQ(page_.ActionListPath(), folder_.Path("good.frs"));
    EXPECT_EQ(page_.ProgramPath(), folder_.Path("good.brb"));
    ASSERT_EQ(grid_->GetItemCount(), 2);
    EXPECT_EQ(Row(1), (QStringList{"1", "Frame5", "Frame6", "40ms", "1", "0"}));
    EXPECT_EQ(Find<QComboBox>(CServoAction::kId0)->currentText(), QStringLiteral("2"));
    EXPECT_EQ(Find<QComboBox>(CServoAction::kId1)->currentText(), QStringLiteral("3"));
  }
  const QByteArray refused = folder_.ReadFile("sameids.frs");
  Click(CServoAction::kPlayAll);
  ASSERT_EQ(ide.received.size(), 1u);
  EXPECT_EQ(PathOf(ide.received[0]), folder_.Path("good.brb").toStdString());
  EXPECT_TRUE(folder_.ReadFile("good.frs").contains("1=  Frame5 : 1 ,   Frame6 : 0 , 40\r\n"));
  EXPECT_EQ(folder_.ReadFile("sameids.frs"), refused);
  EXPECT_FALSE(QFileInfo::exists(folder_.Path("sameids.brb")));
}

// A module that does not run may keep the other's id: such a list loads as
// written, that module staying off. Switched on, it is refused as an id choice
// that equals the other's is, and stays off with its id choice open, also when
// a switch turned off before the load had closed it; given an id of its own,
// it runs.
TEST_F(ContinuousPageTest, AModuleThatDoesNotRunMayShareTheOthersId) {
  for (const char* ids : {"M1=en: 1 , 4\r\nM2=en: 0 , 4\r\n", "M1=en: 0 , 7\r\nM2=en: 1 , 7\r\n"}) {
    SCOPED_TRACE(ids);
    // The module the list keeps off is switched off on the page first, which closes its id choice.
    const int kept = QByteArray(ids).contains("M1=en: 0") ? 0 : 1;
    auto* keptSwitch = Find<QCheckBox>(kept == 0 ? CServoAction::kRun0 : CServoAction::kRun1);
    if (!keptSwitch->isChecked()) keptSwitch->click();
    keptSwitch->click();
    ASSERT_FALSE(keptSwitch->isChecked());
    ASSERT_FALSE(Find<QComboBox>(kept == 0 ? CServoAction::kId0 : CServoAction::kId1)->isEnabled());
    folder_.prompts.prompts->shown.clear();
    WriteList(QStringLiteral("shared.frs"), QByteArray("[ID]\r\nSignature=FRAMES\r\n") + ids +
                                                "[FRAMES]\r\n0=Frame1 : 1 , Frame2 : 0 , 10\r\n");
    Load(QStringLiteral("shared.frs"));
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString();
    EXPECT_EQ(page_.ContinuousFrameName(), QStringLiteral("shared.frs"));
    ASSERT_EQ(grid_->GetItemCount(), 1);
    const GenerationInput in = page_.CurrentGenerationInput();
    EXPECT_EQ(in.id0, in.id1);
    EXPECT_NE(in.run0, in.run1);
    EXPECT_EQ(Find<QCheckBox>(CServoAction::kRun0)->isChecked(), in.run0);
    EXPECT_EQ(Find<QCheckBox>(CServoAction::kRun1)->isChecked(), in.run1);

    const int off = in.run0 ? 1 : 0;
    auto* offSwitch = Find<QCheckBox>(off == 0 ? CServoAction::kRun0 : CServoAction::kRun1);
    offSwitch->click();
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Module id cannot be the same")});
    EXPECT_FALSE(offSwitch->isChecked());
    const GenerationInput after = page_.CurrentGenerationInput();
    EXPECT_FALSE(off == 0 ? after.run0 : after.run1);
    EXPECT_TRUE(off == 0 ? after.run1 : after.run0);
    EXPECT_TRUE(Find<QComboBox>(off == 0 ? CServoAction::kId0 : CServoAction::kId1)->isEnabled());

    test::Choose(&page_, QString::number(off == 0 ? CServoAction::kId0 : CServoAction::kId1), QStringLiteral("9"));
    offSwitch->click();
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_TRUE(offSwitch->isChecked());
    const GenerationInput both = page_.CurrentGenerationInput();
    EXPECT_TRUE(both.run0 && both.run1);
    EXPECT_EQ(off == 0 ? both.id0 : both.id1, 9);
  }
}

// What brisbc says against a program it does not finish: empty when it compiles.
std::string CompilerRefusal(const QString& program) {
  const std::string base = program.left(program.size() - 4).toStdString();
  const tooltesting::ToolRun run =
      tooltesting::RunToolWithWindow(BRISBC, "/BAS=" + base + ".brb /C=" + base + ".C /Map=" + base + ".map");
  const std::vector<std::string> reports = run.Described();
  if (run.exitStatus == 0 && !reports.empty() && reports.back().find("finished 0") != std::string::npos) return {};
  return "brisbc: " + ::testing::PrintToString(reports);
}

// Every list the page takes gives a program that builds, whatever ids its
// modules have and whichever of them run; a list it refuses is refused before
// Play writes anything over the program beside it.
TEST_F(ContinuousPageTest, EveryListThePageTakesPlaysAProgramThatBuilds) {
  RecordingIde ide;
  const QByteArray mine = "' the user's own program\r\n";
  int n = 0;
  for (int id0 : {0, 1, 31})
    for (int id1 : {0, 1, 31})
      for (int runs = 0; runs < 4; ++runs) {
        const bool run0 = runs & 1, run1 = runs & 2;
        const QString name = QStringLiteral("l%1").arg(n++);
        SCOPED_TRACE(QStringLiteral("%1: en %2 @ %3, en %4 @ %5").arg(name).arg(run0).arg(id0).arg(run1).arg(id1).toStdString());
        folder_.prompts.prompts->shown.clear();
        folder_.WriteFile(name + ".brb", mine);
        WriteList(name + ".frs", QStringLiteral("[ID]\r\nSignature=FRAMES\r\nM1=en: %1 , %2\r\nM2=en: %3 , %4\r\n"
                                                "[FRAMES]\r\n0=Frame1 : 1 , Frame2 : 1 , 10\r\n")
                                     .arg(int(run0)).arg(id0).arg(int(run1)).arg(id1).toLatin1());
        Load(name + ".frs");
        const bool refused = run0 && run1 && id0 == id1;
        EXPECT_EQ(Shown(), refused ? QStringList{QStringLiteral("Module id cannot be the same")} : QStringList{});
        const std::size_t handed = ide.received.size();
        Click(CServoAction::kPlayAll);
        if (refused) {
          EXPECT_EQ(folder_.ReadFile(name + ".brb"), mine);
          continue;
        }
        ASSERT_EQ(ide.received.size(), handed + 1);
        ASSERT_EQ(PathOf(ide.received.back()), folder_.Path(name + ".brb").toStdString());
        EXPECT_EQ(CompilerRefusal(folder_.Path(name + ".brb")), "");
      }
}

// The page as a user drives it, the run switches clicked and the ids chosen
// wherever a choice is open, in a long seeded walk: no state the page lets
// the user reach plays a program the compiler refuses.
TEST_F(ContinuousPageTest, NoSwitchOrIdChoiceLeadsToAProgramThatDoesNotBuild) {
  RecordingIde ide;
  SaveAs(QStringLiteral("walk.brb"));
  std::uint32_t seed = 20261216;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  std::set<std::array<int, 4>> compiled;
  for (int step = 0; step < 80; ++step) {
    const int module = static_cast<int>(next(2));
    if (next(2) == 0) {
      Find<QCheckBox>(module == 0 ? CServoAction::kRun0 : CServoAction::kRun1)->click();
    } else {
      auto* box = Find<QComboBox>(module == 0 ? CServoAction::kId0 : CServoAction::kId1);
      if (!box->isEnabled()) continue;
      test::Choose(&page_, box->objectName(), QString::number(next(3)));
    }
    const GenerationInput in = page_.CurrentGenerationInput();
    SCOPED_TRACE(testing::Message() << "step " << step << ": en " << in.run0 << " @ " << in.id0 << ", en " << in.run1
                                    << " @ " << in.id1);
    EXPECT_EQ(Find<QCheckBox>(CServoAction::kRun0)->isChecked(), in.run0);
    EXPECT_EQ(Find<QCheckBox>(CServoAction::kRun1)->isChecked(), in.run1);
    ASSERT_FALSE(in.run0 && in.run1 && in.id0 == in.id1);
    if (!compiled.insert({in.run0, in.id0, in.run1, in.id1}).second) continue;
    Click(CServoAction::kPlayAll);
    EXPECT_EQ(CompilerRefusal(folder_.Path("walk.brb")), "");
  }
  EXPECT_GE(compiled.size(), 8u);
}

// A robot of one module at bus id 1: module 0 takes the id that module 1,
// which the kit does not use, holds; the program builds and drives module 0 there.
TEST_F(ContinuousPageTest, ARobotOfOneModuleRunsItAtAnyId) {
  page_.hide();
  PublishedKitFacts() = KitFacts{{500, 499}, {1, 0}};
  CServoAction page;
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  EXPECT_FALSE(page.findChild<QComboBox*>(QString::number(CServoAction::kId1))->isEnabled());
  test::Choose(&page, QString::number(CServoAction::kId0), QStringLiteral("1"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
  EXPECT_EQ(page.CurrentGenerationInput().id0, 1);
  folder_.prompts.prompts->nextPath = folder_.Path("one.brb");
  page.findChild<QPushButton*>(QString::number(CServoAction::kSave))->click();
  const QByteArray program = folder_.ReadFile("one.brb");
  EXPECT_TRUE(program.startsWith("Peripheral mySer0 As ServoStriderA @ 1\r\nPeripheral mySer1 As ServoStriderA @ 0\r\n"))
      << program.left(120).toStdString();
  EXPECT_EQ(CompilerRefusal(folder_.Path("one.brb")), "");
}

TEST_F(ContinuousPageTest, PlayHandsTheProgramToTheIdeOnce) {
  RecordingIde ide;
  ASSERT_NE(ide.Handle(), 0);
  SaveAs(QStringLiteral("walk.brb"));
  Click(CServoAction::kPlayAll);
  ASSERT_EQ(ide.received.size(), 1u);
  const plat::msg::Message& m = ide.received[0];
  EXPECT_EQ(m.id, plat::msg::WM_COPYDATA);
  EXPECT_EQ(m.dataWord, kBuildFileRequestWord);
  EXPECT_EQ(m.wParam, ide.Handle());
  EXPECT_EQ(m.data.back(), 0);
  EXPECT_EQ(PathOf(m), folder_.Path("walk.brb").toStdString());

  // A range: its own program beside the list, which Stop removes again.
  page_.InsertActionItem(1, 2, 2, 5, true, true, false);
  Find<QLineEdit>(CServoAction::kFrom)->setText(QStringLiteral("1"));
  Find<QLineEdit>(CServoAction::kTo)->setText(QStringLiteral("1"));
  Click(CServoAction::kPlayRange);
  ASSERT_EQ(ide.received.size(), 2u);
  EXPECT_EQ(PathOf(ide.received[1]), folder_.Path("~~walk_1_1.brb").toStdString());
  EXPECT_TRUE(folder_.ReadFile("~~walk_1_1.brb").contains("SetFrameRun(2, 2, 1, 0, 5)"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
}

// After a Play the IDE holds the whole-list program. A range played after a
// change saves that program with its list, as Save does, so the two stay a
// pair, and hands its own program over. When the list cannot be written,
// neither file changes and nothing is handed over.
TEST_F(ContinuousPageTest, RangePlaySavesTheProgramWithItsList) {
  RecordingIde ide;
  SaveAs(QStringLiteral("walk.brb"));
  Click(CServoAction::kPlayAll);
  ASSERT_EQ(ide.received.size(), 1u);

  page_.InsertActionItem(1, 2, 2, 5, true, true, false);
  Find<QLineEdit>(CServoAction::kFrom)->setText(QStringLiteral("0"));
  Find<QLineEdit>(CServoAction::kTo)->setText(QStringLiteral("1"));
  Click(CServoAction::kPlayRange);
  ASSERT_EQ(ide.received.size(), 2u);
  EXPECT_EQ(PathOf(ide.received[1]), folder_.Path("~~walk_0_1.brb").toStdString());
  EXPECT_TRUE(folder_.ReadFile("~~walk_0_1.brb").contains("SetFrameRun(2, 2, 1, 0, 5)"));
  EXPECT_TRUE(folder_.ReadFile("walk.brb").contains("SetFrameRun(2, 2, 1, 0, 5)"));
  EXPECT_TRUE(folder_.ReadFile("walk.frs").contains("1=  Frame2 : 1 ,   Frame2 : 0 , 5\r\n"));
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();

  // A disk that fills after the program, within the list.
  const QByteArray program = folder_.ReadFile("walk.brb");
  const QByteArray list = folder_.ReadFile("walk.frs");
  page_.InsertActionItem(2, 3, 3, 6, true, true, false);
  Find<QLineEdit>(CServoAction::kTo)->setText(QStringLiteral("2"));
  plat::FailAtomicWritesAfter(static_cast<std::size_t>(program.size()) + 100);
  Click(CServoAction::kPlayRange);
  plat::FailAtomicWritesAfter(std::nullopt);
  EXPECT_EQ(ide.received.size(), 2u);
  EXPECT_EQ(folder_.ReadFile("walk.brb"), program);
  EXPECT_EQ(folder_.ReadFile("walk.frs"), list);
  EXPECT_FALSE(QFileInfo::exists(folder_.Path("~~walk_0_2.brb")));
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Failed to create '%1'.\nthe disk is full").arg(folder_.Path("walk.frs"))});
}

TEST_F(ContinuousPageTest, NothingIsHandedOverAfterACancelOrAFailedWrite) {
  RecordingIde ide;
  SaveAs(QString());  // cancelled
  Click(CServoAction::kPlayAll);
  EXPECT_TRUE(ide.received.empty());
  EXPECT_TRUE(page_.ContinuousFrameName().isEmpty());

  const QString missing = folder_.Path("gone/walk.brb");
  folder_.prompts.prompts->nextPath = missing;
  Click(CServoAction::kPlayAll);
  EXPECT_TRUE(ide.received.empty());
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Failed to create '%1'.\nNo such file or directory").arg(missing)});

  // A path the request cannot carry is refused before anything is written.
  folder_.prompts.prompts->shown.clear();
  const QString crlf = folder_.Path("two\nlines.brb");
  folder_.prompts.prompts->nextPath = crlf;
  Click(CServoAction::kSave);
  Click(CServoAction::kPlayAll);
  EXPECT_TRUE(ide.received.empty());
  EXPECT_FALSE(QFile::exists(crlf));
  ASSERT_EQ(Shown().size(), 2);
  EXPECT_EQ(Shown()[0], QStringLiteral("Failed to create '%1'.").arg(crlf));
  EXPECT_FALSE(HandOffPathFits(QString(300, u'a')));
  EXPECT_TRUE(HandOffPathFits(QString(259, u'a')));
}

TEST_F(ContinuousPageTest, RangePlayOutsideTheListIsRefused) {
  RecordingIde ide;
  page_.InsertActionItem(1, 2, 2, 5, true, true, false);
  Find<QLineEdit>(CServoAction::kFrom)->setText(QStringLiteral("2"));
  Find<QLineEdit>(CServoAction::kTo)->setText(QStringLiteral("2"));
  Click(CServoAction::kPlayRange);
  EXPECT_EQ(Shown(), QStringList{QStringLiteral("Playing items is out of range")});
  Find<QLineEdit>(CServoAction::kTo)->setText(QStringLiteral("451"));
  Click(CServoAction::kPlayRange);
  EXPECT_EQ(Shown().back(), QStringLiteral("Enter an integer between 0 and 450."));
  EXPECT_TRUE(ide.received.empty());
  EXPECT_TRUE(page_.ContinuousFrameName().isEmpty());
}

TEST_F(ContinuousPageTest, WithoutAnIdeThatStartsTheUserIsTold) {
  // The test's program folder holds no IDE.
  SaveAs(QStringLiteral("walk.brb"));
  Click(CServoAction::kPlayAll);
  ASSERT_EQ(Shown().size(), 1);
  EXPECT_TRUE(Shown()[0].startsWith(QStringLiteral("Failed to open '"))) << Shown()[0].toStdString();
}

// Without a running IDE the editor starts the program folder's IDE with the
// path, waits for its window and then sends the request as well. The IDE here
// is the message sink under the IDE's window class, which writes what it gets.
TEST_F(ContinuousPageTest, AnIdeThatIsNotRunningIsStartedWithThePathAndThenAsked) {
  const QString sink = folder_.Path("sink.txt");
  folder_.WriteFile("BrisStudio2", QStringLiteral("#!/bin/sh\n"
                                                  "printf '%s' \"$$\" > \"%1.pid\"\n"
                                                  "printf '%s' \"$1\" > \"%1.command\"\n"
                                                  "exec \"%2\" --class BRIS-ST > \"%1\" 2>&1 < /dev/null\n")
                                       .arg(sink, QString::fromUtf8(MSGSINK))
                                       .toUtf8());
  QFile::setPermissions(folder_.Path("BrisStudio2"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  SaveAs(QStringLiteral("walk.brb"));
  Click(CServoAction::kPlayAll);
  EXPECT_TRUE(Shown().isEmpty()) << Shown().join(u'\n').toStdString();
  const pid_t pid = folder_.ReadFile("sink.txt.pid").toInt();
  ASSERT_GT(pid, 0);
  const std::string expected = "data=0x00100800 type=16 sender=0x800 text=\"" + folder_.Path("walk.brb").toStdString() + "\"";
  // The sink writes its line after answering; give it a bounded time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!folder_.ReadFile("sink.txt").contains(expected.c_str()) && std::chrono::steady_clock::now() < deadline)
    plat::msg::Pump(std::chrono::milliseconds(20));
  kill(pid, SIGTERM);
  EXPECT_EQ(folder_.ReadFile("sink.txt.command"), folder_.Path("walk.brb").toUtf8());
  EXPECT_EQ(folder_.ReadFile("sink.txt").count("data=0x00100800"), 1) << folder_.ReadFile("sink.txt").toStdString();
  EXPECT_TRUE(folder_.ReadFile("sink.txt").contains(expected.c_str())) << folder_.ReadFile("sink.txt").toStdString();
}

}  // namespace
}  // namespace motion
