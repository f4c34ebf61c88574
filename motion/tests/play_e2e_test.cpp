// Play and Stop on the continuous-frames page end to end: the IDE of the
// build runs beside the editor, the simulated board behind both. Play hands the
// generated program to the IDE, which builds it with the real toolchain and
// downloads it; Stop takes the board back and downloads the servo stop image.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "app/servo_sheet.h"
#include "common/motion_paths.h"
#include "continuous/servo_action_page.h"
#include "frame/editor_state.h"
#include "link/robot_link.h"
#include "link/servo_images.h"
#include "motion_fixture.h"
#include "platform/message.h"
#include "platform/process.h"
#include "simboard_process.h"

namespace motion {
namespace {

using namespace std::chrono_literals;
using test::ReadText;

constexpr auto kBuildLimit = 90s;

class QuietLinkUi : public RobotLinkUi {
 public:
  void ShowStringBox(unsigned id, int) override { boxes.push_back(id); }
  void ShowWorkerError(const QString& text) override { errors.push_back(text); }
  void ShowWait(unsigned, int) override {}
  void CloseWait() override {}
  void ShowModuleVersion(int, const QString&) override {}
  void PostConnected() override {}
  void PumpEvents() override { QCoreApplication::processEvents(); }
  void DebuggerOutput(const QString&) override {}
  std::vector<unsigned> boxes;
  std::vector<QString> errors;
};

// A download request in the board's log, of whatever length the image needs.
constexpr const char* kDownload = "  download ";

// Serves the Qt loop and this process's windows until `done` holds or the limit passes.
template <typename F>
bool WaitFor(F done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    plat::msg::Pump(20ms);
  }
  return true;
}

class PlayEndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    for (const char* name : {"tmp", "config", "servo"}) ASSERT_TRUE(QDir(work_.path()).mkpath(QString::fromLatin1(name)));
    setenv("BRIS_BOARD", "sim", 1);
    setenv("TMP", Path("tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    log_ = Path("board.log");
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(
        SIMBOARD, std::vector<std::string>{"--log", log_, "--servo-lib", std::string(STAGE_DIR) + "/Lib"});
    ASSERT_TRUE(board_->Ready()) << board_->Error();

    // The editor's link as the frame page leaves it: images ready, no device.
    ServoImageJob job{STAGE_DIR, Path("servo") + "/", 0, 1, nullptr};
    ASSERT_TRUE(PrepareServoManagerImages(job));
    RobotLink& link = RobotLink::Instance();
    link.SetUi(&ui_);
    link.SetTempFolder(Path("servo") + "/");
    usb::BoardSearch sim;
    sim.wt65f4 = sim.hid = false;
    link.SetSearch(sim);
    PublishedKitFacts() = KitFacts{{500, 500}, {1, 1}};

    plat::StartOptions options;
    options.newProcessGroup = true;
    ide_ = plat::ChildProcess::Start(std::string(STAGE_DIR) + "/BrisStudio2", "", options);
    ASSERT_TRUE(ide_.has_value());
    ASSERT_TRUE(WaitFor([] { return plat::msg::FindWindow(kIdeWindowClass, "") != 0; }, 30s))
        << "the IDE's window did not come up";
  }
  void TearDown() override {
    RobotLink::Instance().CloseRobotLink();
    RobotLink::Instance().SetUi(nullptr);
    if (ide_) ide_->Kill();
    board_.reset();
    unsetenv("BRIS_BOARD");
  }
  std::string Path(const char* name) const { return work_.filePath(QString::fromLatin1(name)).toStdString(); }

  test::ProgramFolderFixture folder_;
  QTemporaryDir work_;
  std::string log_;
  QuietLinkUi ui_;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
  std::optional<plat::ChildProcess> ide_;
};

TEST_F(PlayEndToEndTest, PlayBuildsAndDownloadsThroughTheIdeAndStopDownloadsTheStopImage) {
  KitSelection kit;
  CServoSheet sheet(kit, [] { ReleaseDeviceForIde(); });
  sheet.Pages()->setCurrentIndex(1);
  sheet.show();
  auto* page = sheet.findChild<CServoAction*>();
  ASSERT_NE(page, nullptr);
  page->InsertActionItem(1, 3, 4, 250, true, true, false);

  folder_.prompts.prompts->nextPath = work_.filePath(QStringLiteral("walk.brb"));
  page->findChild<QPushButton*>(QString::number(CServoAction::kPlayAll))->click();
  EXPECT_TRUE(folder_.prompts.prompts->shown.empty());
  ASSERT_TRUE(WaitFor([&] { return test::CountOf(ReadText(log_), kDownload) >= 1; }, kBuildLimit))
      << ReadText(log_);
  test::SaveShot(&sheet, QStringLiteral("continuous_page_played.png"));

  page->findChild<QPushButton*>(QString::number(CServoAction::kStop))->click();
  const std::string log = ReadText(log_);
  EXPECT_NE(log.find("servo stop image: every channel released"), std::string::npos) << log;
  // One request, one build: the program went down once, then the stop image.
  ASSERT_EQ(test::CountOf(log, kDownload), 2) << log;
  const std::size_t stopDownload = log.rfind(kDownload);
  EXPECT_EQ(log.find("servo manager image"), log.find("servo manager image ServoStop", stopDownload)) << log;
  EXPECT_TRUE(ui_.boxes.empty());
  EXPECT_TRUE(ui_.errors.empty());
}

}  // namespace
}  // namespace motion
