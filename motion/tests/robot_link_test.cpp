// The robot link against the simulated board running the servo manager
// images that the build made: connect, requests, replies, alarms, the stop
// image and the release to the IDE; and the preparation of the image copies.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "clicking_user.h"
#include "app/servo_sheet.h"
#include "catalog/debug_info.h"
#include "catalog/ex_ptr_list.h"
#include "catalog/global_lists.h"
#include "link/qt_robot_link_ui.h"
#include "link/robot_link.h"
#include "motion_fixture.h"
#include "link/servo_images.h"
#include "platform/message.h"
#include "run_in_child.h"
#include "servo_image_places.h"
#include "servo_manager_program.h"
#include "simboard_process.h"

namespace motion {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  const Bytes b = ReadAll(path);
  return std::string(b.begin(), b.end());
}

// What the link showed, from either thread.
class RecordingLinkUi : public RobotLinkUi {
 public:
  void ShowStringBox(unsigned id, int number) override {
    std::lock_guard lock(mutex);
    boxes.push_back({id, number});
  }
  void ShowWorkerError(const QString& text) override {
    std::lock_guard lock(mutex);
    workerErrors.push_back(text);
  }
  void ShowWait(unsigned id, int) override { waits.push_back(id); }
  void CloseWait() override {}
  void ShowModuleVersion(int module, const QString& text) override {
    if (module == 0) version = text;
    else version1 = text;
  }
  void PostConnected() override { ++connected; }
  void PumpEvents() override {
    QCoreApplication::processEvents();
    if (onPump) onPump();
  }
  void DebuggerOutput(const QString& text) override {
    std::lock_guard lock(mutex);
    output += text;
  }
  std::vector<QString> Errors() {
    std::lock_guard lock(mutex);
    return workerErrors;
  }

  std::mutex mutex;
  std::vector<std::pair<unsigned, int>> boxes;
  std::vector<QString> workerErrors;
  std::vector<unsigned> waits;
  QString version;
  QString version1;
  QString output;
  int connected = 0;
  std::function<void()> onPump;
};

RobotLinkTimings ShortTimings() {
  RobotLinkTimings t;
  t.transport.readPause = std::chrono::milliseconds(1);
  t.transport.debugInputPause = std::chrono::milliseconds(0);
  t.transport.resetPause = std::chrono::milliseconds(1);
  t.resetPause = std::chrono::milliseconds(1);
  t.replyWait = std::chrono::milliseconds(5000);
  t.replyPumpSlice = std::chrono::milliseconds(1);
  return t;
}

LinkItem Motion(int position, int value) {
  LinkItem item;
  item.data = {static_cast<std::uint8_t>(position & 0xFF), static_cast<std::uint8_t>(position >> 8),
               static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
  item.count = 4;
  return item;
}

LinkItem Byte(std::uint8_t b) {
  LinkItem item;
  item.data[0] = b;
  item.count = 1;
  return item;
}

class RobotLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("BRIS_BOARD", "sim", 1);
    ASSERT_TRUE(temp_.Create(fs::temp_directory_path().string()));
    ServoImageJob job{STAGE_DIR, temp_.Path(), 2, 3, nullptr};
    ASSERT_TRUE(PrepareServoManagerImages(job));
    ASSERT_EQ(catalog::LoadDebugInfoEx(false, std::string(STAGE_DIR) + "/Lib/debug.tmp"), 1);
    log_ = endpoints_.Path() + "board.log";
    link_ = std::make_unique<RobotLink>(&ui_, ShortTimings());
    usb::BoardSearch sim;
    sim.wt65f4 = sim.hid = false;
    link_->SetSearch(sim);
    link_->SetTempFolder(temp_.Path());
  }
  void TearDown() override {
    link_.reset();
    board_.reset();
  }

  // A new board: the link lets go of the old one first, as a user unplugs a board.
  void StartBoard(std::vector<std::string> options) {
    link_->ReleaseDeviceForIde();
    board_.reset();
    // The robot's modules answer at the ids the images carry.
    options.insert(options.end(),
                   {"--log", log_, "--servo-lib", std::string(STAGE_DIR) + "/Lib", "--servo-modules", "2,3"});
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
    ASSERT_TRUE(board_->Ready()) << board_->Error();
  }
  std::string Log() const { return ReadText(log_); }

  int Post(std::vector<LinkItem> items) {
    return link_->PostLinkRequest(items.data(), static_cast<int>(items.size()),
                                  RequestTimeout(link_->Timings(), items[0].data[2]));
  }

  simboard::testing::PrivateEndpointFolder endpoints_;
  ServoTempFolder temp_;
  std::string log_;
  RecordingLinkUi ui_;
  std::unique_ptr<RobotLink> link_;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
};

TEST(ServoImageIds, TwoModulesNeverShareAnId) {
  struct Case {
    std::uint8_t kit0, kit1, image0, image1;
  } cases[] = {{0, 1, 0, 1}, {2, 3, 2, 3}, {5, 0, 5, 0}, {0, 0, 0, 1}, {3, 3, 3, 0}};
  for (const Case& c : cases) {
    const auto ids = ServoImageIds(c.kit0, c.kit1);
    EXPECT_EQ(ids.first, c.image0) << int(c.kit0) << "," << int(c.kit1);
    EXPECT_EQ(ids.second, c.image1) << int(c.kit0) << "," << int(c.kit1);
  }
}

TEST_F(RobotLinkTest, ARequestForAModuleTheRobotLacksIsNeverSent) {
  StartBoard({});
  link_->SetModule1InUse(false);
  ASSERT_TRUE(link_->ConnectServoManager());
  EXPECT_EQ(ui_.version1, "");  // module 1 is not asked for its version
  EXPECT_EQ(Post({RequestHeader(0, 1, 9), ZeroItem(4)}), 0);
  EXPECT_EQ(Log().find("for module 1"), std::string::npos);
  EXPECT_EQ(Post({RequestHeader(0, 0, 9), ZeroItem(4)}), 1);
}

TEST_F(RobotLinkTest, ConnectReadsTheVersionAndOnlyRaisesTheFrameLimit) {
  EXPECT_EQ(link_->MaxFrameId(), kStartMaxFrameId);
  StartBoard({"--servo-version", "0044"});
  ASSERT_TRUE(link_->ConnectServoManager());
  EXPECT_EQ(ui_.version, "0044");
  EXPECT_EQ(link_->ModuleVersion(0), 44);
  EXPECT_EQ(link_->MaxFrameId(), kStartMaxFrameId);

  StartBoard({"--servo-version", "0045"});
  ASSERT_TRUE(link_->ConnectServoManager());
  EXPECT_EQ(ui_.version, "0045");
  EXPECT_EQ(link_->MaxFrameId(), kLargeMaxFrameId);
  EXPECT_TRUE(link_->WorkerRunning());

  // A module of an older version later does not take the limit back.
  StartBoard({"--servo-version", "0030"});
  ASSERT_TRUE(link_->ConnectServoManager());
  EXPECT_EQ(link_->ModuleVersion(1), 30);
  EXPECT_EQ(link_->MaxFrameId(), kLargeMaxFrameId);
  EXPECT_TRUE(ui_.Errors().empty());
  // The board ran the UI image with the kit's ids patched in.
  EXPECT_NE(Log().find("servo manager image ServoUI0.MTP, module ids 2 and 3"), std::string::npos);
}

TEST_F(RobotLinkTest, RequestsMoveStoreAndReadTheSimulatedServos) {
  StartBoard({});
  ASSERT_TRUE(link_->EnsureServoManager());
  EXPECT_EQ(ui_.connected, 1);
  EXPECT_TRUE(link_->EnsureServoManager()) << (ui_.Errors().empty() ? "" : ui_.Errors()[0].toStdString());  // open already: no second connect
  EXPECT_EQ(ui_.connected, 1);

  EXPECT_EQ(Post({RequestHeader(3, 0, 0), Motion(1500, 200)}), 1);
  EXPECT_NE(Log().find("servo module 0 (id 2) channel 3 moves to 1500 (time 200)"), std::string::npos);

  // Command 3: all channels of the mask, in the ALL row's mode.
  LinkItem mask;
  mask.data[0] = 0x05;
  mask.count = 2;
  EXPECT_EQ(Post({RequestHeader(1, 1, 3), Motion(900, 30), mask}), 1);
  EXPECT_NE(Log().find("module 1 (id 3) channel 2 moves to 900 (speed 30)"), std::string::npos);

  // Store frame 7 in module 1: channel 0 in time mode, channel 1 at full speed, the rest off.
  std::vector<LinkItem> store = {RequestHeader(7, 1, 5), ZeroItem(4), Byte(0), Motion(1200, 500), Byte(2),
                                 Motion(1800, 0)};
  for (int ch = 2; ch < 16; ++ch) store.push_back(Byte(3));
  EXPECT_EQ(Post(store), 1);

  LinkItem frames[64];
  ASSERT_TRUE(link_->ReadFrameFromModule(7, 1, frames));
  const LinkItem* mine = frames + 32;
  EXPECT_EQ(mine[0].count, 1);
  EXPECT_EQ(mine[0].data[0], 0);
  EXPECT_EQ(mine[1].count, 4);
  EXPECT_EQ(mine[1].data[0] | (mine[1].data[1] << 8), 1200);
  EXPECT_EQ(mine[1].data[2] | (mine[1].data[3] << 8), 500);
  EXPECT_EQ(mine[2].data[0], 2);
  EXPECT_EQ(mine[3].data[0] | (mine[3].data[1] << 8), 1800);
  EXPECT_EQ(mine[4].data[0], 3);
  EXPECT_EQ(frames[0].count, 0);  // the other module's half stays as it was

  // Offsets: set channel 5 of module 0 to -5, then read all sixteen in four items.
  EXPECT_EQ(Post({RequestHeader(5, 0, 8, static_cast<std::uint8_t>(-5)), ZeroItem(4)}), 1);
  EXPECT_EQ(Post({RequestHeader(0, 0, 9), ZeroItem(4)}), 1);
  LinkItem offsets[4];
  ASSERT_EQ(link_->WaitLinkReply(offsets, 4), 1);
  EXPECT_EQ(offsets[1].count, 4);
  EXPECT_EQ(static_cast<std::int8_t>(offsets[1].data[1]), -5);
  EXPECT_EQ(offsets[0].data[0], 0);
  EXPECT_TRUE(ui_.Errors().empty());
}

TEST_F(RobotLinkTest, ConnectWithoutAnImageForTheBoardNamesItsId) {
  struct Case {
    const char* id;
    int shown;
  };
  for (const Case& c : {Case{"3", 3}, Case{"bad", -1}}) {
    ui_.boxes.clear();
    fs::remove(temp_.Path() + "ServoUI3.MTP");
    StartBoard({"--id", c.id});
    EXPECT_FALSE(link_->ConnectServoManager()) << c.id;
    ASSERT_EQ(ui_.boxes.size(), 1u) << c.id;
    EXPECT_EQ(ui_.boxes[0], std::make_pair(36879u, c.shown)) << c.id;
    EXPECT_FALSE(link_->DeviceOpen()) << c.id;
  }
  // EnsureServoManager adds its own box.
  ui_.boxes.clear();
  EXPECT_FALSE(link_->EnsureServoManager());
  ASSERT_EQ(ui_.boxes.size(), 2u);
  EXPECT_EQ(ui_.boxes[1].first, 36875u);
}

TEST_F(RobotLinkTest, AlarmsShowTheirTextAndTimeoutAndErrorCloseTheLink) {
  struct Case {
    const char* alarm;
    const char* text;
    bool linkStays;
  };
  for (const Case& c : {Case{"T:0", "Module Timeout!", false}, Case{"E:0", "Module Error!", false},
                        Case{"R:0", "Module Reset!", true}}) {
    StartBoard({"--alarm", c.alarm});
    ASSERT_TRUE(link_->ConnectServoManager()) << c.alarm;
    {
      std::lock_guard lock(ui_.mutex);
      ui_.workerErrors.clear();
    }
    // The alarm comes after the request was taken: the move itself succeeds.
    EXPECT_EQ(Post({RequestHeader(0, 0, 0), Motion(1000, 10)}), 1) << c.alarm;
    // The next request meets the alarm's outcome.
    const int next = Post({RequestHeader(1, 0, 0), Motion(1100, 10)});
    EXPECT_EQ(next, c.linkStays ? 1 : 0) << c.alarm;
    const auto errors = ui_.Errors();
    ASSERT_FALSE(errors.empty()) << c.alarm;
    EXPECT_EQ(errors[0], c.text) << c.alarm;
    EXPECT_EQ(link_->DeviceOpen(), c.linkStays) << c.alarm;
    link_->ReleaseDeviceForIde();
  }
}

TEST_F(RobotLinkTest, StopModeLeavesTheDeviceOpenAndRequestsAnswerAtOnceUntilTheNextLink) {
  StartBoard({});
  link_->SetStopMode(true);
  ASSERT_TRUE(link_->ConnectServoManager());
  EXPECT_TRUE(link_->DeviceOpen());
  EXPECT_FALSE(link_->WorkerRunning());
  EXPECT_EQ(ui_.waits, std::vector<unsigned>{135});
  EXPECT_EQ(Post({RequestHeader(0, 0, 0), Motion(1000, 10)}), 0);
  LinkItem reply[1];
  EXPECT_EQ(link_->WaitLinkReply(reply, 1), 0);
  EXPECT_EQ(link_->ReadModuleVersion(0), "0000");
  EXPECT_TRUE(link_->EnsureServoManager());
  EXPECT_NE(Log().find("servo stop image: every channel released"), std::string::npos);
  EXPECT_FALSE(link_->WorkerRunning());

  // Out of stop mode the next request finds the servo manager running again.
  link_->SetStopMode(false);
  ASSERT_TRUE(link_->EnsureServoManager());
  EXPECT_TRUE(link_->WorkerRunning());
  EXPECT_EQ(ui_.connected, 1);
  EXPECT_EQ(Post({RequestHeader(0, 0, 0), Motion(1000, 10)}), 1);
  link_->ReleaseDeviceForIde();
  EXPECT_FALSE(link_->DeviceOpen());
}

TEST_F(RobotLinkTest, TheIdesReleaseRequestStopsTheWorkerAndClosesTheLink) {
  StartBoard({});
  ASSERT_TRUE(link_->ConnectServoManager());
  KitSelection kit;
  CServoSheet sheet(kit, [this] { link_->ReleaseDeviceForIde(); });
  ASSERT_NE(sheet.MessageHandle(), 0u);
  const plat::msg::Handle editor = plat::msg::FindWindow(kEditorClass, kEditorTitle);
  ASSERT_EQ(editor, sheet.MessageHandle());

  // The IDE sends its request while the editor awaits a reply.
  std::atomic<bool> answered{false};
  std::thread ide;
  ui_.onPump = [&] {
    if (ide.joinable()) return;
    ide = std::thread([&] {
      const std::uint8_t nothing[2] = {0, 0};
      plat::msg::SendCopyData(editor, 0, kUsbReleaseRequestWord, nothing, 2, std::chrono::milliseconds(10000));
      answered = true;
    });
  };
  EXPECT_EQ(Post({RequestHeader(0, 0, 6), ZeroItem(4)}), 1);
  LinkItem frame[32];
  EXPECT_EQ(link_->WaitLinkReply(frame, 32), 0);
  ide.join();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(link_->DeviceOpen());
  EXPECT_FALSE(link_->WorkerRunning());
  EXPECT_EQ(link_->PostLinkRequest(frame, 1, std::chrono::milliseconds(1000)), 0);
  EXPECT_TRUE(ui_.Errors().empty());
}

TEST_F(RobotLinkTest, AReplyAwaitedWhileTheManagerWantsInputFailsTheLink) {
  StartBoard({});
  ASSERT_TRUE(link_->ConnectServoManager());
  LinkItem reply[1];
  EXPECT_EQ(link_->WaitLinkReply(reply, 1), 0);
  const auto errors = ui_.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Failed to communicate with servo server");
  EXPECT_FALSE(link_->DeviceOpen());
}

TEST_F(RobotLinkTest, ARequestNotTakenInTimeFailsAndAStuckWorkerIsStillJoined) {
  StartBoard({});
  ASSERT_TRUE(link_->ConnectServoManager());
  // The board stops answering: the worker hangs in a read until the transport gives up.
  ASSERT_EQ(::kill(board_->Pid(), SIGSTOP), 0);
  std::vector<LinkItem> move = {RequestHeader(0, 0, 0), Motion(1000, 10)};
  EXPECT_EQ(link_->PostLinkRequest(move.data(), 2, std::chrono::milliseconds(20)), 0);
  link_->ReleaseDeviceForIde();
  EXPECT_FALSE(link_->WorkerRunning());
  EXPECT_FALSE(link_->DeviceOpen());
  ::kill(board_->Pid(), SIGCONT);
  // The link connects again afterwards.
  StartBoard({});
  EXPECT_TRUE(link_->ConnectServoManager());
}

// A board that runs a script of our own, with debug information to match, so
// that the servo manager's side can misbehave: a reply record of 20 bytes and
// one record more than the caller asked for.
TEST_F(RobotLinkTest, ALongReplyRecordIsCutAndAnExtraOneDroppedBothLogged) {
  const std::string folder = endpoints_.Path();
  setenv("TMP", folder.c_str(), 1);
  catalog::InitialGlobalLists();
  catalog::CreateDebugInfo(1, 0, u"request", u"array 4");
  catalog::CreateDebugInfo(2, 1, u"first,second", u"array 4,array 4");
  catalog::CreateDebugInfo(3, 0, u"motion", u"array 4");
  catalog::CreateDebugInfo(4, 1, u"version", u"string 8");
  ASSERT_EQ(catalog::SaveGlobalList(catalog::kDebugInfoList), 0);
  unsetenv("TMP");
  ASSERT_EQ(catalog::LoadDebugInfoEx(false, folder + "Debug.tmp"), 1);

  std::ofstream(folder + "board.script") << "id 1\nin 4\nid 3\nin 4\nid 4\nout \"0045\" 00 00 00 00\n"
                                            "id 1\nin 4\nid 3\nin 4\n"
                                            "id 2\nout 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13\n"
                                            "out 05 06\nid 1\nin 4\n";
  // Any image that is not a servo manager's runs the script.
  std::ofstream(temp_.Path() + "ServoUI0.MTP", std::ios::binary) << std::string(servoimage::kMinImageFileSize, 'x');
  StartBoard({"--script", folder + "board.script"});
  link_->SetModule1InUse(false);  // the script answers one version request
  ASSERT_TRUE(link_->ConnectServoManager());
  EXPECT_EQ(ui_.version, "0045");

  EXPECT_EQ(Post({RequestHeader(0, 0, 9), ZeroItem(4)}), 1);
  LinkItem reply[1];
  ASSERT_EQ(link_->WaitLinkReply(reply, 1), 1);
  EXPECT_EQ(reply[0].count, kLinkItemBytes);
  EXPECT_EQ(reply[0].data[15], 0x0F);
  std::lock_guard lock(ui_.mutex);
  EXPECT_TRUE(ui_.output.contains("Reply record of 20 bytes cut to 16")) << ui_.output.toStdString();
  EXPECT_TRUE(ui_.output.contains("Reply record beyond the 1 expected dropped")) << ui_.output.toStdString();
  EXPECT_TRUE(ui_.workerErrors.empty());
}

TEST_F(RobotLinkTest, AStatementWithoutDebugInformationFailsTheLink) {
  std::ofstream(endpoints_.Path() + "board.script") << "id 99\n";
  std::ofstream(temp_.Path() + "ServoUI0.MTP", std::ios::binary) << std::string(servoimage::kMinImageFileSize, 'x');
  StartBoard({"--script", endpoints_.Path() + "board.script"});
  EXPECT_TRUE(link_->ConnectServoManager());  // the version read fails, not the connect
  EXPECT_EQ(ui_.version, "0000");
  const auto errors = ui_.Errors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Invalid debug info");
  EXPECT_FALSE(link_->DeviceOpen());
}

// The simulated board knows the servo manager's statements by their ids: they
// must be the ids the build gave them.
TEST(ServoManagerDebugInfo, TheSimulatedBoardsIdsAreTheBuiltProgramsStatements) {
  ASSERT_EQ(catalog::LoadDebugInfoEx(false, std::string(STAGE_DIR) + "/Lib/debug.tmp"), 1);
  struct Case {
    int id;
    int kind;
    const char16_t* command;
  };
  namespace id = simboard::servo_id;
  const Case cases[] = {
      {id::kRequest, 0, u"request"},        {id::kMoveOne, 0, u"motion"},
      {id::kMoveAll, 0, u"motion,mask"},    {id::kFrameHead, 0, u"motion"},
      {id::kFrameMode, 0, u"mode"},         {id::kFrameMotion, 0, u"motion"},
      {id::kReadFrameHead, 0, u"motion"},   {id::kReadFrameMode, 1, u"mode"},
      {id::kReadFrameMotion, 1, u"motion"}, {id::kOffsetsHead, 0, u"motion"},
      {id::kOffsetsOut, 1, u"offsets0"},    {id::kOffsetsOut + 1, 1, u"offsets1"},
      {id::kOffsetsOut + 2, 1, u"offsets2"}, {id::kOffsetsOut + 3, 1, u"offsets3"},
      {id::kVersionHead, 0, u"motion"},     {id::kVersionOut, 1, u"version"},
      {id::kOtherHead, 0, u"motion"},       {id::kAlarmT, 1, u"\"T\""},
      {id::kAlarmE, 1, u"\"E\""},           {id::kAlarmR, 1, u"\"R\""},
  };
  for (const Case& c : cases) {
    std::int32_t kind = -1;
    EXPECT_EQ(std::u16string(catalog::GetDebugCommand(static_cast<std::uint16_t>(c.id), &kind)), c.command) << c.id;
    EXPECT_EQ(kind, c.kind) << c.id;
  }
}

// --- the link's windows ------------------------------------------------------

TEST(QtRobotLinkUiTest, WorkerBoxesComeUpOnTheGuiThreadAndBoxesCarryTheBoardId) {
  plat::qt::test::ScopedPrompts prompts;
  QtRobotLinkUi ui;
  std::thread worker([&] { ui.ShowWorkerError(QStringLiteral("Module Timeout!")); });
  worker.join();
  EXPECT_TRUE(prompts.prompts->shown.empty());  // handed over, not shown from the worker
  QCoreApplication::processEvents();
  ASSERT_EQ(prompts.prompts->shown.size(), 1u);
  EXPECT_EQ(prompts.prompts->shown[0].caption, "Error");
  EXPECT_EQ(prompts.prompts->shown[0].text, "Module Timeout!");

  ui.ShowStringBox(36879, 3);
  ASSERT_EQ(prompts.prompts->shown.size(), 2u);
  EXPECT_EQ(prompts.prompts->shown[1].caption, "KinemoraIII");
  EXPECT_EQ(prompts.prompts->shown[1].text, "Servo Manager for the TPX ID not supported yet (3).");
}

TEST(QtRobotLinkUiTest, TheFrameTransferWaitShowsItsFrameAndItsCancelOnlyClearsTheFlag) {
  QtRobotLinkUi ui;
  bool cancelled = false;
  ui.onCancelTransfer = [&] { cancelled = true; };
  ui.ShowWait(112, 7);
  QDialog* wait = ui.WaitDialog();
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->objectName(), "153");
  EXPECT_EQ(wait->findChild<QLabel*>("1475")->text(), "Send Frame 7 to PC...");
  motion::test::SaveShot(wait, "frame_transfer_wait.png");
  wait->findChild<QPushButton*>("1476")->click();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(wait->isVisible());
  ui.CloseWait();
  EXPECT_EQ(ui.WaitDialog(), nullptr);

  ui.ShowWait(108, 0);
  EXPECT_EQ(ui.WaitDialog()->objectName(), "145");
  EXPECT_EQ(ui.WaitDialog()->findChild<QLabel*>("1268")->text(), "Download servo manager...");
}

// A click on the sheet while a request runs (its box up) would start a second
// request that takes the link from under the first: every wait box of a
// request holds the input.
TEST(QtRobotLinkUiTest, NoClickOnTheSheetStartsACommandWhileAWaitBoxStands) {
  test::ClickingUser user(QStringLiteral("Adjust Offset"));
  ASSERT_TRUE(user.Shown());
  QtRobotLinkUi ui(&user.sheet);
  for (unsigned id : {108u, 112u, 146u}) {
    SCOPED_TRACE(id);
    ui.ShowWait(id, 0);
    user.Click();
    EXPECT_EQ(user.started, 0) << "a command started under the box";
    ui.CloseWait();
  }
  QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeModalWidget(), static_cast<QWidget*>(nullptr), 5000);
  user.Click();
  EXPECT_EQ(user.started, 1);
}

// A wait box is drawn before the request it stands for blocks the thread:
// shown but never painted, the user would see nothing while waiting.
TEST(QtRobotLinkUiTest, AWaitBoxIsPaintedBeforeItsRequestStarts) {
  struct PaintSeen : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted << watched->objectName();
      return false;
    }
    QStringList painted;
  } seen;
  qApp->installEventFilter(&seen);
  QtRobotLinkUi ui;
  for (unsigned id : {108u, 112u}) {
    SCOPED_TRACE(id);
    seen.painted.clear();
    ui.ShowWait(id, 1);
    ASSERT_NE(ui.WaitDialog(), nullptr);
    EXPECT_TRUE(seen.painted.contains(ui.WaitDialog()->objectName()));
    ui.CloseWait();
  }
  qApp->removeEventFilter(&seen);
}

// The connect message starts the page's own requests: it waits while a
// request runs, in its reply wait or under its box, and comes once after.
TEST(QtRobotLinkUiTest, TheConnectMessageWaitsForTheRequestUnderWay) {
  QtRobotLinkUi ui;
  int connects = 0;
  ui.onConnected = [&] { ++connects; };
  ui.ShowWait(146, 0);
  ui.PostConnected();
  ui.PumpEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(connects, 0) << "handled under the request's box";
  ui.CloseWait();
  ui.PostConnected();  // a second connect meanwhile: still one message
  QCoreApplication::processEvents();
  EXPECT_EQ(connects, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(connects, 1);
}

// A connect reads the modules' versions over the link it has just made: a
// click on the sheet meanwhile would start a request inside that read.
TEST_F(RobotLinkTest, NoClickOnTheSheetStartsACommandWhileAConnectReadsTheVersions) {
  StartBoard({"--servo-version", "0045,0047"});
  plat::qt::test::ScopedPrompts prompts;
  test::ClickingUser user(QStringLiteral("Adjust Offset"));
  ASSERT_TRUE(user.Shown());
  QtRobotLinkUi qtUi(&user.sheet);
  link_->SetUi(&qtUi);
  user.StartClicking();
  const bool connected = link_->ConnectServoManager();
  user.StopClicking();
  link_->SetUi(&ui_);
  ASSERT_TRUE(connected);
  EXPECT_EQ(link_->ModuleVersion(1), 47);
  EXPECT_GT(user.clicks, 0);
  EXPECT_EQ(user.started, 0) << "a command started during the connect";
  EXPECT_TRUE(prompts.prompts->shown.empty());
}

// An event handled while the link's wait box paints (a repeating arrow, a
// message) asks for a request: it would start inside the connect, so it is
// refused without a word and the connect goes on alone.
TEST_F(RobotLinkTest, NoRequestStartsInsideAnother) {
  StartBoard({});
  plat::qt::test::ScopedPrompts prompts;
  QWidget sheet;
  sheet.show();
  QtRobotLinkUi qtUi(&sheet);
  link_->SetUi(&qtUi);
  std::optional<bool> nested;
  QTimer::singleShot(0, [&] { nested = link_->EnsureServoManager(); });
  const bool connected = link_->EnsureServoManager();
  link_->SetUi(&ui_);
  EXPECT_TRUE(connected);
  ASSERT_TRUE(nested.has_value()) << "no event came during the connect";
  EXPECT_FALSE(*nested);
  EXPECT_EQ(simboard::testing::CompletedDownloads(Log()), 1u);
  EXPECT_TRUE(prompts.prompts->shown.empty());
  EXPECT_EQ(Post({RequestHeader(3, 0, 0), Motion(1500, 200)}), 1);
}

// --- preparing the copies -------------------------------------------------

class ServoImagePreparation : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.Create(fs::temp_directory_path().string()));
    ASSERT_TRUE(temp_.Create(fs::temp_directory_path().string()));
    fs::create_directory(program_.Path() + "Lib");
  }
  // An image of `size` bytes whose byte i is i * 7 mod 251 (so no place holds an id by chance).
  void AddImage(const std::string& name, std::size_t size = servoimage::kMinImageFileSize + 21) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 % 251);
    std::ofstream(program_.Path() + "Lib/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  ServoImageJob Job() {
    return {program_.Path(), temp_.Path(), 5, 9, [this](unsigned id) { messages.push_back(id); }};
  }

  ServoTempFolder program_, temp_;
  std::vector<unsigned> messages;
};

TEST_F(ServoImagePreparation, TenCopiesCarryExactlyThePatchedBytesAndTheLibKeepsItsImages) {
  for (int board = 0; board < 5; ++board) {
    AddImage("ServoUI" + std::to_string(board) + ".MTP");
    AddImage("ServoStop" + std::to_string(board) + ".MTP");
  }
  std::map<std::string, Bytes> before;
  for (const auto& entry : fs::directory_iterator(program_.Path() + "Lib"))
    before[entry.path().filename().string()] = ReadAll(entry.path().string());

  ASSERT_TRUE(PrepareServoManagerImages(Job()));
  EXPECT_TRUE(messages.empty());
  int copies = 0;
  for (const auto& [name, original] : before) {
    EXPECT_EQ(ReadAll(program_.Path() + "Lib/" + name), original) << name;
    const Bytes copy = ReadAll(temp_.Path() + name);
    ASSERT_EQ(copy.size(), original.size()) << name;
    ++copies;
    const bool ui = name.rfind("ServoUI", 0) == 0;
    Bytes expected = original;
    expected[0x7F8] = 40;
    expected[0x7FA] = 72;
    if (ui) {
      EXPECT_EQ(copy[0x1123], 5) << name;
      EXPECT_EQ(copy[0x2713], 9) << name;
    } else {
      expected[0x843] = 5;
      expected[0x84F] = 9;
    }
    for (const auto& place : servoimage::PatchPlaces(ui ? servoimage::ImageKind::Ui : servoimage::ImageKind::Stop))
      expected[place.offset] = servoimage::PlaceByte(place, 5, 9);
    EXPECT_EQ(std::mismatch(copy.begin(), copy.end(), expected.begin()).first - copy.begin(),
              static_cast<std::ptrdiff_t>(copy.size()))
        << name;
  }
  EXPECT_EQ(copies, 10);
}

TEST_F(ServoImagePreparation, MissingKindsShortImagesAndStuckCopiesFail) {
  // UI images but no stop image: false without a message.
  AddImage("ServoUI0.MTP");
  EXPECT_FALSE(PrepareServoManagerImages(Job()));
  EXPECT_TRUE(messages.empty());

  // A stop copy that cannot be replaced (a folder stands in its place): message 146.
  AddImage("ServoStop0.MTP");
  fs::create_directory(temp_.Path() + "ServoStop0.MTP");
  EXPECT_FALSE(PrepareServoManagerImages(Job()));
  EXPECT_EQ(messages, std::vector<unsigned>{146});
  fs::remove(temp_.Path() + "ServoStop0.MTP");

  // An image too short to hold the places is refused with its kind's message.
  messages.clear();
  AddImage("ServoUI0.MTP", servoimage::kMinImageFileSize - 1);
  EXPECT_FALSE(PrepareServoManagerImages(Job()));
  EXPECT_EQ(messages, std::vector<unsigned>{37120});
  EXPECT_EQ(ReadAll(temp_.Path() + "ServoUI0.MTP").size(), servoimage::kMinImageFileSize - 1);
}

TEST(ServoTempFolderTest, IsPrivateAndGoesAwayWithItsCopies) {
  std::string path;
  {
    ServoTempFolder folder;
    ASSERT_TRUE(folder.Create(fs::temp_directory_path().string()));
    path = folder.Path();
    EXPECT_NE(path.find("/~KNM"), std::string::npos);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all);
    std::ofstream(path + "ServoUI0.MTP") << "x";
  }
  EXPECT_FALSE(fs::exists(path));
}

// The folder of an editor killed outright goes when the next editor makes
// its own; a running editor's folder stays.
TEST(ServoTempFolderTest, AKilledEditorsFolderGoesAtTheNextCreate) {
  const fs::path parent = fs::temp_directory_path() / ("knm-sweep-" + std::to_string(::getpid()));
  fs::remove_all(parent);
  fs::create_directory(parent);
  fs::permissions(parent, fs::perms::owner_all);
  const auto editor = [&](bool endAtOnce) {
    return plat::testing::StartRunInChild(
        [&] {
          auto* folder = new ServoTempFolder;  // never destroyed: the process ends without its clean-up
          if (!folder->Create(parent.string())) return std::string();
          std::ofstream(folder->Path() + "ServoUI0.MTP") << "x";
          return folder->Path();
        },
        endAtOnce);
  };
  // The running one first: an editor's Create sweeps what a killed one left.
  const plat::testing::RunInChild running = editor(false);
  const plat::testing::RunInChild killed = editor(true);
  ASSERT_FALSE(killed.path.empty());
  ASSERT_FALSE(running.path.empty());
  ASSERT_EQ(::waitpid(killed.pid, nullptr, 0), killed.pid);
  ::close(killed.release);
  ASSERT_TRUE(fs::exists(killed.path + "ServoUI0.MTP"));
  {
    ServoTempFolder next;
    ASSERT_TRUE(next.Create(parent.string()));
    EXPECT_FALSE(fs::exists(killed.path)) << "the killed editor's folder stays";
    EXPECT_TRUE(fs::exists(running.path + "ServoUI0.MTP")) << "a running editor's folder went";
  }
  ::close(running.release);
  ASSERT_EQ(::waitpid(running.pid, nullptr, 0), running.pid);
  fs::remove_all(parent);
}

}  // namespace
}  // namespace motion
