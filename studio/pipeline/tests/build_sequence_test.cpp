// Compile and Build as a user runs them: the IDE's frame with an example
// open, the Build command, and the real brisbc, generator, builder, tools,
// loader and the simulated board behind it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QDockWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "build_commands.h"
#include "build_fixture.h"
#include "build_sequence.h"
#include "catalog/ex_ptr_list.h"
#include "debug/dbg_dlg.h"
#include "debug/dbg_output_wnd.h"
#include "debug/debug_view.h"
#include "catalog/global_lists.h"
#include "dialogs/output_msg_dialog.h"
#include "dialogs/small_dialogs.h"
#include "frame/command_table.h"
#include "brb_view.h"
#include "custom_edit_ctrl.h"
#include "frame/main_frame.h"
#include "panes/output_wnd.h"
#include "leave_and_come_back.h"
#include "recording_ide_prompts.h"
#include "settings/colour_model.h"
#include "settings/profile_store.h"
#include "simboard_process.h"
#include "target_download.h"
#include "source_lexer.h"
#include "usb/mtp_image.h"
#include "usb/sim_wire.h"
#include "usb/target_link.h"

namespace studio::build {
namespace {

namespace fs = std::filesystem;

constexpr usb::LinkTimings kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                     std::chrono::milliseconds(0)};

class BuildSequenceTest : public testing::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) savedConfig_ = v;
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    setenv("BRIS_BOARD", "sim", 1);
    // The editor's colours, as the IDE's start-up loads them.
    LoadColourSettings(Colours(), CProfileStore());
    // The program folder of an installation: brisbc beside Bin, Lib, Def and Include.
    for (const auto& entry : fs::directory_iterator(STAGE_BIN)) {
      const std::string name = entry.path().filename().string();
      if (name != "VK-Sorrel.INI") fs::create_symlink(entry.path(), Path("prog/Bin/" + name));
    }
    fs::create_symlink(BRISBC_PATH, Path("prog/brisbc"));
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Lib"))
      fs::copy(entry.path(), Path("prog/Lib/" + entry.path().filename().string()), fs::copy_options::recursive);
    fs::create_directories(Path("prog/Def"));
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Def"))
      fs::create_symlink(entry.path(), Path("prog/Def/" + entry.path().filename().string()));
    UseTmp("tmp");
    {
      // The process keeps the folder its lists were first loaded from; each test has a folder of its own.
      std::lock_guard lock(catalog::GlobalListsMutex());
      for (std::int32_t type = 0; type <= 6; ++type) catalog::GlobalList(type)->path.clear();
    }
    endpoints_.emplace();
    usb::CTargetLink::Instance().SetTimings(kNoPauses);
    usb::CTargetLink::Instance().SetSearch({false, false, true});

    frame_ = std::make_unique<CMainFrame>();
    frame_->openDocument = [this](const QString& path) { return frame_->OpenDocument(path); };
    frame_->show();
    InstallBuildCommands(*frame_);
    sequencer_ = frame_->findChild<BuildSequencer*>();
    ASSERT_NE(sequencer_, nullptr);
    sequencer_->SetProgramFolder(QPath("prog/"));
    sequencer_->SetTimings({std::chrono::milliseconds(40000), std::chrono::milliseconds(0)});
  }
  void TearDown() override {
    usb::CTargetLink::Instance().Close();
    frame_.reset();
    board_.reset();
    endpoints_.reset();
    unsetenv("BRIS_BOARD");
    if (savedConfig_) setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    ProgramFolderTest::TearDown();
  }
  // The debug terminal example and a board that runs its script; the stop
  // notice goes at once until the returned holder goes.
  std::shared_ptr<void> StartDebugTerminalBoard() {
    const auto savedNotice = CDbgDlg::stopNoticeTime;
    CDbgDlg::stopNoticeTime = std::chrono::seconds(0);
    CopyExample("DebugTerminal");
    StartBoard(1, {"--script", std::string(STAGE_DIR) + "/Example/DebugTerminal.script"});
    return std::shared_ptr<void>(nullptr, [savedNotice](void*) { CDbgDlg::stopNoticeTime = savedNotice; });
  }
  void StartBoard(int id, std::vector<std::string> more = {}) {
    std::vector<std::string> options{"--id", std::to_string(id), "--log", Path("board.log")};
    options.insert(options.end(), more.begin(), more.end());
    board_ = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
    ASSERT_TRUE(board_->Ready()) << board_->Error();
  }
  std::string BoardLog() {
    usb::CTargetLink::Instance().Close();
    if (board_) board_->Stop();
    return Read("board.log");
  }
  // Whether a file of that name is left anywhere below TMP (each run has a folder of its own there).
  bool LeftInTmp(const std::string& name) const {
    for (const auto& entry : fs::recursive_directory_iterator(Path("tmp")))
      if (entry.path().filename() == name) return true;
    return false;
  }
  QStringList Lines() const {
    QStringList lines;
    QListWidget* list = frame_->Output()->MessageList()->List();
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
  }
  // Opens a source and presses Build, which returns when the command has ended.
  QStringList Build(const std::string& relative, int command = commands::kBuild) {
    if (!frame_->OpenDocument(QPath(relative))) return {QStringLiteral("not opened")};
    QAction* action = frame_->Command(command);
    if (!action->isEnabled()) return {QStringLiteral("command disabled")};
    action->trigger();
    EXPECT_FALSE(sequencer_->Running());
    return Lines();
  }
  // The pane in front in the tab group of the pane titled `title` (empty when it has no group).
  QString FrontTabOf(const QString& title) const {
    for (const QTabBar* tabs : frame_->findChildren<QTabBar*>())
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == title) return tabs->tabText(tabs->currentIndex());
    return QString();
  }
  // The 1-based line where the active editor's selection starts.
  int SelectedLine() const {
    int fromLine = -1, fromIndex = -1, toLine = -1, toIndex = -1;
    frame_->ActiveView()->EditControl()->getSelection(&fromLine, &fromIndex, &toLine, &toIndex);
    return fromLine + 1;
  }
  static std::vector<std::string> Examples() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(std::string(STAGE_DIR) + "/Example"))
      if (entry.path().extension() == ".brb") names.push_back(entry.path().stem().string());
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

// Whether `text` holds `parts` one after another.
bool InOrder(const std::string& text, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

// Pixels of the editor's keyword colour in a picture (text is drawn anti-aliased).
int KeywordPixels(const QImage& image, const QColor& colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) < 40 && std::abs(p.green() - colour.green()) < 40 &&
          std::abs(p.blue() - colour.blue()) < 40)
        ++count;
    }
  return count;
}

// SHOT_PATH names a PNG file for a picture of the IDE after the last build.
TEST_F(BuildSequenceTest, BuildOfEveryExampleReachesTheBoard) {
  const std::vector<std::string> examples = Examples();
  ASSERT_FALSE(examples.empty());
  // The loader's copy of the linked image, and the board's copy of what it was sent.
  setenv("BRIS_SIMULATOR_DUMP", Path("linked.img").c_str(), 1);
  const std::shared_ptr<void> unsetDump(nullptr, [](void*) { unsetenv("BRIS_SIMULATOR_DUMP"); });
  StartBoard(1, {"--image", Path("board.img")});
  std::size_t logSeen = 0;
  for (const std::string& name : examples) {
    SCOPED_TRACE(name);
    CopyExample(name);
    fs::remove(Path("linked.img"));
    const QStringList lines = Build("src/" + name + ".brb");
    ASSERT_FALSE(lines.isEmpty());
    if (std::getenv("SHOW_LINES")) std::fprintf(stderr, "%s\n", qPrintable(lines.join(u'\n')));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("%."))) << lines.back().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Generating download file...")));
    EXPECT_EQ(sequencer_->TargetId(), 1);
    // The run's files are gone; the core library too.
    EXPECT_FALSE(LeftInTmp("~Temp.a"));

    // The board got the linked program up to its last nonzero block, and
    // nothing of the unused memory after it.
    const std::string linked = Read("linked.img");
    ASSERT_EQ(linked.size(), static_cast<std::size_t>(usb::kImageSize));
    usb::ImageBuffer buffer{};
    std::copy(linked.begin(), linked.end(), buffer.begin());
    const int length = usb::DownloadLength(usb::ImageUsedSize(buffer));
    EXPECT_LT(length, usb::kImageSize);
    EXPECT_EQ(Read("board.img"), linked.substr(0, length));
    EXPECT_EQ(linked.find_first_not_of('\0', length), std::string::npos);
    EXPECT_EQ(lines.back(), SizeReport(usb::ImageUsedSize(buffer)));

    // One download sequence per build: reset, erase, reset, the blocks, the option block, reset.
    const std::string log = Read("board.log").substr(logSeen);
    logSeen += log.size();
    EXPECT_TRUE(InOrder(log, {"  reset\n", "  erase\n", "  reset\n",
                              "  download " + std::to_string(length) + " bytes\n", "  option block\n", "  reset\n"}))
        << log;
  }

  // The editor still shows the source, in its colours, beside the output pane.
  editor::CCustomEditCtrl* control = frame_->ActiveView()->EditControl();
  const QColor keyword = control->lexer()->color(editor::SourceLexer::kKeywordStyle);
  EXPECT_GT(KeywordPixels(control->grab().toImage(), keyword), 20);
  if (const char* shot = std::getenv("SHOT_PATH")) {
    // Room for the tool lines of the build in the picture.
    frame_->resize(1280, 960);
    frame_->resizeDocks({frame_->Pane(commands::kOutputPaneId)}, {380}, Qt::Vertical);
    QCoreApplication::processEvents();
    frame_->grab().save(QString::fromUtf8(shot));
  }
}

// The initial values of a program's persistent variables go from the compile
// to the board's EEPROM with the Build: one block write per value.
TEST_F(BuildSequenceTest, BuildWritesThePersistentInitialValuesToTheEeprom) {
  CopyExample("Calibration");
  StartBoard(1, {"--eeprom", Path("eeprom.bin")});
  const QStringList lines = Build("src/Calibration.brb");
  ASSERT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
  const std::string log = BoardLog();
  const std::string eeprom = Read("eeprom.bin");
  // starts, the nine table entries and limit, in the order the source declares them.
  struct Value {
    int bytes;
    int value;
  };
  const std::vector<Value> expected = {{2, 0},  {2, 0},  {2, 9},  {2, 20}, {2, 33}, {2, 46},
                                       {2, 60}, {2, 74}, {2, 88}, {2, 100}, {1, 95}};
  const std::string marker = "write block at ";
  std::vector<std::pair<int, int>> writes;  // address, length
  for (std::size_t at = 0; (at = log.find(marker, at)) != std::string::npos; at += marker.size()) {
    const int address = std::stoi(log.substr(at + marker.size()), nullptr, 16);
    const int length = std::stoi(log.substr(log.find("length ", at) + 7));
    writes.emplace_back(address, length);
  }
  ASSERT_EQ(writes.size(), expected.size()) << log;
  // The EEPROM is written before the image goes down.
  EXPECT_LT(log.rfind(marker), log.find("  erase")) << log;
  ASSERT_EQ(eeprom.size(), 0x10000u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto [address, length] = writes[i];
    ASSERT_EQ(length, expected[i].bytes);
    int value = 0;
    for (int b = length - 1; b >= 0; --b) value = value * 256 + static_cast<unsigned char>(eeprom[address + b]);
    EXPECT_EQ(value, expected[i].value);
  }
}

TEST_F(BuildSequenceTest, AnErrorOnLineThreeIsReportedWithTheSourcePath) {
  // One fault, on line 3; the rest of the program is whole.
  Write("src/Bad.brb", "DIM a AS INTEGER\r\nSub Main()\r\na = = 3\r\nEnd Sub\r\n");
  const QStringList lines = Build("src/Bad.brb");
  ASSERT_GE(lines.size(), 2) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[lines.size() - 2].startsWith(QStringLiteral("Error ") + QPath("src/Bad.brb") + " 3 : "))
      << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.back(), QStringLiteral("Total error = 1"));
  // The error line opens the source at its line.
  EXPECT_TRUE(frame_->toolErrorLines.contains(lines[lines.size() - 2]));
  EXPECT_TRUE(frame_->buildSources.contains(QPath("src/Bad.brb")));
  EXPECT_FALSE(LeftInTmp("~Temp.a"));
  // A double click on the error line opens the source at line 3.
  QListWidget* list = frame_->Output()->MessageList()->List();
  list->setCurrentRow(list->count() - 2);
  frame_->Output()->MessageList()->OnDblClkMessage();
  EXPECT_EQ(SelectedLine(), 3);
}

// brisbc quotes the source's own bytes in its errors: they read in the output
// as the editor reads the source, here an 8-bit file that begins FF FE.
TEST_F(BuildSequenceTest, AnErrorQuotesTheSourceAsTheEditorShowsIt) {
  Write("src/Latin.brb", "\xFF\xFE' caf\xE9\r\nSub Main()\r\nEnd Sub\r\n");
  const QStringList lines = Build("src/Latin.brb", commands::kCompile);
  ASSERT_TRUE(frame_->ActiveView()->EditControl()->text().startsWith(QString::fromUtf8("\xC3\xBF\xC3\xBE")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Error ") + QPath("src/Latin.brb") +
                             QString::fromUtf8(" 1 : EOF expected but '\xC3\xBF' found")))
      << lines.join(u'\n').toStdString();
}

// Compile and Build write only what the user changed: a source opened and
// built as it is keeps its bytes (a zero byte, line feeds alone); an edit is
// saved before the run.
TEST_F(BuildSequenceTest, CompileAndBuildLeaveAnUneditedSourceAsItWas) {
  const std::string program = "Dim a As Byte\r\nSub Main()\r\n    a = 1\r\nEnd Sub\r\n";
  std::string withZero = program;
  withZero[7] = '\0';
  std::string lineFeeds = program;
  for (std::size_t at; (at = lineFeeds.find('\r')) != std::string::npos;) lineFeeds.erase(at, 1);
  const struct Case {
    const char* name;
    std::string bytes;
    int command;
  } cases[] = {
      {"Zero", withZero, commands::kCompile},
      {"LineFeeds", lineFeeds, commands::kCompile},
      {"CrLf", program, commands::kCompile},
      {"BuiltZero", withZero, commands::kBuild},
      {"BuiltLineFeeds", lineFeeds, commands::kBuild},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = std::string("src/") + c.name + ".brb";
    Write(source, c.bytes);
    Build(source, c.command);
    EXPECT_EQ(Read(source), c.bytes);
  }
  // Edited, the source is saved as the editor writes it.
  Write("src/Edited.brb", lineFeeds);
  ASSERT_TRUE(frame_->OpenDocument(QPath("src/Edited.brb")));
  frame_->ActiveView()->EditControl()->SetCaretPosition(0);
  QTest::keyClicks(frame_->ActiveView()->EditControl(), "' x");
  QTest::keyClick(frame_->ActiveView()->EditControl(), Qt::Key_Return);
  frame_->Command(commands::kCompile)->trigger();
  EXPECT_EQ(Read("src/Edited.brb"), "' x\r\n" + program);
}

// A tool that ends without its finished report fails the command at once,
// not after the tool wait; a tool that stays silent fails it at the wait's end;
// a builder that reports a failure without an error line fails it with a line.
TEST_F(BuildSequenceTest, AToolThatDoesNotReportItsEndFailsTheCommand) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  Write("silent.sh", "#!/bin/sh\nexec sleep 60\n");
  fs::permissions(Path("silent.sh"), fs::perms::owner_all);
  // A builder that reports its end with a failure and says nothing else.
  Write("failing.sh", std::string("#!/bin/sh\nexec '") + FAKETOOL_PATH + "' \"$1 sender=16 finish=1\"\n");
  fs::permissions(Path("failing.sh"), fs::perms::owner_all);
  struct Case {
    const char* tool;
    std::string program;
    std::chrono::milliseconds wait;
    const char* line;
  };
  const Case cases[] = {
      {"prog/Bin/Ferrule32", "/bin/true", std::chrono::hours(1), "'FERRULE32.EXE' ended without reporting its end."},
      {"prog/Bin/Ferrule32", Path("failing.sh"), std::chrono::hours(1), "'FERRULE32.EXE' ended with result 1."},
      {"prog/brisbc", "/bin/true", std::chrono::hours(1), "'brisbc' ended without reporting its end."},
      {"prog/brisbc", Path("silent.sh"), std::chrono::milliseconds(300), "Call compiler process time out ! "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " as " + c.tool);
    sequencer_->SetTimings({c.wait, std::chrono::milliseconds(0)});
    fs::remove(Path(c.tool));
    fs::create_symlink(c.program, Path(c.tool));
    const QStringList lines = Build("src/" + examples.front() + ".brb");
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.last().startsWith(QStringLiteral("Program size used")));
  }
}

// A code generator that goes wrong in three ways: each way has its own line
// in the Output pane, and none of them is called a time-out.
TEST_F(BuildSequenceTest, AToolThatEndsWrongIsNamedForWhatHappened) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  const std::string mintor = fs::read_symlink(Path("prog/Bin/Mintor32")).string();
  struct Case {
    const char* name;
    std::string script;
    std::string start, end;  // of the line the pane shows
  };
  const Case cases[] = {
      {"silent", "#!/bin/sh\nexit 0\n", "Error(B1005) : '", "' ended without reporting, exit status 0"},
      {"killed", "#!/bin/sh\nkill -KILL $$\n", "Error(B1005) : '", "' was killed by signal 9"},
      // The argument file named after "@" is gone before the code generator reads it.
      {"missing argument file",
       "#!/bin/sh\nrm -f \"$(printf '%s' \"$1\" | sed 's/.*@\"\\(.*\\)\"/\\1/')\"\nexec '" + mintor + "' \"$@\"\n",
       "Error(C0003) : '", ".KKK' open error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Path("prog/Bin/Mintor32"));
    Write("prog/Bin/Mintor32", c.script);
    fs::permissions(Path("prog/Bin/Mintor32"), fs::perms::owner_all);
    const QStringList lines = Build("src/" + examples.front() + ".brb");
    const auto shown = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
      return line.startsWith(QString::fromStdString(c.start)) && line.endsWith(QString::fromStdString(c.end));
    });
    EXPECT_NE(shown, lines.end()) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("time out"))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.last().startsWith(QStringLiteral("Program size used")));
  }
}

// However a Compile or Build ends short of its result, the Output pane says
// why, in a pane of its own run.
TEST_F(BuildSequenceTest, EveryEndShortOfTheResultSaysWhyInTheOutput) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  const std::string example = "src/" + examples.front() + ".brb";
  Write("src/Plain.c", "int main(void) { return 0; }\n");
  Write("src/Notes.txt", "Sub Main()\r\nEnd Sub\r\n");
  // Builders that report a failure and say nothing else; the second takes the run's folder with it.
  const std::string fails = std::string("exec '") + FAKETOOL_PATH + "' \"$1 sender=16 finish=1\"\n";
  Write("failing.sh", "#!/bin/sh\n" + fails);
  Write("failing-without-folder.sh", "#!/bin/sh\nrm -rf \"$TMP\"\n" + fails);
  for (const char* script : {"failing.sh", "failing-without-folder.sh"})
    fs::permissions(Path(script), fs::perms::owner_all);
  const auto relink = [this](const char* tool, const std::string& program) {
    fs::remove(Path(tool));
    if (!program.empty()) fs::create_symlink(program, Path(tool));
  };
  const std::string builder = fs::read_symlink(Path("prog/Bin/Ferrule32")).string();
  const std::string cCompiler = fs::read_symlink(Path("prog/Bin/Crucible32")).string();
  struct Case {
    const char* name;
    int command;
    std::string file;  // empty: a new document that has no name yet
    std::function<void()> arrange, restore;
    const char* line;  // what the pane holds
    const char* more = "";  // and further on in the same line
  };
  const Case cases[] = {
      {"a new document whose Save As is cancelled", commands::kBuild, "", [] {}, [] {},
       "Current file can't save. Compile abort !"},
      {"a C file", commands::kCompile, "src/Plain.c", [] {}, [] {}, "Plain.c is no BrisBASIC source (.brb)."},
      {"a file of another type", commands::kBuild, "src/Notes.txt", [] {}, [] {},
       "Incorrect file type! Build aborted."},
      {"no core file for the board", commands::kBuild, example, [this] { fs::remove(Path("prog/Lib/KSM1.cor")); },
       [this] { fs::copy(std::string(STAGE_DIR) + "/Lib/KSM1.cor", Path("prog/Lib/KSM1.cor")); },
       "Core file not found ! Please reinstall BrisBASIC Studio."},
      {"no folder for the C compiler's argument file", commands::kCompile, example,
       [&] { relink("prog/Bin/Ferrule32", Path("failing-without-folder.sh")); },
       [&] { relink("prog/Bin/Ferrule32", builder); }, "No file named ~C with a number can be made in ",
       ": No such file or directory."},
      {"no C compiler", commands::kCompile, example,
       [&] { relink("prog/Bin/Ferrule32", Path("failing.sh")), relink("prog/Bin/Crucible32", ""); },
       [&] { relink("prog/Bin/Ferrule32", builder), relink("prog/Bin/Crucible32", cCompiler); },
       "The C compiler 'CRUCIBLE32.EXE' is not a program in "},
      {"a C compiler that ends without reporting", commands::kCompile, example,
       [&] { relink("prog/Bin/Ferrule32", Path("failing.sh")), relink("prog/Bin/Crucible32", "/bin/true"); },
       [&] { relink("prog/Bin/Ferrule32", builder), relink("prog/Bin/Crucible32", cCompiler); },
       "'Crucible32' ended without reporting its end."},
      // What the motion editor's hand-over comes to while a Build runs.
      {"a Build while one runs", commands::kBuild, example,
       [this] { QTimer::singleShot(0, frame_.get(), [this] { frame_->Command(commands::kBuild)->trigger(); }); }, [] {},
       "A Build is running: this Build is not started."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->Output()->OnClearAll();
    frame_->Output()->AppendLine(QStringLiteral("a line of the run before"));
    c.arrange();
    QStringList lines;
    if (c.file.empty()) {
      frame_->NewDocument();
      frame_->Command(c.command)->trigger();
      lines = Lines();
    } else {
      lines = Build(c.file, c.command);
    }
    c.restore();
    EXPECT_EQ(lines.filter(QString::fromUtf8(c.line)).filter(QString::fromUtf8(c.more)).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("a line of the run before"))) << lines.join(u'\n').toStdString();
    EXPECT_FALSE(sequencer_->Running());
  }
}

TEST_F(BuildSequenceTest, WithoutABoardTheBuildReportsTheSizeAndEndsSayingUsbNotReady) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  for (int build = 1; build <= 2; ++build) {  // a second Build works again
    SCOPED_TRACE(build);
    const QStringList lines = Build("src/" + examples.front() + ".brb");
    const std::string all = lines.join(u'\n').toStdString();
    // The lines of the build only give the size; the pane ends on the missing board, where the user looks,
    // and on why the link found none.
    ASSERT_GE(lines.size(), 3) << all;
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("USB not ready !")) << all;
    EXPECT_EQ(lines.count(QStringLiteral("USB not ready !")), 1) << all;
    const QString socket = QString::fromStdString(usb::sim::SocketPath());
    EXPECT_EQ(lines.back(), QStringLiteral("No board was found: no simulated board listens at %1: "
                                           "No such file or directory.").arg(socket)) << all;
    qsizetype download = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(QStringLiteral("Download "))) download = i;
    ASSERT_GE(download, 0) << all;
    // The loader's line names the task file it loaded, not one beside the source.
    EXPECT_FALSE(lines[download].contains(QStringLiteral(".brb"))) << all;
    EXPECT_TRUE(lines[lines.size() - 3].startsWith(QStringLiteral("Program size used "))) << all;
    EXPECT_EQ(sequencer_->TargetId(), -1);
  }
}

TEST_F(BuildSequenceTest, AnOptionFileForAnotherChipStopsTheBuild) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  // The chip setting names another chip than the option file.
  fs::create_directories(Path("config/Brisvane"));
  Write("config/Brisvane/BrisBASIC Studio2.ini", "[Project]\r\nCode Name=VK58G22\r\n");
  const QStringList lines = Build("src/" + examples.front() + ".brb");
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.contains(QStringLiteral("Controller type mismatch !"))) << lines.join(u'\n').toStdString();
}

// A program folder or a temporary folder whose path the make file cannot hold
// stops Build and Compile before brisbc starts: the pane names the path and
// why, once, and no tool's line follows. (Each run hands TMP back as it found
// it when the next starts, so a test sets TMP once, before its first run.)
class FolderTheMakeFileCannotHold : public BuildSequenceTest {
 protected:
  void ExpectStoppedBeforeBrisbc(const std::string& named,
                                 const char* said = " holds \" : \", which the builder would read as a rule") {
    const std::vector<std::string> examples = Examples();
    CopyExample(examples.front());
    const QString path = QStringLiteral("The path ") + QString::fromStdString(named);
    const QString why = QString::fromUtf8(said);
    for (const int command : {commands::kBuild, commands::kCompile}) {
      SCOPED_TRACE(command == commands::kBuild ? "Build" : "Compile");
      const QStringList lines = Build("src/" + examples.front() + ".brb", command);
      EXPECT_EQ(lines.filter(path).filter(why).size(), 1) << lines.join(u'\n').toStdString();
      EXPECT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    }
  }
};

TEST_F(FolderTheMakeFileCannotHold, AProgramFolderWithARuleMarkStopsTheRunBeforeBrisbc) {
  fs::create_directory_symlink(Path("prog"), Path("pro : g"));
  sequencer_->SetProgramFolder(QPath("pro : g/"));
  ExpectStoppedBeforeBrisbc(Path("pro : g/"));
}

TEST_F(FolderTheMakeFileCannotHold, AProgramFolderThatIsNoUtf8StopsTheRunBeforeBrisbc) {
  fs::create_directory_symlink(Path("prog"), Path("pro\xFFg"));
  sequencer_->SetProgramFolder(Path("pro\xFFg/"));
  ExpectStoppedBeforeBrisbc(Path("pro") + "\\xFFg/", " holds a byte that is no UTF-8");
}

TEST_F(FolderTheMakeFileCannotHold, ATemporaryFolderWithARuleMarkStopsTheRunBeforeBrisbc) {
  fs::create_directories(Path("t : mp"));
  UseTmp("t : mp");
  ExpectStoppedBeforeBrisbc(Path("t : mp/run-"));
}

// When the builder fails, Compile runs the C compiler by itself so that its
// errors reach the pane, named by the BrisBASIC source and line.
TEST_F(BuildSequenceTest, CompileRunsTheCCompilerItselfWhenTheBuilderFails) {
  // A host compiler that refuses the line holding 12345, as a C compiler would report it.
  Write("refusing-cc", "#!/bin/sh\nfor last; do :; done\n"
                       "n=$(grep -n 12345 \"$last\" | head -n 1 | cut -d: -f1)\n"
                       "[ -n \"$n\" ] || exit 0\n"
                       "echo \"$last:$n:5: error: constant 12345 is refused\" >&2\nexit 1\n");
  fs::permissions(Path("refusing-cc"), fs::perms::owner_all);
  setenv("BRIS_HOST_CC", Path("refusing-cc").c_str(), 1);
  const std::shared_ptr<void> unsetCc(nullptr, [](void*) { unsetenv("BRIS_HOST_CC"); });
  Write("src/Refused.brb", "Dim a As Word\r\nSub Main()\r\n    a = 12345\r\nEnd Sub\r\n");

  const QStringList lines = Build("src/Refused.brb", commands::kCompile);
  const QString error = QStringLiteral("Error ") + QPath("src/Refused.brb") + " 3 : constant 12345 is refused";
  // The builder's run shows the line with its count; the C compiler's own run finds it again and adds nothing.
  EXPECT_EQ(lines.count(error), 1) << lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.indexOf(QStringLiteral("        1 Error(s)")), lines.indexOf(error) + 1)
      << lines.join(u'\n').toStdString();
  EXPECT_FALSE(sequencer_->State().compileToolchainRunning);
  // A double click on the line opens the source at line 3.
  QListWidget* list = frame_->Output()->MessageList()->List();
  list->setCurrentRow(static_cast<int>(lines.indexOf(error)));
  frame_->Output()->MessageList()->OnDblClkMessage();
  EXPECT_EQ(SelectedLine(), 3);
  // The run's files are gone.
  EXPECT_FALSE(LeftInTmp("~Temp.a"));
}

// The board takes at most 255 debug commands: a program with more is built
// but not downloaded.
TEST_F(BuildSequenceTest, AProgramWithMoreThan255DebugCommandsIsNotDownloaded) {
  Write("src/Plain.brb", "Sub Main()\r\nEnd Sub\r\n");
  StartBoard(1);
  for (const int records : {255, 256}) {
    SCOPED_TRACE(records);
    // The compile's debug information as the C compiler finds it in the temporary folder.
    catalog::CExPtrList debug;
    debug.listType = catalog::kDebugInfoList;
    debug.path = Path("debug.list");
    for (int id = 1; id <= records; ++id)
      debug.Append(catalog::DebugInfoRecord{static_cast<std::uint16_t>(id), 1, u"w", u"word"});
    ASSERT_EQ(catalog::SaveListFile(debug), 1);
    fs::remove(Path("prog/Bin/Crucible32"));
    Write("prog/Bin/Crucible32", "#!/bin/sh\ncp '" + Path("debug.list") + "' \"$TMP/Debug.tmp\"\nexec '" +
                                     std::string(STAGE_BIN) + "/Crucible32' \"$@\"\n");
    fs::permissions(Path("prog/Bin/Crucible32"), fs::perms::owner_all);

    const std::size_t logBefore = Read("board.log").size();
    const QStringList lines = Build("src/Plain.brb");
    const std::string log = Read("board.log").substr(logBefore);
    if (records == 255) {
      EXPECT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
      EXPECT_NE(log.find("  download "), std::string::npos);
    } else {
      EXPECT_EQ(lines.back(), QStringLiteral("Error! Exceeds 255 debug commands!")) << lines.join(u'\n').toStdString();
      EXPECT_EQ(log.find("  download "), std::string::npos);
      EXPECT_EQ(log.find("  erase"), std::string::npos);
    }
    EXPECT_FALSE(LeftInTmp("Debug.tmp"));
  }
}

// Before each builder run the LCD simulator's window, when there is one, gets
// message 0x662; a window that never answers holds the build only so long.
TEST_F(BuildSequenceTest, TheLcdSimulatorHearsOfEachBuildAndCannotHoldItUp) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  StartBoard(1);
  sequencer_->SetTimings({std::chrono::milliseconds(40000), std::chrono::milliseconds(0),
                          std::chrono::milliseconds(200)});
  for (const bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answering window" : "silent window");
    std::atomic<bool> stop{false}, ready{false};
    std::mutex mutex;
    std::vector<plat::msg::Message> heard;
    // The window lives on a thread of its own, as it would in another program.
    std::thread lcd([&] {
      auto window = plat::msg::Window::Create(kLcdSimulatorClass, "LCD", [&](const plat::msg::Message& m) {
        std::lock_guard lock(mutex);
        heard.push_back(m);
        return 1u;
      });
      ready = window != nullptr;
      ready.notify_all();
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!stop && std::chrono::steady_clock::now() < end)
        if (answers) plat::msg::Pump(std::chrono::milliseconds(10));
        else stop.wait(false);
    });
    ready.wait(false);
    ASSERT_TRUE(ready);
    const QStringList lines = Build("src/" + examples.front() + ".brb");
    stop = true;
    stop.notify_all();
    lcd.join();
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
    std::lock_guard lock(mutex);
    if (answers) {
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].id, kLcdNoticeMessage);
      EXPECT_EQ(heard[0].wParam, 0u);
      EXPECT_EQ(heard[0].lParam, 0u);
    } else {
      EXPECT_TRUE(heard.empty());
    }
  }
}

// The run's folder gone before the make file is written (taken here by the
// LCD simulator's notice, which comes just before): the pane says the make
// file failed, naming it and why, once.
TEST_F(BuildSequenceTest, AMakeFileThatCannotBeWrittenIsNamedWithWhyOnce) {
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  std::atomic<bool> stop{false}, ready{false};
  std::thread lcd([&] {
    auto window = plat::msg::Window::Create(kLcdSimulatorClass, "LCD", [&](const plat::msg::Message&) {
      std::error_code ec;
      fs::remove_all(std::getenv("TMP"), ec);
      return 1u;
    });
    ready = window != nullptr;
    ready.notify_all();
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !stop && std::chrono::steady_clock::now() < end;)
      plat::msg::Pump(std::chrono::milliseconds(10));
  });
  ready.wait(false);
  ASSERT_TRUE(ready);
  const QStringList lines = Build("src/" + examples.front() + ".brb");
  stop = true;
  lcd.join();
  const std::string all = lines.join(u'\n').toStdString();
  EXPECT_EQ(lines.count(QStringLiteral("Failed to create the make file.")), 1) << all;
  const QStringList named = lines.filter(QStringLiteral(".MAK cannot be written: No such file or directory."));
  ASSERT_EQ(named.size(), 1) << all;
  EXPECT_TRUE(named[0].startsWith(QStringLiteral("The file /")) && named[0].contains(QStringLiteral("/run-")) &&
              named[0].contains(QStringLiteral("/~~$$frame")))
      << all;
}

// The debug terminal example built in the IDE and run by the board with its
// script: the program's output shows in the Terminal Window and the user's
// answers reach it. TERMINAL_SHOT_PATH names a PNG file for a picture.
TEST_F(BuildSequenceTest, TheDebugTerminalExampleTalksInTheTerminalWindow) {
  const std::shared_ptr<void> restoreNotice = StartDebugTerminalBoard();
  const QStringList lines = Build("src/DebugTerminal.brb");
  ASSERT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();

  CDebugView* view = TerminalView(*frame_);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(frame_->Pane(commands::kTerminalPaneId)->isVisible());
  EXPECT_EQ(FrontTabOf(QStringLiteral("Terminal Window")), QStringLiteral("Terminal Window"));
  EXPECT_TRUE(view->Dialog()->WorkerActive());
  const TerminalGrid& grid = view->Dialog()->Terminal()->Grid();
  constexpr int kWaitMs = 10000;
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.RowText(1).endsWith("Enter a number:"); }, kWaitMs))
      << grid.RowText(1).toStdString();
  // Typed keys go to the box, as the keyboard sends them; it holds the focus for its edit field.
  QWidget* input = view->Dialog()->InputBox();
  QTest::keyClicks(input, "7");
  QTest::keyClick(input, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.RowText(8).endsWith("Your name?"); }, kWaitMs))
      << grid.RowText(8).toStdString();
  QTest::keyClicks(input, "A");  // keyin takes one key
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid.RowText(8).endsWith("Bye, A"); }, kWaitMs))
      << grid.RowText(8).toStdString();
  EXPECT_EQ(grid.RowText(1), "Multiplication table, terminal demoEnter a number:14");
  EXPECT_EQ(grid.RowText(2), " 1 x 7 = 7 (7)");
  EXPECT_EQ(grid.RowText(5), " 4 x 7 = 28 (1C)");
  EXPECT_EQ(grid.RowText(6), " 5 x 7 = 35 (23)");
  EXPECT_EQ(grid.RowText(7), "");
  EXPECT_EQ(grid.RowText(8), "01 02 04 08 Your name?Bye, A");

  if (const char* shot = std::getenv("TERMINAL_SHOT_PATH")) {
    frame_->resize(1280, 960);
    frame_->Pane(commands::kTerminalPaneId)->raise();
    frame_->resizeDocks({frame_->Pane(commands::kTerminalPaneId)}, {560}, Qt::Horizontal);
    QCoreApplication::processEvents();
    frame_->grab().save(QString::fromUtf8(shot));
  }
  // The next Build stops the terminal's worker first.
  view->Command(32816)->trigger();  // Stop
  EXPECT_FALSE(view->Dialog()->WorkerActive());
  EXPECT_TRUE(prompts_.prompts->shown.empty());
}

// Notes in order what the user sees of a Build: each paint of the terminal,
// with whether its screen was empty, and the download's progress bar showing
// (from then on the download holds the GUI thread).
class BuildScenes : public QObject {
 public:
  explicit BuildScenes(CDbgOutputWnd* terminal) : terminal_(terminal) { qApp->installEventFilter(this); }
  QStringList seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched == terminal_->viewport())
      seen << (terminal_->Grid().RowText(1).isEmpty() ? QStringLiteral("empty terminal") : QStringLiteral("terminal"));
    else if (event->type() == QEvent::Show && watched->objectName() == QStringLiteral("DownloadProgress"))
      seen << QStringLiteral("download");
    return false;
  }

 private:
  CDbgOutputWnd* terminal_;
};

// A Build starts the terminal afresh: what the last run printed is gone, and
// the emptied screen is on show, before the download begins; the new run's
// output follows it.
TEST_F(BuildSequenceTest, ASecondBuildClearsTheTerminalOfTheFirstRun) {
  const std::shared_ptr<void> restoreNotice = StartDebugTerminalBoard();
  CDebugView* view = TerminalView(*frame_);
  ASSERT_NE(view, nullptr);
  const TerminalGrid& grid = view->Dialog()->Terminal()->Grid();
  const QString prompt = QStringLiteral("Multiplication table, terminal demoEnter a number:");
  constexpr int kWaitMs = 10000;
  // How the run before ended: a new Build stops it, the pane's Stop ended it,
  // or the worker ended by itself when the board went away.
  const char* const endings[] = {"first", "running", "stopped", "board gone"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    if (std::string(ending) == "stopped") {
      view->Command(CDebugView::kStopCommand)->trigger();
      ASSERT_EQ(grid.RowText(1), prompt) << "Stop keeps the screen";
    } else if (std::string(ending) == "board gone") {
      board_.reset();
      ASSERT_TRUE(QTest::qWaitFor([&] { return ProcessDebugShared().runFlag.load() == 0; }, kWaitMs));
      QCoreApplication::processEvents();
      StartBoard(1, {"--script", std::string(STAGE_DIR) + "/Example/DebugTerminal.script"});
    }
    frame_->Pane(commands::kTerminalPaneId)->show();
    frame_->Pane(commands::kTerminalPaneId)->raise();
    BuildScenes scenes(view->Dialog()->Terminal());
    const QStringList lines = Build("src/DebugTerminal.brb");
    ASSERT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
    const qsizetype download = scenes.seen.indexOf(QStringLiteral("download"));
    ASSERT_GE(download, 1) << scenes.seen.join(u' ').toStdString();
    EXPECT_EQ(scenes.seen[download - 1], "empty terminal") << scenes.seen.join(u' ').toStdString();
    // The new run's output arrives only from here on: the screen is empty until then.
    EXPECT_EQ(grid.RowText(1), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.RowText(1) == prompt; }, kWaitMs)) << grid.RowText(1).toStdString();
    EXPECT_EQ(grid.RowText(2), "");
  }
  view->Command(CDebugView::kStopCommand)->trigger();
}

// The IDE's children: those still running, and none that ended and was left unreaped.
std::vector<std::string> ChildStates() {
  std::vector<std::string> states;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid()) states.push_back(text.substr(0, close + 1) + " " + state);
  }
  return states;
}

bool HasZombie(const std::vector<std::string>& states) {
  return std::any_of(states.begin(), states.end(), [](const std::string& s) { return s.ends_with(" Z"); });
}

// Each tool the IDE started is reaped once it has ended, without waiting for the next Build.
TEST_F(BuildSequenceTest, NoEndedToolStaysAZombie) {
  StartBoard(1);
  const std::vector<std::string> examples = Examples();
  CopyExample(examples.front());
  for (int command : {commands::kBuild, commands::kCompile}) {
    SCOPED_TRACE(command);
    const QStringList lines = Build("src/" + examples.front() + ".brb", command);
    ASSERT_TRUE(lines.back().startsWith(QStringLiteral("Program size used "))) << lines.join(u'\n').toStdString();
    std::vector<std::string> states;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !HasZombie(states = ChildStates()); }, 10000))
        << ::testing::PrintToString(states);
  }
}

// What is compiled and built is the text the editor shows, whichever way the
// command comes and whatever happened to the file: after the command the file
// holds that text, and an error is reported only where the editor's text has one.
TEST_F(BuildSequenceTest, TheTextTheEditorShowsIsWhatIsCompiled) {
  const std::string good = "Dim a As Byte\r\nSub Main()\r\n    a = 1\r\nEnd Sub\r\n";
  const std::string bad = "Dim a As Byte\r\nSub Main()\r\n    a = = 1\r\nEnd Sub\r\n";
  enum class Way { kCompile, kBuild, kHandOver };
  enum class State {
    kUnedited, kEdited, kReloadDeclined, kChangedThenNo, kChangedThenYes, kEditedChangedThenNo, kDeleted,
    kChangedKeepingTheTime, kUtf16, kUtf32
  };
  const std::pair<Way, const char*> ways[] = {
      {Way::kCompile, "Compile"}, {Way::kBuild, "Build"}, {Way::kHandOver, "hand-over"}};
  const std::pair<State, const char*> states[] = {
      {State::kUnedited, "unedited"},
      {State::kEdited, "edited"},
      {State::kReloadDeclined, "reload declined"},
      {State::kChangedThenNo, "changed outside, No"},
      {State::kChangedThenYes, "changed outside, Yes"},
      {State::kEditedChangedThenNo, "edited and changed outside, No"},
      {State::kDeleted, "deleted outside"},
      {State::kChangedKeepingTheTime, "changed outside keeping the time, Yes"},
      {State::kUtf16, "unedited UTF-16"},
      {State::kUtf32, "unedited UTF-32"},
  };
  const auto wide = [&](QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return QByteArray(encoder.encode(QString::fromStdString(good))).toStdString();
  };
  auto& prompts = *prompts_.prompts;
  int n = 0;
  for (const auto& [way, wayName] : ways) {
    for (const auto& [state, stateName] : states) {
      // A hand-over names a file the motion editor has just written: a missing one builds nothing.
      if (way == Way::kHandOver && state == State::kDeleted) continue;
      SCOPED_TRACE(std::string(wayName) + ", " + stateName);
      const std::string source = "src/P" + std::to_string(n++) + ".brb";
      Write(source, state == State::kUtf16   ? wide(QStringConverter::Utf16LE)
                    : state == State::kUtf32 ? wide(QStringConverter::Utf32BE)
                                             : good);
      ASSERT_TRUE(frame_->OpenDocument(QPath(source)));
      editor::CCustomEditCtrl* control = frame_->ActiveView()->EditControl();
      if (state == State::kEdited || state == State::kEditedChangedThenNo) control->insertAt("' mine\n", 0, 0);
      prompts.reloadAsked.clear();
      prompts.reloadAnswers.clear();
      const bool changed = state == State::kReloadDeclined || state == State::kChangedThenNo ||
                           state == State::kChangedThenYes || state == State::kEditedChangedThenNo;
      if (changed) {
        Write(source, bad);
        fs::last_write_time(Path(source), fs::file_time_type::clock::now() + std::chrono::seconds(5));
        prompts.reloadAnswers = {int(state == State::kChangedThenYes ? ReloadChoice::Yes : ReloadChoice::No)};
      }
      if (state == State::kReloadDeclined) {
        // The frame asks when the user comes back to it.
        ASSERT_TRUE(test::LeaveAndComeBack(frame_.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.reloadAsked.size() == 1; }, 5000));
        ASSERT_FALSE(control->text().contains(QStringLiteral("= =")));
      }
      if (state == State::kChangedKeepingTheTime) {
        // As cp -p, tar x and rsync -a leave it.
        const fs::file_time_type time = fs::last_write_time(Path(source));
        Write(source, bad);
        fs::last_write_time(Path(source), time);
        prompts.reloadAnswers = {int(ReloadChoice::Yes)};
      }
      if (state == State::kDeleted) fs::remove(Path(source));
      frame_->Output()->OnClearAll();
      if (way == Way::kHandOver) {
        frame_->OpenAndBuildFile(QPath(source));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Lines().isEmpty() && !sequencer_->Running(); }, 40000));
      } else {
        frame_->Command(way == Way::kCompile ? commands::kCompile : commands::kBuild)->trigger();
      }
      // The editor holds its lines with line feeds and writes them with CR LF.
      const QString shown = control->text();
      EXPECT_EQ(Exists(source) ? Read(source) : "(no file)", QString(shown).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString());
      EXPECT_EQ(Lines().join(u'\n').contains(QStringLiteral("Error ")), shown.contains(QStringLiteral("= =")))
          << Lines().join(u'\n').toStdString();
      EXPECT_FALSE(frame_->ActiveDocument()->IsModified());
      frame_->ActiveDocument()->OnFileClose();
    }
  }
}

// Closing the document a Build compiles, by any way a document closes, asks
// first, as closing the IDE does: Yes stops the Build before the board, No
// keeps the document and lets the Build reach the board.
TEST_F(BuildSequenceTest, ClosingTheBuiltDocumentDuringTheBuildAsks) {
  StartBoard(1);
  CopyExample("EepromSerial");
  Write("src/Other.brb", "' another program\r\n");
  const std::string question =
      "A Build is running. Stop it and close EepromSerial.brb?\nA download to the board that has begun is finished first.";
  const struct Way {
    const char* name;
    std::function<void()> close;
  } ways[] = {
      {"File > Close", [&] { frame_->Command(commands::kClose)->trigger(); }},
      {"the tab's close button",
       [&] {
         QTabBar* tabs = frame_->MdiArea()->findChild<QTabBar*>();
         emit tabs->tabCloseRequested(tabs->currentIndex());
       }},
      {"Close All", [&] { frame_->Command(commands::kCloseAll)->trigger(); }},
      {"Close All But This in another window",
       [&] {
         for (QMdiSubWindow* w : frame_->MdiArea()->subWindowList())
           if (w->windowTitle() == QStringLiteral("Other.brb")) frame_->ActivateWindow(w);
         frame_->Command(commands::kCloseAllButThis)->trigger();
       }},
  };
  auto& prompts = *prompts_.prompts;
  for (const Way& way : ways) {
    for (const bool stop : {true, false}) {
      SCOPED_TRACE(std::string(way.name) + (stop ? ", Yes" : ", No"));
      ASSERT_TRUE(frame_->OpenDocument(QPath("src/Other.brb")));
      ASSERT_TRUE(frame_->OpenDocument(QPath("src/EepromSerial.brb")));
      const std::size_t logSeen = Read("board.log").size();
      prompts.shown.clear();
      prompts.answers = {stop ? Button::Yes : Button::No};
      bool closedWhileRunning = false;
      QTimer::singleShot(0, frame_.get(), [&] {
        closedWhileRunning = sequencer_->Running();
        way.close();
      });
      frame_->Command(commands::kBuild)->trigger();
      EXPECT_TRUE(closedWhileRunning);
      EXPECT_EQ(prompts.shown.empty() ? "(no question)" : prompts.shown[0].text.toStdString(), question);
      bool open = false;
      for (QMdiSubWindow* w : frame_->MdiArea()->subWindowList())
        open = open || (!w->isHidden() && w->windowTitle() == QStringLiteral("EepromSerial.brb"));
      EXPECT_EQ(open, !stop);
      const std::string log = Read("board.log").substr(logSeen);
      EXPECT_EQ(log.find("  download ") != std::string::npos, !stop) << log;
      EXPECT_EQ(Lines().contains(QStringLiteral("Build stopped: EepromSerial.brb was closed.")), stop)
          << Lines().join(u'\n').toStdString();
      prompts.answers.clear();
      frame_->CloseAllDocuments();
    }
  }
}

}  // namespace
}  // namespace studio::build

namespace studio::build {
namespace {

// Whether process `pid` ends within `limit`, whoever its parent is.
bool EndsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (ended < 0) return errno == ESRCH;
  pollfd watch{ended, POLLIN, 0};
  const bool inTime = ::poll(&watch, 1, static_cast<int>(limit.count())) == 1;
  ::close(ended);
  return inTime;
}

// Stopping a Build by closing its document ends every process of the Build:
// the builder, and the C compiler it started, which would otherwise go on
// writing in a run folder the next Build removes.
TEST_F(BuildSequenceTest, StoppingABuildEndsTheToolsItsBuilderStarted) {
  CopyExample(Examples().front());
  // A C compiler that says where it runs, then waits to be killed.
  std::string compiler;
  for (const auto& entry : fs::directory_iterator(Path("prog/Bin")))
    if (QString::fromStdString(entry.path().filename().string()).compare(QStringLiteral("Crucible32"), Qt::CaseInsensitive) == 0)
      compiler = entry.path().string();
  ASSERT_FALSE(compiler.empty());
  fs::remove(compiler);
  Write("prog/Bin/Crucible32", "#!/bin/sh\necho $$ > '" + Path("compiler.pid") + ".new'\nmv '" + Path("compiler.pid") +
                                   ".new' '" + Path("compiler.pid") + "'\nexec sleep 600\n");
  fs::permissions(Path("prog/Bin/Crucible32"), fs::perms::owner_all);
  ASSERT_TRUE(frame_->OpenDocument(QPath("src/" + Examples().front() + ".brb")));
  prompts_.prompts->answers = {Button::Yes};
  QTimer watch;
  bool closed = false;
  QObject::connect(&watch, &QTimer::timeout, frame_.get(), [&] {
    if (closed || !Exists("compiler.pid")) return;
    closed = true;
    frame_->Command(commands::kClose)->trigger();
  });
  watch.start(5);
  frame_->Command(commands::kBuild)->trigger();
  watch.stop();
  ASSERT_TRUE(closed) << Lines().join(u'\n').toStdString();
  EXPECT_FALSE(sequencer_->Running());
  const pid_t pid = std::stoi(Read("compiler.pid"));
  EXPECT_TRUE(EndsWithin(pid, std::chrono::seconds(10))) << "the C compiler " << pid << " runs on";
  if (::kill(pid, 0) == 0) ::kill(pid, SIGKILL);
}

}  // namespace
}  // namespace studio::build
