// Compile and Build as a user runs them: the IDE's frame with an example
// open, the Build command, and the real brisbc, generator, builder, tools,
// loader and the simulated board behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <fstream>

#include "build_commands.h"
#include "build_fixture.h"
#include "build_sequence.h"
#include "dialogs/output_msg_dialog.h"
#include "frame/command_table.h"
#include "frame/main_frame.h"
#include "panes/output_wnd.h"
#include "recording_prompts.h"
#include "simboard_process.h"
#include "usb/target_link.h"

namespace studio::build {
namespace {

namespace fs = std::filesystem;

// All three USB link pauses are zero, so the tests do not wait through the link's fixed delays.
constexpr usb::LinkTimings kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                     std::chrono::milliseconds(0)};

// Each test gets a scratch program folder laid out like an installation, its own config and
// temporary folders, and a shown main frame with the build commands installed. A simulated board
// process runs only when StartBoard is called.
class BuildSequenceTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The caller's value is saved for TearDown. XDG_CONFIG_HOME is then pointed at the scratch
    // config folder, where the option-file test writes the studio's settings.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = v;
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    setenv("BRIS_BOARD", "sim", 1);
    // The program folder of an installation: brisbc beside Bin, Lib, Def and Include.
    for (const auto& entry : fs::directory_iterator(STAGE_BIN)) {
      const std::string name = entry.path().filename().string();
      // The builder's INI is not linked, so nothing a build does to that name can reach the staged
      // file.
      if (name != "VK-Sorrel.INI") fs::create_symlink(entry.path(), Path("prog/Bin/" + name));
    }
    fs::create_symlink(BRISBC_PATH, Path("prog/brisbc"));
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Lib"))
      fs::copy(entry.path(), Path("prog/Lib/" + entry.path().filename().string()), fs::copy_options::recursive);
    fs::create_directories(Path("prog/Def"));
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Def"))
      fs::create_symlink(entry.path(), Path("prog/Def/" + entry.path().filename().string()));
    // Temporary files go to the scratch tmp folder, where the tests check that ~Temp.a is gone
    // after each build.
    UseTmp("tmp");
    // The private endpoint folder exists before any board starts, and TearDown resets it last.
    endpoints_.emplace();
    usb::CTargetLink::Instance().SetTimings(kNoPauses);
    usb::CTargetLink::Instance().SetSearch({false, false, true});

    frame_ = std::make_unique<CMainFrame>();
    frame_->openDocument = [this](const QString& path) { return frame_->OpenDocument(path); };
    frame_->show();
    // Installing creates the BuildSequencer as a child of the frame, which is how findChild
    // reaches it.
    InstallBuildCommands(*frame_);
    sequencer_ = frame_->findChild<BuildSequencer*>();
    ASSERT_NE(sequencer_, nullptr);
    sequencer_->SetProgramFolder(QPath("prog/"));
    // A 40-second tool wait and no pause after the compiler; the tool test shortens the wait case
    // by case.
    sequencer_->SetTimings({std::chrono::milliseconds(40000), std::chrono::milliseconds(0)});
  }
  void TearDown() override {
    // The link is closed before the frame and the board it talks to go. The environment is then
    // put back as SetUp found it.
    usb::CTargetLink::Instance().Close();
    frame_.reset();
    board_.reset();
    endpoints_.reset();
    unsetenv("BRIS_BOARD");
    if (savedConfig_) setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    ProgramFolderTest::TearDown();
  }
  void StartBoard(int id) {
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(
        SIMBOARD, std::vector<std::string>{"--id", std::to_string(id), "--log", Path("board.log")});
    // The board logs its traffic to board.log, which BoardLog reads.
    ASSERT_TRUE(board_->Ready()) << board_->Error();
  }
  std::string BoardLog() {
    // The link is closed and the board stopped before the log is read, so it holds the whole
    // session.
    usb::CTargetLink::Instance().Close();
    if (board_) board_->Stop();
    return Read("board.log");
  }
  QStringList Lines() const {
    QStringList lines;
    QListWidget* list = frame_->Output()->MessageList()->List();
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
  // Opens a source and presses Build, which returns when the command has ended.
  QStringList Build(const std::string& relative, int command = commands::kBuild) {
    // A failure to open the source, or a disabled command, comes back as a single line, so the
    // caller's assertions print the reason.
    if (!frame_->OpenDocument(QPath(relative))) return {QStringLiteral("not opened")};
    QAction* action = frame_->Command(command);
    if (!action->isEnabled()) return {QStringLiteral("command disabled")};
    // trigger runs the whole command before it returns, which the check on Running confirms.
    action->trigger();
    EXPECT_FALSE(sequencer_->Running());
    return Lines();
  }
  static std::vector<std::string> Examples() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Example"))
      if (entry.path().extension() == ".brb") names.push_back(entry.path().stem().string());
    // Sorted so the examples build in the same order on each run, and front() always names the
    // same example.
    std::sort(names.begin(), names.end());
    return names;
  }
  void CopyExample(const std::string& name) {
    Write("src/" + name + ".brb", plat::testing::ReadBytes(std::string(STAGE_DIR) + "/Example/" + name + ".brb"));
  }

  test::ScopedPrompts prompts_;
  std::optional<simboard::testing::PrivateEndpointFolder> endpoints_;
  std::unique_ptr<CMainFrame> frame_;
  BuildSequencer* sequencer_ = nullptr;
  std::unique_ptr<simboard::testing::SimBoardProcess> board_;
  std::optional<std::string> savedConfig_;
};

TEST_F(BuildSequenceTest, BuildOfEveryExampleReachesTheBoard) {
  const std::vector<std::string> examples = Examples();
  ASSERT_FALSE(examples.empty());
  // Board id 1, so TargetId must read 1 after each build.
  StartBoard(1);
  for (const std::string& name : examples) {
    SCOPED_TRACE(name);
    CopyExample(name);
    const QStringList lines = Build("src/" + name + ".brb");
    ASSERT_FALSE(lines.isEmpty());
    if (std::getenv("SHOW_LINES")) std::fprintf(stderr, "%s\n", qPrintable(lines.join(u'\n')));
    if (const char* shot = std::getenv("SHOT_PATH")) frame_->grab().save(QString::fromUtf8(shot));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("%."))) << lines.back().toStdString();
    EXPECT_EQ(sequencer_->TargetId(), 1);
    // The run's files are gone; the core library too.
    EXPECT_FALSE(Exists("tmp/~Temp.a"));
  }
  const std::string log = BoardLog();
  // Each build erased the board and sent the whole image.
  std::size_t downloads = 0;
  // Searching again from at + 1 counts each occurrence once; one 16384-byte download is expected
  // per example.
  for (std::size_t at = log.find("download 16384 bytes"); at != std::string::npos;
       at = log.find("download 16384 bytes", at + 1))
    ++downloads;
  EXPECT_EQ(downloads, examples.size());
  EXPECT_NE(log.find("erase"), std::string::npos);
}

TEST_F(BuildSequenceTest, AnErrorOnLineThreeIsReportedWithTheSourcePath) {
  // Lines end in CRLF, and the third line, "a = = 3", holds the only fault.
  Write("src/Bad.brb", "' a program with a fault\r\nDIM a AS INTEGER\r\na = = 3\r\n");
  const QStringList lines = Build("src/Bad.brb");
  ASSERT_GE(lines.size(), 2) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("Error ") + QPath("src/Bad.brb") + " 3 : "))
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.back(), QStringLiteral("Total error = 1"));
  // The error line opens the source at its line.
  EXPECT_TRUE(frame_->toolErrorLines.contains(lines[lines.size() - 2]));
  EXPECT_TRUE(frame_->buildSources.contains(QPath("src/Bad.brb")));
  EXPECT_FALSE(Exists("tmp/~Temp.a"));
  // A double click on the error line opens the source at line 3.
  QSignalSpy goTo(frame_.get(), &CMainFrame::GoToLineRequested);
  QListWidget* list = frame_->Output()->MessageList()->List();
  // The error line is selected first, since the double click acts on the current row.
  list->setCurrentRow(list->count() - 2);
  frame_->Output()->MessageList()->OnDblClkMessage();
  ASSERT_EQ(goTo.size(), 1);
  // The signal's first argument is the line to go to.
  EXPECT_EQ(goTo[0][0].toInt(), 3);
}

// A tool that ends without its finished report fails the command at once,
// not after the tool wait; a tool that stays silent fails it at the wait's end.
TEST_F(BuildSequenceTest, AToolThatDoesNotReportItsEndFailsTheCommand) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  // exec makes the sleep the tool process itself, silent for 60 s, far past the 300 ms wait.
  Write("silent.sh", "#!/bin/sh\nexec sleep 60\n");
  fs::permissions(Path("silent.sh"), fs::perms::owner_all);
  struct Case {
    const char* tool;
    std::string program;
    std::chrono::milliseconds wait;
    const char* line;
  };
  // With an hour's wait, the first two cases can fail only because the tool ends early. The third,
  // with 300 ms, fails on the time limit.
  const Case cases[] = {
      {"prog/Bin/Ferrule32", "/bin/true", std::chrono::hours(1), "'FERRULE32.EXE' ended without reporting its end."},
      {"prog/brisbc", "/bin/true", std::chrono::hours(1), "'brisbc' ended without reporting its end."},
      {"prog/brisbc", Path("silent.sh"), std::chrono::milliseconds(300), "Call compiler process time out ! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " as " + c.tool);
    sequencer_->SetTimings({c.wait, std::chrono::milliseconds(0)});
    // The old name is removed first because create_symlink does not replace an existing file.
    fs::remove(Path(c.tool));
    fs::create_symlink(c.program, Path(c.tool));
    const QStringList lines = Build("src/" + examples.front() + ".brb");
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join(u'\n').toStdString();
    // No size line, since the command stopped at the failing tool.
    EXPECT_FALSE(lines.last().startsWith(QStringLiteral("Program size used")));
  }
}

TEST_F(BuildSequenceTest, WithoutABoardTheBuildEndsWithUsbNotReady) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  // StartBoard is not called here, so no board answers.
  const QStringList lines = Build("src/" + examples.front() + ".brb");
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.back(), QStringLiteral("USB not ready !")) << lines.join(u'\n').toStdString();
  // TargetId stays -1 when no board was identified.
  EXPECT_EQ(sequencer_->TargetId(), -1);
  // A second Build works again.
  EXPECT_EQ(Build("src/" + examples.front() + ".brb").back(), QStringLiteral("USB not ready !"));
}

TEST_F(BuildSequenceTest, AnOptionFileForAnotherChipStopsTheBuild) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  // The chip setting names another chip than the option file.
  fs::create_directories(Path("config/Brisvane"));
  // Written under the scratch config folder set in SetUp, this names a different chip from the one
  // the option file is for.
  Write("config/Brisvane/BrisBASIC Studio2.ini", "[Project]\r\nCode Name=VK58G22\r\n");
  const QStringList lines = Build("src/" + examples.front() + ".brb");
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.contains(QStringLiteral("Controller type mismatch !"))) << lines.join(u'\n').toStdString();
}

}  // namespace
}  // namespace studio::build
