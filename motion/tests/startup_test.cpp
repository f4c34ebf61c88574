/*
 * Drives the editor's start-up under test: a StartUpDriver polls for the active modal widget and
 * answers each dialog through a handler keyed by its object name, while CKinemoraApp::InitInstance
 * runs its modal loops. Handlers press buttons whose object names are control numbers, through
 * Click. Each test then checks what the app reports (kit index, selection, pack, sheet shown) and
 * what the program folder fixture holds, such as Preset.ini. Further tests start the built editor
 * as a second process, send copy-data messages to a sheet's message window from another thread,
 * and install the resource pack directly.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <sys/stat.h>

#include "app/kinemora_app.h"
#include "app/servo_sheet.h"
#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "common/resource_pack.h"
#include "motion_fixture.h"
#include "platform/message.h"
#include "platform/toolreport.h"

namespace motion {
namespace {

using namespace std::chrono_literals;

// Answers the dialogs of one start-up by their names and records which came.
class StartUpDriver {
 public:
  using Handler = std::function<void(QWidget*)>;
  // The timer starts at once, so the driver must exist before InitInstance opens its first dialog.
  // Its ticks are served by whatever event loop is running, including the modal loops of the
  // dialogs it answers.
  explicit StartUpDriver(std::map<QString, Handler> handlers) : handlers_(std::move(handlers)) {
    // Each 5 ms tick looks at the top modal widget once.
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  // Object names of the modal widgets in the order they became active; a widget that stays active
  // over many ticks is recorded once, through last_.
  std::vector<QString> seen;

 private:
  // A tick with no visible modal widget, or the one already handled, only checks the deadline. On
  // expiry it reports the stall, stops polling and closes a stuck dialog with done(0), so
  // InitInstance can return and the test ends instead of hanging. The deadline runs from
  // construction and is never renewed, so it bounds the whole start-up, not each dialog.
  void Poll() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible() || w == last_) {
      if (deadline_.hasExpired()) {
        ADD_FAILURE() << "start-up stalled at " << (w ? w->objectName().toStdString() : "none") << " seen " << seen.size();
        timer_.stop();
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(0);
      }
      return;
    }
    // Set before the handler runs: a handler that runs its own event loop, as SecondEditorEnds
    // does, lets the timer fire again while this widget is still active, and the w == last_ test
    // keeps it from being handled twice.
    last_ = w;
    seen.push_back(w->objectName());
    auto it = handlers_.find(w->objectName());
    // A widget with no handler is only recorded; it stays open until the deadline closes it.
    if (it != handlers_.end()) it->second(w);
  }
  std::map<QString, Handler> handlers_;
  QTimer timer_;
  QPointer<QWidget> last_;  // a later dialog may take the address of one that has gone
  QDeadlineTimer deadline_{20000};
};

// Buttons are found by object name, the control number as decimal text; control 2 finds the child
// named "2". ASSERT_NE in a void function only returns from Click, so a missing button fails the
// test while the handler goes on to its next click.
void Click(QWidget* dialog, int control) {
  auto* button = dialog->findChild<QAbstractButton*>(QString::number(control));
  ASSERT_NE(button, nullptr) << control;
  button->click();
}

// Picks the given button, then presses control 1 to close the kit dialog.
StartUpDriver::Handler ChooseKit(int button) {
  return [button](QWidget* w) {
    Click(w, button);
    Click(w, 1);
  };
}

// Control 2 is the only visible push button the sheet has outside its pages, as
// TheSheetShowsTwoPagesAndOnlyExit checks.
void LeaveSheet(QWidget* w) { Click(w, 2); }

struct VersionRun {
  // Whether the fixture installs the resource pack.
  bool pack;
  const char* preset;  // Preset.ini, or null for none
  int versionButton;   // what the version dialog is answered with
  // Whether control 1500 is pressed in the version dialog before the version button.
  bool always;
  // Whether dialog 157 is expected exactly once.
  bool asked;
  // Expected KitIndex() and Selection().kit.
  int kit;
  // Whether Preset.ini is expected to hold RobV2=1 afterwards.
  bool writesRobV2;
};

class StartUpTest : public ::testing::TestWithParam<VersionRun> {
 protected:
  test::ProgramFolderFixture folder;
};

// Each run chooses kit button 1506 and leaves the sheet; the checks cover whether the version
// dialog came, the kit start-up settled on and whether Preset.ini gained RobV2=1.
TEST_P(StartUpTest, TheRobotKitSettlesItsVersion) {
  const VersionRun& run = GetParam();
  folder.AddServoLib();
  if (run.pack) folder.AddPack();
  if (run.preset) folder.WriteFile("Preset.ini", run.preset);
  StartUpDriver driver({{"156", ChooseKit(1506)},
                        {"157",
                         [&](QWidget* w) {
                           if (run.always) Click(w, 1500);
                           Click(w, run.versionButton);
                         }},
                        {"ServoSheet", LeaveSheet}});
  CKinemoraApp app;
  // A false return is expected even when the sheet was shown.
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.PackInstalled(), run.pack);
  EXPECT_EQ(std::count(driver.seen.begin(), driver.seen.end(), "157") == 1, run.asked);
  EXPECT_TRUE(app.SheetShown());
  EXPECT_EQ(app.KitIndex(), run.kit);
  EXPECT_EQ(app.Selection().kit, run.kit);
  EXPECT_EQ(folder.ReadFile("Preset.ini").contains("RobV2=1"), run.writesRobV2);
  app.ExitInstance(0);
  // After ExitInstance no resource pack remains installed, whatever run.pack was.
  EXPECT_FALSE(ResourcePackInstalled());
}

// Reading a row: {true, nullptr, 1516, false, true, 3, false} installs the pack with no
// Preset.ini, answers 1516 and expects the dialog once, kit 3 and no RobV2=1; the same with 1517
// gives kit 6. With RobV2=1 already stored the dialog never comes and kit 6 follows; without the
// pack it never comes either.
INSTANTIATE_TEST_SUITE_P(
    Runs, StartUpTest,
    ::testing::Values(
        // English: never asked, always version 2.
        VersionRun{false, nullptr, 1516, false, false, 6, false},
        VersionRun{true, nullptr, 1516, false, true, 3, false},
        VersionRun{true, nullptr, 1517, false, true, 6, false},
        VersionRun{true, "[Setting]\r\nRobV2=0\r\n", 1517, true, true, 6, true},
        VersionRun{true, "[Setting]\r\nRobV2=1\r\n", 1516, false, false, 6, true},
        VersionRun{false, "[Setting]\r\nRobV2=0\r\n", 1516, false, false, 6, false}));

// Two start-ups in one folder: the first ticks 1500 and answers 1517, which stores RobV2=1, so the
// second sees no version dialog and still lands on kit 6.
TEST(StartUp, AlwaysVersion2IsNotAskedAgain) {
  test::ProgramFolderFixture folder;
  folder.AddServoLib();
  folder.AddPack();
  for (int run = 0; run < 2; ++run) {
    StartUpDriver driver({{"156", ChooseKit(1506)},
                          {"157",
                           [](QWidget* w) {
                             Click(w, 1500);
                             // With 1500 ticked, button 1516 is disabled, leaving 1517 as the only
                             // choice.
                             EXPECT_FALSE(w->findChild<QPushButton*>("1516")->isEnabled());
                             test::SaveShot(w, "version_chinese.png");
                             Click(w, 1517);
                           }},
                          {"ServoSheet", LeaveSheet}});
    CKinemoraApp app;
    app.InitInstance();
    app.ExitInstance(0);
    // Dialog 157 once on the first pass, none on the second.
    EXPECT_EQ(std::count(driver.seen.begin(), driver.seen.end(), "157"), run == 0 ? 1 : 0) << run;
    EXPECT_EQ(app.KitIndex(), 6);
  }
  // The preset holds exactly this text, with CRLF line ends.
  EXPECT_EQ(folder.ReadFile("Preset.ini"), "[Setting]\r\nRobV2=1\r\n");
}

// The same start-up with and without the pack, choosing kit button 1508; the sheet handler records
// page captions and exit text while the sheet is up, and they are compared after ExitInstance.
TEST(StartUp, TheSheetShowsTwoPagesAndOnlyExit) {
  for (bool pack : {false, true}) {
    test::ProgramFolderFixture folder;
    folder.AddServoLib();
    folder.AddPictures();
    if (pack) folder.AddPack();
    QString exitText;
    QStringList captions;
    StartUpDriver driver({{"156", ChooseKit(1508)},
                          {"ServoSheet", [&](QWidget* w) {
                             auto* sheet = static_cast<CServoSheet*>(w);
                             EXPECT_EQ(sheet->windowTitle(), "Brisvane Motion Editor");
                             for (int i = 0; i < sheet->Pages()->count(); ++i) captions << sheet->Pages()->tabText(i);
                             QStringList visibleButtons;
                             for (QPushButton* b : sheet->findChildren<QPushButton*>())
                               if (b->isVisible() && !sheet->Pages()->isAncestorOf(b)) visibleButtons << b->objectName();
                             EXPECT_EQ(visibleButtons, QStringList{"2"});
                             exitText = sheet->findChild<QPushButton*>("2")->text();
                             // While the sheet is open, a window of class #32770 with the sheet's
                             // title can be found through plat::msg; the second-editor tests rely
                             // on this.
                             EXPECT_NE(plat::msg::FindWindow("#32770", "Brisvane Motion Editor"), 0);
                             test::SaveShot(sheet, pack ? "sheet_chinese.png" : "sheet_english.png");
                             LeaveSheet(w);
                           }}});
    CKinemoraApp app;
    app.InitInstance();
    app.ExitInstance(0);
    // Kit button 1508 settles on kit index 4 with moduleId1 1.
    EXPECT_EQ(app.KitIndex(), 4);
    EXPECT_EQ(app.Selection().moduleId1, 1);
    // Start-up leaves a ServoFrame directory in the program folder.
    EXPECT_TRUE(IsDirectory(folder.Path("ServoFrame")));
    if (pack) {
      EXPECT_EQ(exitText, QString::fromUtf8("退出"));
      EXPECT_EQ(captions, (QStringList{QString::fromUtf8("设置舵机帧位置"), QString::fromUtf8("设置连续帧")}));
    } else {
      EXPECT_EQ(exitText, "Exit");
      EXPECT_EQ(captions, (QStringList{"Set Servo Frame Position", "Set Continuous Frames"}));
    }
    // The sheet's window is gone with it.
    EXPECT_EQ(plat::msg::FindWindow("", "Brisvane Motion Editor"), 0);
  }
}

// A message folder open to every user may hold another user's windows: the
// editor says so and ends before it looks for a window or opens one.
TEST(StartUp, AMessageFolderOpenToOthersIsRefusedWithAMessage) {
  test::ProgramFolderFixture folder;
  const auto endpoints = plat::msg::UsableEndpointFolder();
  ASSERT_TRUE(endpoints);
  // Mode 0777 opens the folder to every user; it is put back to 0700 as soon as InitInstance
  // returns, before any later check can stop the test.
  ASSERT_EQ(::chmod(endpoints->c_str(), 0777), 0);
  CKinemoraApp app;
  EXPECT_FALSE(app.InitInstance());
  ::chmod(endpoints->c_str(), 0700);
  EXPECT_FALSE(app.SheetShown());
  // Exactly one prompt, whose text names the folder.
  ASSERT_EQ(folder.prompts.prompts->shown.size(), 1u);
  EXPECT_TRUE(folder.prompts.prompts->shown[0].text.contains(QString::fromStdString(*endpoints)))
      << folder.prompts.prompts->shown[0].text.toStdString();
}

// Rejecting dialog 156 ends start-up with no sheet and no prompt.
TEST(StartUp, CancelInThePresetDialogEndsWithoutTheSheet) {
  test::ProgramFolderFixture folder;
  StartUpDriver driver({{"156", [](QWidget* w) { static_cast<QDialog*>(w)->reject(); }}});
  CKinemoraApp app;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_FALSE(app.SheetShown());
  EXPECT_TRUE(folder.prompts.prompts->shown.empty());
}

// Starts the built editor as a second one; true when it ended by itself with
// 0 within the limit (an editor that runs on is ended).
bool SecondEditorEnds() {
  QProcess second;
  QEventLoop loop;
  // Whichever comes first, the process finishing or the 15 s single shot, quits the loop.
  QObject::connect(&second, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(15000, &loop, &QEventLoop::quit);
  second.start(QString::fromUtf8(KINEMORA_EXE), {});
  loop.exec();
  // Still running after 15 s: it is killed and waited for up to 5 s so no process outlives the
  // test.
  if (second.state() != QProcess::NotRunning) {
    second.kill();
    second.waitForFinished(5000);
    ADD_FAILURE() << "the second editor did not end";
    return false;
  }
  // A crash or a nonzero exit code counts as not ending properly.
  return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
}

TEST(StartUp, ASecondEditorEndsAndLeavesTheFirstUntouched) {
  test::ProgramFolderFixture folder;
  folder.AddServoLib();
  int releases = 0;
  // The first editor is a bare CServoSheet shown in this process, not a full start-up; the
  // callback counts device releases, which must stay at 0 while the second editor starts and ends.
  CServoSheet first(KitSelection{}, [&] { ++releases; });
  first.show();
  ASSERT_NE(first.MessageHandle(), 0u);

  EXPECT_TRUE(SecondEditorEnds());
  EXPECT_TRUE(first.isVisible());
  EXPECT_EQ(releases, 0);
  EXPECT_EQ(plat::msg::FindWindow("#32770", "Brisvane Motion Editor"), first.MessageHandle());
}

// Whatever the first editor shows, from its first dialog to its sheet, a
// second start ends at once and the first goes on as before.
TEST(StartUp, ASecondEditorEndsWhateverTheFirstShows) {
  test::ProgramFolderFixture folder;
  folder.AddServoLib();
  folder.AddPack();  // the robot kit then asks its version
  std::vector<QString> checked;
  // Called inside each dialog's handler, so SecondEditorEnds runs its event loop while that dialog
  // is the active modal widget; afterwards the same dialog must still be visible and active.
  const auto secondStart = [&](QWidget* w) {
    EXPECT_TRUE(SecondEditorEnds()) << w->objectName().toStdString();
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), w);
    checked.push_back(w->objectName());
  };
  StartUpDriver driver({{"156",
                         [&](QWidget* w) {
                           secondStart(w);
                           ChooseKit(1506)(w);
                         }},
                        {"157",
                         [&](QWidget* w) {
                           secondStart(w);
                           Click(w, 1517);
                         }},
                        {"ServoSheet", [&](QWidget* w) {
                           secondStart(w);
                           LeaveSheet(w);
                         }}});
  CKinemoraApp app;
  EXPECT_FALSE(app.InitInstance());
  app.ExitInstance(0);
  // All three stages were reached and checked, in this order.
  EXPECT_EQ(checked, (std::vector<QString>{"156", "157", "ServoSheet"}));
  EXPECT_EQ(app.KitIndex(), 6);
}

// Three words (the USB release word from DataWord, another word and zero) are sent as copy data
// from a thread to the sheet's own handle; after each send returns the release count must already
// have risen by one, so the release comes before the answer whatever the word.
TEST(StartUp, EveryCopyDataReleasesTheDeviceBeforeItIsAnswered) {
  std::atomic<int> releases{0};
  CServoSheet sheet(KitSelection{}, [&] { ++releases; });
  const auto handle = static_cast<plat::msg::Handle>(sheet.MessageHandle());
  ASSERT_NE(handle, 0);
  const std::uint32_t words[] = {plat::report::DataWord(plat::report::kUsbRelease, plat::report::kMotionEditor),
                                 0x12345678u, 0u};
  int expected = 0;
  for (std::uint32_t word : words) {
    std::optional<std::uint32_t> result;
    int seenBeforeAnswer = -1;
    QEventLoop loop;
    // The send runs on its own thread while the main thread runs the loop, so the sheet can handle
    // the message while SendCopyData waits up to 5 s for its answer.
    std::thread ide([&] {
      const std::uint8_t zero[2] = {0, 0};
      result = plat::msg::SendCopyData(handle, handle, word, zero, sizeof zero, 5000ms);
      // Read right after the answer arrives, so it shows whether the release came first.
      seenBeforeAnswer = releases.load();
      // Queued, because the loop belongs to the main thread.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A 10 s guard in case the thread never posts its quit.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    ide.join();
    ++expected;
    // The answer is 0 for every word.
    EXPECT_EQ(result, std::optional<std::uint32_t>(0u)) << word;
    EXPECT_EQ(seenBeforeAnswer, expected) << word;
  }
}

// Without a pack the install fails and texts are English; with it the pack's texts replace English
// ones item by item, 152 is absent and 500 still reads in English; RemoveResourcePack restores
// English.
TEST(ResourcePack, ItsTextsComeFirstAndTheLanguageWordIsItsAlone) {
  test::ProgramFolderFixture folder;
  EXPECT_FALSE(InstallResourcePack(folder.Path()));
  EXPECT_TRUE(LanguageIsEnglish());
  EXPECT_EQ(LoadString(105), "Exit");

  folder.AddPack();
  ASSERT_TRUE(InstallResourcePack(folder.Path()));
  EXPECT_FALSE(LanguageIsEnglish());
  EXPECT_EQ(FindString(152), std::nullopt);
  EXPECT_EQ(LoadString(105), QString::fromUtf8("退出"));
  EXPECT_EQ(LoadString(500), "Servo Strider A");
  EXPECT_EQ(LoadString(107), QString::fromUtf8("警告！\n请确认所有舵机都处在合适的位置！"));
  EXPECT_EQ(LoadString(111), QString::fromUtf8("复位舵机服务程序失败"));
  EXPECT_EQ(DialogText(157, 1517, "Version 2"), QString::fromUtf8("版本 2"));
  // What the pack lacks falls back to English, item by item.
  EXPECT_EQ(DialogText(157, 4242, "Other"), "Other");

  RemoveResourcePack();
  EXPECT_TRUE(LanguageIsEnglish());
  EXPECT_EQ(LoadString(105), "Exit");
}

// A kinemoraiii.RCC file that is no resource file is not installed, and English stays.
TEST(ResourcePack, AFileThatIsNoPackIsIgnored) {
  test::ProgramFolderFixture folder;
  folder.WriteFile("kinemoraiii.RCC", "not a resource file");
  EXPECT_FALSE(InstallResourcePack(folder.Path()));
  EXPECT_TRUE(LanguageIsEnglish());
}

}  // namespace
}  // namespace motion
