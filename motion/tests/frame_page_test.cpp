// The frame page against the simulated board running the built servo manager:
// the start, live editing of rows, frames stored in the modules and frame
// files. What the robot did is read from the board's log.
#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <iterator>

#include <QAbstractItemView>
#include <QMessageBox>
#include <QRegularExpression>

#include "app/kinemora_app.h"
#include "common/motion_strings.h"
#include "common/resource_pack.h"
#include "continuous/servo_action_page.h"
#include "kits/preset_dialog.h"
#include "kits/rob_version_dialog.h"
#include "match/frame_match.h"
#include "match/match_dialogs.h"
#include "offsets/offset_check.h"
#include "app/servo_sheet.h"
#include "frame/editor_state.h"
#include "frame/frame_id_dialog.h"
#include "frame/servo_check.h"
#include "frames/frame_file.h"
#include "kits/kit_preset.h"
#include "link/qt_robot_link_ui.h"
#include "link/robot_link.h"
#include "motion_fixture.h"
#include "simboard_process.h"

namespace motion {
namespace {

using plat::qt::Button;
using test::ReadText;

// Hexapod kit: channels 0 to 2 and ALL of module 0 ticked, channels 0 and 1 of module 1.
constexpr char kPreset[] =
    "[Limitation]\r\nmin0=800\r\nmax0=2200\r\nmin1=800\r\nmax1=2200\r\n"
    "[HEX0]\r\nch0=1500,1\r\nch1=1600,1\r\nch2=2150,1\r\nall=1500,1\r\n"
    "[HEX1]\r\nch0=1400,1\r\nch1=1450,1\r\nall=1500,1\r\n";
// The same kit with module 1 left out.
constexpr char kPresetOneModule[] =
    "[Limitation]\r\nmin0=800\r\nmax0=2200\r\nmin1=800\r\nmax1=2200\r\n"
    "[HEX0]\r\nch0=1500,1\r\nch1=1600,1\r\nch2=2150,1\r\nall=1500,1\r\n"
    "[HEX1]\r\nch0=1400,0\r\n";

RobotLinkTimings ShortTimings() {
  RobotLinkTimings t;
  t.transport.readPause = std::chrono::milliseconds(1);
  t.transport.debugInputPause = std::chrono::milliseconds(0);
  t.transport.resetPause = std::chrono::milliseconds(1);
  t.resetPause = std::chrono::milliseconds(1);
  t.replyPumpSlice = std::chrono::milliseconds(1);
  return t;
}

class FramePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.AddServoLib();
    QDir().mkpath(folder_.Path("ServoFrame"));
    link_ = std::make_unique<RobotLink>(nullptr, ShortTimings());
    usb::BoardSearch sim;
    sim.wt65f4 = sim.hid = false;
    link_->SetSearch(sim);
    log_ = endpoints_.Path() + "board.log";
    selection_.kit = kit::kHexapod;
    selection_.leftKind = selection_.rightKind = kind::kStriderA;
    selection_.module1InUse = 1;
    selection_.moduleId0 = 0;
    selection_.moduleId1 = 1;
  }
  void TearDown() override {
    page_.reset();
    link_.reset();
    board_.reset();
    QDir::setCurrent(QDir::tempPath());
  }

  void StartBoard(std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--log", log_, "--servo-lib", std::string(STAGE_DIR) + "/Lib"});
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
    ASSERT_TRUE(board_->Ready()) << board_->Error();
  }
  // Opens the page as the sheet does and runs its start; the warning is answered with `answer`.
  void Open(const char* preset = kPreset, Button answer = Button::Ok) {
    folder_.WriteFile("Preset.ini", preset);
    Answers().push_back(answer);
    page_ = std::make_unique<CServoCheck>(selection_, *link_);
    page_->endEditor = [this] { ++ended_; };
    page_->resize(1040, 600);
    page_->show();
    QDeadlineTimer deadline(10000);
    while (!page_->Started() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(page_->Started());
    QCoreApplication::processEvents();
    // The wait windows of the start took the activation: typing needs it back.
    page_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page_.get(), 5000));
  }
  std::string Log() const { return ReadText(log_); }
  // What the log gained since the last call.
  std::string NewLog() {
    const std::string all = Log();
    const std::string fresh = all.substr(std::min(seen_, all.size()));
    seen_ = all.size();
    return fresh;
  }
  std::vector<plat::qt::MessageBoxRequest>& Shown() { return folder_.prompts.prompts->shown; }
  std::deque<Button>& Answers() { return folder_.prompts.prompts->answers; }
  void Click(CMyScrollBar* bar, QStyle::SubControl part) {
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->PartRect(part).center());
  }
  static std::string Moves(int module, int channel) {
    return "module " + std::to_string(module) + " (id " + std::to_string(module) + ") channel " +
           std::to_string(channel) + " moves to ";
  }
  static std::string Request(int command, int module, int argument) {
    return "request: command " + std::to_string(command) + " for module " + std::to_string(module) + " (id " +
           std::to_string(module) + "), argument " + std::to_string(argument) + "\n";
  }
  void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }

  simboard::testing::PrivateEndpointFolder endpoints_;
  test::ProgramFolderFixture folder_;
  KitSelection selection_;
  std::unique_ptr<RobotLink> link_;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
  std::unique_ptr<CServoCheck> page_;
  std::string log_;
  std::size_t seen_ = 0;
  int ended_ = 0;
};

// The servo manager copies go to the system's one temporary folder: a TMP that
// others can write holds them only inside this user's own folder there, and
// without TMP they never land in the program folder.
TEST_F(FramePageTest, TheServoCopiesGoToThisUsersTemporaryFolder) {
  const std::string shared = endpoints_.Path() + "shared";
  ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const char* saved = std::getenv("TMP");
  const std::optional<std::string> tmp = saved ? std::optional<std::string>(saved) : std::nullopt;
  const std::string own = shared + "/brisvane-" + std::to_string(::getuid()) + "/";
  StartBoard();
  for (const bool withTmp : {true, false}) {
    SCOPED_TRACE(withTmp ? "shared TMP" : "no TMP");
    if (withTmp) ::setenv("TMP", shared.c_str(), 1);
    else ::unsetenv("TMP");
    Open();
    const std::string used = link_->TempFolder();
    page_.reset();
    if (tmp) ::setenv("TMP", tmp->c_str(), 1);
    else ::unsetenv("TMP");
    if (withTmp) EXPECT_EQ(used.rfind(own, 0), 0u) << used;
    else EXPECT_NE(used.rfind(folder_.Path().toStdString(), 0), 0u) << used;
    EXPECT_NE(used.find("/~KNM"), std::string::npos) << used;
  }
}

TEST_F(FramePageTest, OkAtTheWarningSendsTheModuleFramesInOrder) {
  struct Case {
    const char* preset;
    bool both;
  };
  for (const Case& c : {Case{kPreset, true}, Case{kPresetOneModule, false}}) {
    SCOPED_TRACE(c.both ? "both modules" : "module 0 only");
    StartBoard({"--servo-version", "0045"});
    Open(c.preset);
    const std::string log = Log();
    EXPECT_EQ(ended_, 0);
    if (c.both) {
      const auto first = log.find(Request(4, 0, 0)), second = log.find(Request(4, 1, 2));
      ASSERT_NE(first, std::string::npos);
      ASSERT_NE(second, std::string::npos);
      EXPECT_LT(first, second);
      EXPECT_EQ(test::CountOf(log, "request: command 4"), 2);
      EXPECT_NE(log.find(Moves(1, 1) + "1450 (full speed)"), std::string::npos);
    } else {
      EXPECT_NE(log.find(Request(4, 0, 1)), std::string::npos);
      EXPECT_EQ(test::CountOf(log, "request: command 4"), 1);
    }
    EXPECT_NE(log.find(Moves(0, 2) + "2150 (full speed)"), std::string::npos);
    // Only the ticked channels travel.
    EXPECT_EQ(log.find(Moves(0, 3)), std::string::npos);
    EXPECT_EQ(page_->findChild<QLabel*>("1514")->text(), "(Ver:0045)");
    EXPECT_EQ(page_->findChild<QLineEdit*>("992")->text(), "Untitled");
    EXPECT_EQ(PublishedKitFacts().moduleInUse[1], 1);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown()[0].text, "Warning!\nPlease make sure all servos at proper position!");
    page_.reset();
    EXPECT_FALSE(link_->DeviceOpen());  // the page gave the device back
    board_.reset();
    Shown().clear();
  }
}

TEST_F(FramePageTest, CancelAtTheWarningEndsTheEditorBeforeAnyFrame) {
  StartBoard();
  Open(kPreset, Button::Cancel);
  QCoreApplication::processEvents();
  EXPECT_EQ(ended_, 1);
  EXPECT_EQ(test::CountOf(Log(), "request: command 4"), 0);
}

TEST_F(FramePageTest, ScrollBarClicksMoveTheServoAtOnceWithinTheLimits) {
  StartBoard();
  Open();
  NewLog();
  CMyScrollBar* ch0 = page_->Bar(0, 0);
  Click(ch0, QStyle::SC_ScrollBarAddLine);
  std::string log = NewLog();
  EXPECT_EQ(test::CountOf(log, Moves(0, 0)), 1);
  EXPECT_NE(log.find(Moves(0, 0) + "1501 (full speed)"), std::string::npos);
  EXPECT_EQ(ch0->value(), 1501);
  EXPECT_EQ(page_->PositionEdit(0, 0)->text(), "1501");
  // Moving a channel unticks its module's ALL row, not the other module's.
  EXPECT_FALSE(page_->Check(0, kAllRow)->isChecked());
  EXPECT_TRUE(page_->Check(1, kAllRow)->isChecked());

  CMyScrollBar* ch2 = page_->Bar(0, 2);
  Click(ch2, QStyle::SC_ScrollBarAddPage);
  EXPECT_NE(NewLog().find(Moves(0, 2) + "2200 (full speed)"), std::string::npos);
  // At the maximum the click sends the same position once more.
  Click(ch2, QStyle::SC_ScrollBarAddLine);
  log = NewLog();
  EXPECT_EQ(test::CountOf(log, Moves(0, 2) + "2200"), 1);
  EXPECT_EQ(ch2->value(), 2200);

  Click(page_->Bar(1, 0), QStyle::SC_ScrollBarSubPage);
  EXPECT_NE(NewLog().find(Moves(1, 0) + "1300 (full speed)"), std::string::npos);
  EXPECT_FALSE(page_->Check(1, kAllRow)->isChecked());
}

TEST_F(FramePageTest, ADragSendsOneMoveOnRelease) {
  StartBoard();
  Open();
  NewLog();
  CMyScrollBar* bar = page_->Bar(0, 1);
  const QPoint from = bar->PartRect(QStyle::SC_ScrollBarSlider).center();
  QTest::mousePress(bar, Qt::LeftButton, {}, from);
  for (int dx : {10, 20, 30}) QTest::mouseMove(bar, from + QPoint(dx, 0));
  EXPECT_EQ(test::CountOf(NewLog(), "moves to"), 0);
  const QString tracked = page_->PositionEdit(0, 1)->text();
  EXPECT_NE(tracked, "1600");  // the edit follows the thumb
  QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(30, 0));
  const std::string log = NewLog();
  EXPECT_EQ(test::CountOf(log, "moves to"), 1);
  EXPECT_NE(log.find(Moves(0, 1) + tracked.toStdString()), std::string::npos);
}

TEST_F(FramePageTest, TheAllBarMovesExactlyTheEnabledChannelsInOneRequest) {
  StartBoard();
  Open();
  // Channel 1 sits this one out.
  page_->Check(0, 1)->click();
  page_->findChild<QCheckBox*>("1024")->click();  // ALL again (the untick above cleared it)
  page_->findChild<QCheckBox*>("1264")->click();  // position-all: the ALL position applies
  ASSERT_TRUE(page_->Bar(0, kAllRow)->isEnabled());
  NewLog();
  Click(page_->Bar(0, kAllRow), QStyle::SC_ScrollBarSubPage);
  const std::string log = NewLog();
  EXPECT_EQ(test::CountOf(log, "request: command 3"), 1);
  EXPECT_EQ(test::CountOf(log, "request:"), 1);
  EXPECT_EQ(test::CountOf(log, "moves to 1400"), 2);
  EXPECT_NE(log.find(Moves(0, 0) + "1400"), std::string::npos);
  EXPECT_NE(log.find(Moves(0, 2) + "1400"), std::string::npos);
  EXPECT_EQ(log.find(Moves(0, 1)), std::string::npos);
  EXPECT_EQ(page_->PositionEdit(0, 1)->text(), "1600");
  EXPECT_EQ(page_->PositionEdit(0, 2)->text(), "1400");
  EXPECT_TRUE(page_->Check(0, kAllRow)->isChecked());
}

TEST_F(FramePageTest, ATypedPositionOutsideTheLimitsMovesToTheMiddleOrBack) {
  StartBoard();
  Open();
  NewLog();
  // Leaving the field: the middle of 800 to 2200.
  Type(page_->PositionEdit(0, 1), "3000");
  EXPECT_EQ(test::CountOf(NewLog(), "moves to"), 0);
  page_->SpeedEdit(0, 1)->setFocus();
  std::string log = NewLog();
  EXPECT_EQ(test::CountOf(log, "moves to"), 1) << log;
  EXPECT_NE(log.find(Moves(0, 1) + "1500"), std::string::npos);
  EXPECT_EQ(page_->PositionEdit(0, 1)->text(), "1500");
  EXPECT_EQ(page_->Bar(0, 1)->value(), 1500);

  // Enter: the position the row had before the typing.
  Type(page_->PositionEdit(0, 2), "3000");
  QTest::keyClick(page_->PositionEdit(0, 2), Qt::Key_Return);
  log = NewLog();
  EXPECT_EQ(test::CountOf(log, "moves to"), 1) << log;
  EXPECT_NE(log.find(Moves(0, 2) + "2150"), std::string::npos);
  EXPECT_EQ(page_->PositionEdit(0, 2)->text(), "2150");
  EXPECT_EQ(page_->Model().pendingEdit, kNoEdit);
  // With nothing pending Enter does nothing.
  QTest::keyClick(page_->PositionEdit(0, 2), Qt::Key_Return);
  EXPECT_EQ(test::CountOf(NewLog(), "moves to"), 0);

  // A value inside the limits is taken as typed; a word is refused and put back.
  Type(page_->PositionEdit(0, 0), "1234");
  QTest::keyClick(page_->PositionEdit(0, 0), Qt::Key_Enter);
  EXPECT_NE(NewLog().find(Moves(0, 0) + "1234"), std::string::npos);
  Type(page_->SpeedEdit(0, 0), "fast");
  page_->PositionEdit(0, 0)->setFocus();
  EXPECT_EQ(Shown().back().text, "Enter an integer.");
  EXPECT_EQ(page_->SpeedEdit(0, 0)->text(), "0");
  Type(page_->TimeEdit(0, 0), "70000");
  QTest::keyClick(page_->TimeEdit(0, 0), Qt::Key_Return);
  EXPECT_EQ(Shown().back().text, "Enter an integer between 0 and 65535.");
  EXPECT_EQ(page_->TimeEdit(0, 0)->text(), "0");
  EXPECT_EQ(test::CountOf(NewLog(), "moves to"), 0);
}

TEST_F(FramePageTest, ModeButtonsFollowTheRowsOwnMode) {
  StartBoard();
  Open();
  FrameModel& model = page_->Model();
  // From full: Time gives time mode, Speed gives speed mode; a channel's button unticks ALL.
  page_->TimeButton(0, 0)->click();
  page_->SpeedButton(0, 1)->click();
  EXPECT_EQ(model.rows[0][0].mode, kModeTime);
  EXPECT_EQ(model.rows[0][1].mode, kModeSpeed);
  EXPECT_TRUE(page_->TimeButton(0, 0)->isChecked());
  EXPECT_TRUE(page_->SpeedButton(0, 1)->isChecked());
  EXPECT_FALSE(page_->Check(0, kAllRow)->isChecked());
  // Ticking ALL with position-all off copies the ALL row's mode (full) but sends nothing.
  NewLog();
  page_->Check(0, kAllRow)->click();
  EXPECT_EQ(model.rows[0][0].mode, kModeFull);
  EXPECT_EQ(model.rows[0][1].mode, kModeFull);
  EXPECT_FALSE(page_->TimeButton(0, 0)->isChecked());
  EXPECT_EQ(test::CountOf(NewLog(), "request:"), 0);
  // The ALL row's Speed changes each enabled row by its own mode.
  model.rows[0][0].mode = kModeTime;
  model.rows[0][1].mode = kModeSpeed;
  page_->SpeedButton(0, kAllRow)->click();
  EXPECT_EQ(model.rows[0][0].mode, kModeSpeed);
  EXPECT_EQ(model.rows[0][1].mode, kModeFull);
  EXPECT_TRUE(page_->SpeedButton(0, 0)->isChecked());
  EXPECT_FALSE(page_->TimeButton(0, 0)->isChecked());
  EXPECT_FALSE(page_->SpeedButton(0, 1)->isChecked());
  EXPECT_EQ(test::CountOf(NewLog(), "request:"), 0);

  // The ALL speed goes to every enabled channel when its field is left.
  Type(page_->SpeedEdit(0, kAllRow), "40");
  page_->PositionEdit(0, 0)->setFocus();
  EXPECT_EQ(model.rows[0][2].speed, 40);
  EXPECT_EQ(model.rows[0][3].speed, 0);
  // Unticking a channel sends nothing; ticking it again moves it.
  page_->Check(0, 2)->click();
  EXPECT_EQ(test::CountOf(NewLog(), "request:"), 0);
  page_->Check(0, 2)->click();
  EXPECT_NE(NewLog().find(Moves(0, 2) + "2150 (speed 40)"), std::string::npos);
}

TEST_F(FramePageTest, AStoredFrameComesBackFromTheModule) {
  StartBoard();
  Open();
  page_->TimeButton(0, 0)->click();
  Type(page_->TimeEdit(0, 0), "300");
  Type(page_->findChild<QLineEdit*>("990"), "7");
  NewLog();
  page_->findChild<QPushButton*>("998")->click();
  std::string log = NewLog();
  EXPECT_NE(log.find(Request(5, 0, 7)), std::string::npos);
  EXPECT_NE(log.find(Request(5, 1, 7)), std::string::npos);
  EXPECT_EQ(test::CountOf(log, "stores frame 7"), 2);

  // Move away, then fetch frame 7 back.
  Click(page_->Bar(0, 2), QStyle::SC_ScrollBarSubPage);
  page_->SpeedButton(0, 0)->click();
  Type(page_->findChild<QLineEdit*>("990"), "0");
  page_->PositionEdit(0, 0)->setFocus();
  NewLog();
  test::AnswerNextModal([](QWidget* dlg) {
    EXPECT_EQ(dlg->objectName(), "139");
    dlg->findChild<QLineEdit*>("1250")->setText("7");
    dlg->findChild<QPushButton*>("1")->click();
  });
  page_->findChild<QPushButton*>("1248")->click();
  const FrameModel& model = page_->Model();
  EXPECT_EQ(model.frameId, 7);
  EXPECT_EQ(page_->findChild<QLineEdit*>("990")->text(), "7");
  EXPECT_EQ(model.rows[0][2].position, 2150);
  EXPECT_EQ(model.rows[0][0].mode, kModeTime);
  EXPECT_EQ(model.rows[0][0].time, 300);
  EXPECT_EQ(model.rows[0][0].speed, 0);
  EXPECT_TRUE(page_->TimeButton(0, 0)->isChecked());
  EXPECT_FALSE(page_->SpeedButton(0, 0)->isChecked());
  // Full speed comes back as full, whatever mode byte the module keeps.
  EXPECT_EQ(model.rows[0][1].mode, kModeFull);
  EXPECT_EQ(page_->Bar(0, 2)->value(), 2150);
  log = NewLog();
  EXPECT_NE(log.find(Moves(0, 2) + "2150"), std::string::npos);
  EXPECT_NE(log.find(Moves(0, 0) + "1500 (time 300)"), std::string::npos);
  EXPECT_EQ(test::CountOf(log, "request: command 4"), 2);

  // Cancel reads nothing.
  test::AnswerNextModal([](QWidget* dlg) { dlg->findChild<QPushButton*>("2")->click(); });
  page_->findChild<QPushButton*>("1248")->click();
  EXPECT_EQ(test::CountOf(NewLog(), "request:"), 0);
}

TEST_F(FramePageTest, AModuleLoadLeavesChannelsTheFrameLeftOutWhereTheyWere) {
  StartBoard();
  Open();
  // Frame 9 keeps channels 0 to 2 of module 0; channel 3 sits it out.
  Type(page_->findChild<QLineEdit*>("990"), "9");
  page_->findChild<QPushButton*>("998")->click();
  page_->Check(0, 3)->click();
  ASSERT_EQ(page_->Model().rows[0][3].enabled, 1);
  const int before = page_->Model().rows[0][3].position;
  NewLog();
  test::AnswerNextModal([](QWidget* dlg) {
    dlg->findChild<QLineEdit*>("1250")->setText("9");
    dlg->findChild<QPushButton*>("1")->click();
  });
  page_->findChild<QPushButton*>("1248")->click();
  const FrameRow& row = page_->Model().rows[0][3];
  EXPECT_EQ(row.enabled, 0);
  EXPECT_EQ(row.position, before);
  EXPECT_FALSE(page_->Check(0, 3)->isChecked());
  EXPECT_FALSE(page_->PositionEdit(0, 3)->isEnabled());
  EXPECT_EQ(page_->PositionEdit(0, 3)->text(), QString::number(before));
  EXPECT_EQ(page_->Bar(0, 3)->value(), before);
  const std::string log = NewLog();
  EXPECT_EQ(test::CountOf(log, "request: command 4"), 2);
  EXPECT_EQ(log.find(Moves(0, 3)), std::string::npos) << log;
}

TEST_F(FramePageTest, ARobotWithoutASecondModuleNeverHasItAddressed) {
  selection_.rightKind = kind::kOff;
  selection_.module1InUse = 0;
  selection_.moduleId1 = 0;  // what the kit dialog gives an "Off" module
  StartBoard({"--servo-modules", "0"});
  Open();  // the preset ticks rows of module 1 as well
  std::string log = Log();
  EXPECT_NE(log.find("module ids 0 and 1"), std::string::npos) << log;
  EXPECT_EQ(page_->Model().module1InUse, 0);
  EXPECT_NE(log.find(Request(9, 0, 0)), std::string::npos);
  EXPECT_NE(log.find(Request(4, 0, 1)), std::string::npos);
  test::AnswerNextModal([](QWidget* dlg) { static_cast<QDialog*>(dlg)->reject(); });
  page_->findChild<QPushButton*>("1267")->click();
  log = Log();
  EXPECT_EQ(log.find("for module 1"), std::string::npos) << log;
  EXPECT_EQ(log.find("no module answers"), std::string::npos) << log;
  for (const auto& shown : Shown()) EXPECT_NE(shown.text, "Failed to load offset value");
}

TEST_F(FramePageTest, EachModuleIsAskedForItsOwnVersionAndOffsets) {
  StartBoard({"--servo-version", "0045,0047"});
  Open();
  EXPECT_EQ(page_->findChild<QLabel*>("1514")->text(), "(Ver:0045)");
  EXPECT_EQ(page_->findChild<QLabel*>("1515")->text(), "(Ver:0047)");
  EXPECT_EQ(link_->ModuleVersion(1), 47);
  const std::string log = Log();
  EXPECT_NE(log.find(Request(11, 1, 0)), std::string::npos);
  EXPECT_NE(log.find(Request(9, 1, 0)), std::string::npos);
}

TEST_F(FramePageTest, TheStopImageAsksForNoOffsets) {
  StartBoard();
  Open();
  Shown().clear();
  // What the continuous page's Stop does.
  link_->ReleaseDeviceForIde();
  link_->SetStopMode(true);
  ASSERT_TRUE(link_->EnsureServoManager());
  link_->SetStopMode(false);
  NewLog();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_TRUE(Shown().empty()) << Shown().front().text.toStdString();
  EXPECT_EQ(test::CountOf(NewLog(), "request:"), 0);
}

class StoreFailureTest : public FramePageTest, public ::testing::WithParamInterface<bool> {};

// A store that does not reach the modules is reported, in the pack's language when it is there.
TEST_P(StoreFailureTest, AStoreThatDoesNotReachTheModulesIsReported) {
  const bool pack = GetParam();
  if (pack) {
    folder_.AddPack();
    ASSERT_TRUE(InstallResourcePack(folder_.Path()));
  }
  StartBoard();
  Open();
  // No module takes a whole frame's items within a millisecond.
  RobotLinkTimings t = link_->Timings();
  t.storeTimeout = std::chrono::milliseconds(1);
  link_->SetTimings(t);
  Shown().clear();
  page_->findChild<QPushButton*>("998")->click();
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back().text, pack ? QString::fromUtf8("第 0 帧未能保存到模块中。")
                                      : QStringLiteral("Frame 0 could not be stored in the module."));
}
INSTANTIATE_TEST_SUITE_P(EnglishAndPack, StoreFailureTest, ::testing::Bool());

// The board pulled out while a Module Save feeds it: the link's one box says
// so, in the pack's words, caption included; the page adds no second box.
TEST_F(FramePageTest, ABoardPulledOutDuringAModuleSaveIsToldOnceInThePacksWords) {
  folder_.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder_.Path()));
  StartBoard({"--alarm", "U:5"});
  Open();
  Shown().clear();
  page_->findChild<QPushButton*>("998")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!Shown().empty(), 10000);
  // The worker's box is queued to this thread: whatever else comes, comes by now.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  QStringList boxes;
  for (const auto& shown : Shown()) boxes << shown.caption + " | " + shown.text;
  ASSERT_EQ(boxes.size(), 1) << boxes.join("\n").toStdString();
  EXPECT_EQ(Shown()[0].caption, QString::fromUtf8("错误"));
  // No English word left (the pack keeps "USB" as it is).
  EXPECT_FALSE(Shown()[0].text.contains(QRegularExpression(QStringLiteral("[a-z]{2,}")))) << boxes[0].toStdString();
  EXPECT_NE(Log().find("unplugged"), std::string::npos);
}

TEST_F(FramePageTest, TheFrameIdFieldTakesWhatTheModulesHold) {
  struct Case {
    const char* version;
    const char* typed;
    const char* refusal;  // nullptr: accepted
  };
  const Case cases[] = {{"0044", "119", nullptr},
                        {"0044", "120", "Enter an integer between 0 and 119."},
                        {"0045", "249", nullptr},
                        {"0045", "250", "Enter an integer between 0 and 249."},
                        {"0045", "-1", "Enter an integer between 0 and 249."},
                        {"0060", "250", "Enter an integer between 0 and 249."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + c.typed);
    StartBoard({"--servo-version", c.version});
    Open();
    Shown().clear();
    page_->findChild<QLineEdit*>("990")->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(page_->TakeFields(), c.refusal == nullptr);
    if (c.refusal) {
      ASSERT_EQ(Shown().size(), 1u);
      EXPECT_EQ(Shown()[0].text, c.refusal);
    } else {
      EXPECT_EQ(page_->Model().frameId, QString::fromLatin1(c.typed).toInt());
    }
    page_.reset();
    board_.reset();
  }
}

TEST_F(FramePageTest, SavingAndLoadingFramesThroughFiles) {
  StartBoard();
  Open();
  const QString walk = folder_.Path("ServoFrame/walk.ftxt");
  folder_.prompts.prompts->nextPath = walk;
  Type(page_->findChild<QLineEdit*>("990"), "5");
  page_->findChild<QPushButton*>("994")->click();
  EXPECT_TRUE(QFileInfo::exists(walk));
  EXPECT_EQ(page_->findChild<QLineEdit*>("992")->text(), "walk.ftxt");
  EXPECT_TRUE(page_->findChild<QPushButton*>("994")->isEnabled());

  // A frame of our own on disk: loading it shows and plays it.
  FrameModel other = page_->Model();
  other.frameId = 9;
  other.rows[0][0].position = 1000;
  other.rows[0][1].mode = kModeSpeed;
  other.rows[0][1].speed = 25;
  other.rows[1][1].enabled = 0;
  const QString pose = folder_.Path("ServoFrame/pose.frm");
  ASSERT_EQ(WriteFrameFile(pose, other), FrameFileStatus::kOk);
  folder_.prompts.prompts->nextPath = pose;
  NewLog();
  page_->findChild<QPushButton*>("996")->click();
  const std::string log = NewLog();
  EXPECT_NE(log.find(Request(4, 0, 0)), std::string::npos);
  EXPECT_NE(log.find(Request(4, 1, 2)), std::string::npos);
  EXPECT_NE(log.find(Moves(0, 0) + "1000"), std::string::npos);
  EXPECT_NE(log.find(Moves(0, 1) + "1600 (speed 25)"), std::string::npos);
  EXPECT_EQ(log.find(Moves(1, 1)), std::string::npos);
  EXPECT_EQ(page_->findChild<QLineEdit*>("992")->text(), "pose.frm");
  EXPECT_EQ(page_->findChild<QLineEdit*>("990")->text(), "9");
  EXPECT_EQ(page_->Bar(0, 0)->value(), 1000);
  EXPECT_TRUE(page_->SpeedButton(0, 1)->isChecked());
  EXPECT_FALSE(page_->PositionEdit(1, 1)->isEnabled());

  // Overwriting asks first; No writes nothing.
  folder_.prompts.prompts->nextPath = walk;
  Answers().push_back(Button::No);
  const QByteArray before = folder_.ReadFile("ServoFrame/walk.ftxt");
  Type(page_->findChild<QLineEdit*>("990"), "6");
  page_->findChild<QPushButton*>("994")->click();
  EXPECT_EQ(Shown().back().text, "File has existed, overwrite it?");
  EXPECT_EQ(folder_.ReadFile("ServoFrame/walk.ftxt"), before);

  // A file that is no frame changes nothing and sends nothing.
  folder_.WriteFile("ServoFrame/bad.ftxt", "[ID]\r\nSignature=OTHER\r\n");
  folder_.prompts.prompts->nextPath = folder_.Path("ServoFrame/bad.ftxt");
  page_->findChild<QPushButton*>("996")->click();
  EXPECT_EQ(Shown().back().text, "Invalid File Format");
  EXPECT_EQ(page_->Model().rows[0][0].position, 1000);
  EXPECT_EQ(test::CountOf(NewLog(), "request:"), 0);
}

TEST_F(FramePageTest, AFrameIdBeyondTheModulesIsAskedFor) {
  StartBoard({"--servo-version", "0044"});
  Open();
  FrameModel frame = page_->Model();
  frame.frameId = 200;
  const QString path = folder_.Path("ServoFrame/far.ftxt");
  ASSERT_EQ(WriteFrameFile(path, frame), FrameFileStatus::kOk);
  folder_.prompts.prompts->nextPath = path;

  Answers().push_back(Button::No);
  page_->findChild<QPushButton*>("996")->click();
  EXPECT_EQ(Shown().back().text, "Frame ID exceeds the maximum support in module, continue?");
  EXPECT_EQ(page_->Model().frameId, 0);

  Answers().push_back(Button::Yes);
  test::AnswerNextModal([](QWidget* dlg) {
    dlg->findChild<QLineEdit*>("1250")->setText("12");
    dlg->findChild<QPushButton*>("1")->click();
  });
  page_->findChild<QPushButton*>("996")->click();
  EXPECT_EQ(page_->Model().frameId, 12);
}

TEST_F(FramePageTest, ModuleKindsGreyWhatTheModulesCannotDo) {
  struct Case {
    int left, right, standard;
    bool moduleButtons, enable, rows8to15Left, rows8to15Right;
  };
  const Case cases[] = {
      // The kit's own pair: everything open.
      {kind::kStriderA, kind::kStriderA, 1, true, true, true, true},
      // An 8-channel module outside the standard pair loses rows 8 to 16; a Strider 8 the module frames.
      {kind::kHelmsman8, kind::kStrider8, 0, false, true, false, false},
      // Module 1 off: Enable and its id are greyed.
      {kind::kHelmsman16, kind::kOff, 0, true, false, true, true},
  };
  constexpr char kPresetWide[] =
      "[HEX0]\r\nch0=1500,1\r\nch9=1500,1\r\nall=1500,1\r\n[HEX1]\r\nch0=1500,1\r\nch9=1500,1\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.right));
    selection_.leftKind = c.left;
    selection_.rightKind = c.right;
    selection_.standardKit = c.standard;
    StartBoard();
    Open(kPresetWide);
    for (const char* button : {"1000", "998", "1248"})
      EXPECT_EQ(page_->findChild<QPushButton*>(button)->isEnabled(), c.moduleButtons) << button;
    EXPECT_EQ(page_->findChild<QCheckBox*>("1499")->isEnabled(), c.enable);
    EXPECT_EQ(page_->findChild<QLabel*>("1550")->isEnabled(), c.enable);
    EXPECT_EQ(page_->Check(0, 9)->isChecked(), c.rows8to15Left);
    EXPECT_EQ(page_->Check(0, 9)->isEnabled(), c.rows8to15Left);
    EXPECT_EQ(page_->PositionEdit(0, 9)->isEnabled(), c.rows8to15Left);
    EXPECT_EQ(page_->Check(0, kAllRow)->isEnabled(), c.rows8to15Left);
    EXPECT_EQ(page_->Check(1, 9)->isEnabled(), c.rows8to15Right);
    EXPECT_TRUE(page_->Check(0, 0)->isEnabled());
    page_.reset();
    board_.reset();
  }
}

TEST_F(FramePageTest, AdjustOffsetTakesTheDialogsOffsetsEvenOnCancel) {
  StartBoard();
  Open();
  ServoOffsets().Set(0, 3, 50);
  QStringList captions;
  test::AnswerNextModal([&](QWidget* dlg) {
    EXPECT_EQ(dlg->objectName(), "149");
    for (QGroupBox* g : dlg->findChildren<QGroupBox*>()) captions << g->title();
    static_cast<QDialog*>(dlg)->reject();
  });
  page_->findChild<QPushButton*>("1267")->click();
  EXPECT_TRUE(captions.contains("Module0"));
  EXPECT_TRUE(captions.contains("Module1"));
  EXPECT_EQ(ServoOffsets().At(0, 3), 0);  // what the modules hold
}

// Adjust Offset after the link went: the dialog's read reconnects, and the
// page's own work after a connect (its offsets read and frame) waits until
// the dialog's read has its reply instead of taking the link from under it.
TEST_F(FramePageTest, AdjustOffsetAfterTheLinkWentReadsTheOffsetsOnce) {
  StartBoard();
  Open();
  const LinkItem trim[] = {RequestHeader(0, 0, 8, static_cast<std::uint8_t>(-7)), ZeroItem(4)};
  ASSERT_EQ(link_->PostLinkRequest(trim, 2, std::chrono::milliseconds(5000)), 1);
  link_->ReleaseDeviceForIde();
  const std::size_t from = Log().size();
  Shown().clear();
  int shownOffset = 0;
  // The dialog is closed once it runs, however long its read took.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* offsets = qobject_cast<COffsetCheck*>(QApplication::activeModalWidget())) {
      shownOffset = offsets->Edit(0, 0)->text().toInt();
      offsets->reject();
    }
  });
  closer.start(5);
  page_->findChild<QPushButton*>("1267")->click();
  closer.stop();
  QTRY_VERIFY_WITH_TIMEOUT(Log().find(" plays the frame", from) != std::string::npos || !Shown().empty(), 10000);
  QStringList texts;
  for (const auto& shown : Shown()) texts << shown.text;
  EXPECT_EQ(texts, QStringList());
  EXPECT_EQ(shownOffset, -7);
}

TEST_F(FramePageTest, AMoveAfterTheLinkWentReconnectsAndSendsTheFrameAgain) {
  StartBoard();
  Open();
  Click(page_->Bar(0, 0), QStyle::SC_ScrollBarAddPage);  // 1600 on the page
  page_->Model().moduleIds = {4, 5};
  link_->ReleaseDeviceForIde();
  NewLog();
  Click(page_->Bar(0, 1), QStyle::SC_ScrollBarAddLine);
  QDeadlineTimer deadline(10000);
  while (test::CountOf(Log(), "request: command 4") < 4 && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const std::string log = NewLog();
  EXPECT_NE(log.find(Moves(0, 1) + "1601"), std::string::npos) << log;
  // The reconnect re-sends the page's frame, not the kit's preset.
  EXPECT_NE(log.find(Request(4, 0, 0)), std::string::npos);
  EXPECT_NE(log.find(Request(4, 1, 2)), std::string::npos);
  EXPECT_NE(log.find(Moves(0, 0) + "1600"), std::string::npos);
  EXPECT_EQ(page_->Model().moduleIds, (std::array<int, 2>{0, 1}));
}

// The editor as a user starts it: the kit dialog, then the sheet, whose frame
// page connects to the simulated robot through the editor's own link.
TEST_F(FramePageTest, TheEditorOpensOnTheFramePageConnectedToTheSimulatedRobot) {
  StartBoard();
  folder_.WriteFile("Preset.ini", kPreset);
  Answers().push_back(Button::Ok);
  RobotLink::Instance().SetTimings(ShortTimings());
  bool shot = false;
  test::AnswerNextModal([&](QWidget* preset) {
    ASSERT_EQ(preset->objectName(), "156");
    preset->findChild<QAbstractButton*>("1508")->click();  // the hexapod kit
    preset->findChild<QAbstractButton*>("1")->click();
    auto* poll = new QTimer;
    QDeadlineTimer deadline(20000);
    QObject::connect(poll, &QTimer::timeout, [&shot, poll, deadline] {
      auto* sheet = qobject_cast<CServoSheet*>(QApplication::activeModalWidget());
      const bool ready = sheet && sheet->FramePage()->Started();
      if (!ready && !deadline.hasExpired()) return;
      poll->stop();
      poll->deleteLater();
      ASSERT_TRUE(ready);
      QCoreApplication::processEvents();
      test::SaveShot(sheet, "editor_frame_page.png");
      shot = true;
      sheet->findChild<QAbstractButton*>("2")->click();
    });
    poll->start(5);
  });
  CKinemoraApp app;
  app.InitInstance();
  app.ExitInstance(0);
  EXPECT_TRUE(shot);
  const std::string log = Log();
  EXPECT_NE(log.find(Request(4, 0, 0)), std::string::npos);
  EXPECT_NE(log.find(Moves(0, 2) + "2150"), std::string::npos);
  EXPECT_FALSE(RobotLink::Instance().DeviceOpen());
}

TEST_F(FramePageTest, ScreenshotConnectedToTheSimulatedRobot) {
  StartBoard();
  Open();
  Click(page_->Bar(0, 2), QStyle::SC_ScrollBarSubPage);
  page_->SpeedButton(0, 0)->click();
  test::SaveShot(page_.get(), "frame_page.png");
}

// English words a translated dialog may keep: channel names, the names of
// the kits and module kinds (kept in English by the pack), the version
// marks, data cells and folder paths.
bool AllowedLatin(const QString& text) {
  static const QRegularExpression allowed(QStringLiteral(
      "^(CH\\d+|ALL|Servo (Strider|Helmsman) \\w+|\\(Ver:\\d+\\)|Frame\\d+|\\d+ms|Module\\d+|Kinemora|"
      "(\\d+-DOF )?\\w*Bris|/.*)$"));
  static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
  if (!word.match(text).hasMatch()) return true;
  for (const QString& part : text.split(QRegularExpression(QStringLiteral("[\\s:：]+")), Qt::SkipEmptyParts))
    if (word.match(part).hasMatch() && !allowed.match(part).hasMatch() &&
        !allowed.match(text.trimmed()).hasMatch())
      return false;
  return true;
}

// Every visible text of a window that is still English.
QStringList EnglishLeft(QWidget* window) {
  QStringList left;
  const auto check = [&](const QString& text) {
    if (!AllowedLatin(text)) left << text;
  };
  check(window->windowTitle());
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) check(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) check(button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) check(group->title());
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
      for (int c = 0; view->model() && c < view->model()->columnCount(); ++c)
        check(view->model()->headerData(c, Qt::Horizontal).toString());
  }
  return left;
}

// Every text a dialog shows must fit its control: a label or button whose
// text needs more room than it has is cut.
QStringList Clipped(QWidget* window) {
  QStringList cut;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
      if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height())
        cut << w->objectName() + ' ' + (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                                                  : qobject_cast<QAbstractButton*>(w)->text());
  }
  return cut;
}

TEST_F(FramePageTest, WithThePackEveryDialogSpeaksChinese) {
  folder_.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder_.Path()));
  StartBoard();
  Open();
  const auto look = [](QWidget* window, const QString& shot) {
    SCOPED_TRACE(shot.toStdString());
    window->show();
    QCoreApplication::processEvents();
    test::SaveShot(window, shot);
    EXPECT_EQ(EnglishLeft(window), QStringList());
    EXPECT_EQ(Clipped(window), QStringList());
  };
  look(page_.get(), "pack_110_frame_page.png");
  EXPECT_EQ(page_->windowTitle(), QString::fromUtf8("设置舵机帧位置"));

  CServoAction continuous;
  continuous.resize(1040, 600);
  look(&continuous, "pack_154_continuous_page.png");
  CPresetDlg preset;
  look(&preset, "pack_156_preset.png");
  CRobVersion version;
  look(&version, "pack_157_version.png");
  // Its pictures are the pack's, captioned in the pack's words.
  for (const char* name : {"ROB1", "ROB2"}) {
    const QPixmap packed = PackPicture(QString::fromLatin1(name));
    ASSERT_FALSE(packed.isNull()) << name;
    const QLabel* shown = version.findChild<QLabel*>(name[3] == '1' ? "1518" : "1519");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixmap().toImage(), packed.toImage()) << name;
  }

  // The toolkit's own file dialog speaks the pack's language too.
  QFileDialog files(nullptr, QStringLiteral("Save As"), folder_.Path("ServoFrame"), QStringLiteral("Frame Files (*.frm)"));
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.show();
  QCoreApplication::processEvents();
  test::SaveShot(&files, "pack_file_dialog.png");
  QStringList english;
  for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
    if (const QLabel* l = files.findChild<QLabel*>(label); !l || !AllowedLatin(l->text())) english << label;
  for (const QAbstractButton* b : files.findChildren<QDialogButtonBox*>().value(0)->buttons())
    if (!AllowedLatin(b->text())) english << b->text();
  EXPECT_EQ(english, QStringList());
  files.hide();
  CFrameID frameId(3, nullptr, 119);
  look(&frameId, "pack_139_frame_id.png");
  CChooseID choose(4, 5);
  look(&choose, "pack_147_choose_frame_id.png");
  COverWrite overwrite;
  look(&overwrite, "pack_141_overwrite.png");
  CFrameMatch match(0, 1, true, nullptr, link_.get());
  look(&match, "pack_136_frame_match.png");
  COffsetCheck offsets(*link_, nullptr);
  offsets.SetModuleCaptions(LoadString(104) + "0", LoadString(104) + "1");
  offsets.Initialise();
  look(&offsets, "pack_149_offsets.png");
  page_->LinkUi()->ShowWait(132, 0);
  look(page_->LinkUi()->WaitDialog(), "pack_145_wait.png");
  page_->LinkUi()->CloseWait();
  page_->LinkUi()->ShowWait(112, 7);
  look(page_->LinkUi()->WaitDialog(), "pack_153_wait_cancel.png");
  page_->LinkUi()->CloseWait();

  // The standard buttons of the boxes and button rows.
  QMessageBox box(QMessageBox::Question, QString(), LoadString(118), QMessageBox::Yes | QMessageBox::No);
  look(&box, "pack_message_box.png");
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("是(&Y)"));
  EXPECT_EQ(frameId.findChild<QPushButton*>("1")->text(), QString::fromUtf8("确定"));

  // The pictures, the icon and the cursor, drawn for the pack.
  for (const char* name : {"142", "160", "161", "165", "166", "167", "168", "icon", "cursor"}) {
    const QPixmap picture = PackPicture(QString::fromLatin1(name));
    EXPECT_FALSE(picture.isNull()) << name;
    // Something is drawn: more than one colour.
    const QImage image = picture.toImage();
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = image.pixel(x, y) != image.pixel(0, 0);
    EXPECT_TRUE(drawn) << name;
  }
}

}  // namespace
}  // namespace motion
