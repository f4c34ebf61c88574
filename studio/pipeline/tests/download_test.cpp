// The build's download, the download dialog and its menu command, against
// the simulated board, with the boxes answered and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <fstream>
#include <thread>

#include "build_commands.h"
#include "download_test_dlg.h"
#include "frame/main_frame.h"
#include "ide_link_host.h"
#include "mcu_show_list.h"
#include "platform/paths.h"
#include "recording_ide_prompts.h"
#include "simboard_process.h"
#include "target_download.h"

namespace studio::build {
namespace {

namespace st = usb::status;

// Three zero durations for the link's timings, so no test waits between link steps.
constexpr usb::LinkTimings kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                     std::chrono::milliseconds(0)};

// The image is 55 zero bytes followed by kImageSize bytes. Bytes 0 to lastNonzero get i % 200 + 1,
// which runs from 1 to 200 and is never zero; the rest stay zero. With lastNonzero -1 the whole
// image is zero. With 4095 the board logs "download 4096 bytes" and the line reads 14.3%.
void WriteMtp(const std::string& path, int lastNonzero) {
  std::string bytes(55 + usb::kImageSize, '\0');
  for (int i = 0; i <= lastNonzero; ++i) bytes[55 + i] = static_cast<char>(i % 200 + 1);
  std::ofstream(path, std::ios::binary) << bytes;
}

// The data bytes run from 0x30 upward, one per byte of length. The length is cast to a byte, as
// the record's field is.
catalog::RomDataRecord Record(std::uint8_t address, int length) {
  catalog::RomDataRecord r;
  r.address = address;
  r.length = static_cast<std::uint8_t>(length);
  for (int i = 0; i < length; ++i) r.data[i] = static_cast<std::uint8_t>(0x30 + i);
  return r;
}

// The constructor adds a permanent status bar label named "59143", which is where the host places
// its progress bar. It wires the link to the host with zero pauses. romData is a lambda that
// returns records when called, so records set later in a test are what the download sees.
// appendLine and releaseDevice collect lines and count releases for the expectations.
class DownloadTest : public ::testing::Test {
 protected:
  DownloadTest() {
    auto* pane = new QLabel(QStringLiteral(" "), window.statusBar());
    pane->setObjectName(QStringLiteral("59143"));
    window.statusBar()->addPermanentWidget(pane);
    link.SetHost(&host);
    link.SetTimings(kNoPauses);
    link.SetSearch({false, false, true});
    context.link = &link;
    context.host = &host;
    context.projectPath = QString::fromStdString(folder.Path() + "prog");
    context.targetId = 2;
    context.appendLine = [this](const QString& line) { lines << line; };
    context.releaseDevice = [this] { ++releases; };
    context.romData = [this] { return records; };
  }
  // Every board writes its log to board.log in the private folder, which Log reads. The ASSERT
  // ends only this helper if the board does not come up.
  void StartBoard(std::vector<std::string> options = {}) {
    options.insert(options.end(), {"--log", folder.Path() + "board.log"});
    board = std::make_unique<simboard::testing::SimBoardProcess>(SIMBOARD, options);
    ASSERT_TRUE(board->Ready()) << board->Error();
  }
  // The link is closed and the board stopped before reading, so the log is complete. The first 29
  // characters of each line are cut, and only the rest is compared.
  std::vector<std::string> Log() {
    link.Close();
    if (board) board->Stop();
    std::vector<std::string> meanings;
    std::ifstream in(folder.Path() + "board.log");
    for (std::string line; std::getline(in, line);) meanings.push_back(line.substr(29));
    return meanings;
  }
  QStringList Boxes() const {
    QStringList texts;
    for (const MessageBoxRequest& r : prompts.prompts->shown) texts << r.text;
    return texts;
  }
  static int Count(const std::vector<std::string>& log, const std::string& meaning) {
    return static_cast<int>(std::count(log.begin(), log.end(), meaning));
  }

  simboard::testing::PrivateEndpointFolder folder;
  test::ScopedPrompts prompts;
  QMainWindow window;
  // host is built from window's status bar, so window must be declared above it and constructed
  // first.
  IdeLinkHost host{window.statusBar()};
  usb::CTargetLink link;
  std::unique_ptr<simboard::testing::SimBoardProcess> board;
  DownloadContext context;
  std::vector<catalog::RomDataRecord> records;
  QStringList lines;
  int releases = 0;
};

// Both EEPROM records are written before the image; the first log line is the write at 10. The
// image with lastNonzero 4095 then goes down as one 4096-byte download, and the log ends with
// "ack". The device is released once, the bar is removed, and the link is closed because
// noDebugCommands is set.
TEST_F(DownloadTest, BuildWritesTheEepromDataThenTheImageAndReportsTheSize) {
  StartBoard();
  WriteMtp(folder.Path() + "prog.MTP", 4095);
  records = {Record(0x10, 20), Record(0x40, 3)};
  context.noDebugCommands = true;
  EXPECT_EQ(DownloadToTarget(context, false), st::kSuccess);
  EXPECT_EQ(lines, QStringList{"Program size used 14.3%."});
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(releases, 1);
  EXPECT_EQ(host.ProgressBar(), nullptr);  // removed at the end
  EXPECT_FALSE(link.IsOpen());             // no debug commands: the channel is closed
  const auto log = Log();
  ASSERT_GE(log.size(), 10u);
  EXPECT_EQ(log[0], "write block at 10 length 20");
  EXPECT_EQ(Count(log, "write block at 40 length 3"), 1);
  EXPECT_EQ(Count(log, "download 4096 bytes"), 1);
  EXPECT_EQ(log.back(), "ack");
}

TEST_F(DownloadTest, WithDebugCommandsTheChannelStaysOpenForTheTerminal) {
  StartBoard();
  WriteMtp(folder.Path() + "prog.MTP", 100);
  EXPECT_EQ(DownloadToTarget(context, false), st::kSuccess);
  EXPECT_TRUE(link.IsOpen());
}

// The size line is reported before the refused EEPROM write, so it appears even though the
// download fails. Two boxes follow, the refusal text and then "Download failed !", and no image
// download reaches the board.
TEST_F(DownloadTest, EepromDataTheBoardRefusesFailsTheDownloadAndSendsNoImage) {
  StartBoard({"--refuse", "DB:q"});
  WriteMtp(folder.Path() + "prog.MTP", 4095);
  records = {Record(0x10, 4)};
  EXPECT_EQ(DownloadToTarget(context, false), st::kRefusedQ);
  EXPECT_EQ(Boxes(), (QStringList{"Data Verify Failed.", "Download failed !"}));
  EXPECT_EQ(lines, QStringList{"Program size used 14.3%."});
  EXPECT_EQ(host.ProgressBar(), nullptr);
  EXPECT_EQ(Count(Log(), "download 4096 bytes"), 0);
}

// A write that the board never acknowledges leaves the channel open; the image
// is not sent either, so no program runs without its EEPROM data.
TEST_F(DownloadTest, EepromDataTheBoardNeverAcknowledgesFailsTheDownloadAndSendsNoImage) {
  // The first record's write is sent and never acknowledged, so the download times out with
  // kTimeOut. The second record and the image are never sent.
  StartBoard({"--busy", "8192"});
  WriteMtp(folder.Path() + "prog.MTP", 4095);
  records = {Record(0x10, 4), Record(0x20, 4)};
  EXPECT_EQ(DownloadToTarget(context, false), st::kTimeOut);
  EXPECT_EQ(Boxes(), (QStringList{"USB Command Time Out.", "Download failed !"}));
  EXPECT_EQ(lines, QStringList{"Program size used 14.3%."});
  EXPECT_TRUE(link.IsOpen());
  const auto log = Log();
  EXPECT_EQ(Count(log, "write block at 10 length 4"), 1);
  EXPECT_EQ(Count(log, "write block at 20 length 4"), 0);
  EXPECT_EQ(Count(log, "download 4096 bytes"), 0);
}

// With targetId -1 no board is used. A lastNonzero of 16383 is reported as 100.0%, with no box.
TEST_F(DownloadTest, WithoutABoardOnlyTheSizeIsReportedAndNoBoxShown) {
  WriteMtp(folder.Path() + "prog.MTP", 16383);
  context.targetId = -1;
  EXPECT_EQ(DownloadToTarget(context, false), st::kSuccess);
  EXPECT_EQ(lines, QStringList{"Program size used 100.0%."});
  EXPECT_TRUE(Boxes().isEmpty());
}

// There is no prog.MTP, and the board's log stays empty, so the failure comes before anything is
// sent.
TEST_F(DownloadTest, AMissingImageWithABoardFailsTheDownload) {
  StartBoard();
  EXPECT_EQ(DownloadToTarget(context, false), st::kImageNotRead);
  EXPECT_EQ(lines, QStringList{"Download size calculation failed."});
  EXPECT_EQ(Boxes(), QStringList{"Download failed !"});
  EXPECT_TRUE(Log().empty());
}

// lastNonzero is passed to WriteMtp. sizeOnly is the second argument of DownloadToTarget, and line
// is the one text expected in lines.
struct SizeCase {
  int lastNonzero;  // -1: all zero
  bool sizeOnly;
  const char* line;
  int downloads;    // download commands the board saw
};

class DownloadSize : public DownloadTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(DownloadSize, ReportsTheShareOrThatItCouldNotTell) {
  StartBoard();
  WriteMtp(folder.Path() + "prog.MTP", GetParam().lastNonzero);
  EXPECT_EQ(DownloadToTarget(context, GetParam().sizeOnly), st::kSuccess);
  EXPECT_EQ(lines, QStringList{QString::fromUtf8(GetParam().line)});
  const auto log = Log();
  int downloads = 0;
  // rfind with position 0 tests only whether the meaning starts with "download", so each download
  // command counts once.
  for (const std::string& m : log) downloads += m.rfind("download", 0) == 0;
  EXPECT_EQ(downloads, GetParam().downloads);
}

// An all-zero image still downloads one block; an image below the measured
// span reports 0.0, never 100.0; Compile sends nothing.
INSTANTIATE_TEST_SUITE_P(Images, DownloadSize,
                         ::testing::Values(SizeCase{-1, false, "Download size calculation failed.", 1},
                                           SizeCase{1000, false, "Program size used 0.0%.", 1},
                                           SizeCase{4095, true, "Program size used 14.3%.", 0}));

// With projectPath reset the call returns kSuccess. Its only effect is one release request: no
// line and no box.
TEST_F(DownloadTest, WithoutABuildProjectNothingHappensButTheReleaseRequest) {
  context.projectPath.reset();
  EXPECT_EQ(DownloadToTarget(context, false), st::kSuccess);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(lines.isEmpty());
}

// Button "1015" starts the erase, which the board refuses. The same refusal text appears twice,
// and the last box has the caption "Return Message". The device is released once.
TEST_F(DownloadTest, DialogEraseAllShowsTheRefusalThenItsResult) {
  StartBoard({"--refuse", "D8:q"});
  CDownloadTestDlg dialog(link, &host, context.releaseDevice);
  dialog.findChild<QPushButton*>(QStringLiteral("1015"))->click();
  EXPECT_EQ(Boxes(), (QStringList{"Data Verify Failed.", "Data Verify Failed."}));
  EXPECT_EQ(prompts.prompts->shown.back().caption, "Return Message");
  EXPECT_EQ(releases, 1);
}

// OnBrowse takes the path from prompts' nextPath and puts it into the edit box. The image with
// lastNonzero 300 has 301 nonzero bytes and reaches the board as one 320-byte download. Each of
// the two buttons shows "Command Success".
TEST_F(DownloadTest, DialogDownloadShowsItsResultAndRemovesTheProgressBar) {
  StartBoard();
  WriteMtp(folder.Path() + "any.mtp", 300);
  CDownloadTestDlg dialog(link, &host, context.releaseDevice);
  prompts.prompts->nextPath = QString::fromStdString(folder.Path() + "any.mtp");
  dialog.OnBrowse();
  EXPECT_EQ(dialog.PathEdit()->text(), prompts.prompts->nextPath);
  dialog.findChild<QPushButton*>(QStringLiteral("1043"))->click();
  dialog.findChild<QPushButton*>(QStringLiteral("1018"))->click();
  EXPECT_EQ(Boxes(), (QStringList{"Command Success", "Command Success"}));
  EXPECT_EQ(host.ProgressBar(), nullptr);
  const auto log = Log();
  EXPECT_EQ(Count(log, "download 320 bytes"), 1);
}

// No path was chosen, so opening the file fails, the box says so, and nothing reaches the board.
TEST_F(DownloadTest, DialogDownloadOfAFileThatCannotBeReadSaysSoAndSendsNothing) {
  StartBoard();
  CDownloadTestDlg dialog(link, &host, context.releaseDevice);
  dialog.OnDownload();
  EXPECT_EQ(Boxes(), QStringList{"Open MTP file failed."});
  EXPECT_TRUE(Log().empty());
}

// With no board started, none of the three actions shows a box, yet each one releases the device,
// giving 3.
TEST_F(DownloadTest, DialogWithoutABoardDoesNothing) {
  CDownloadTestDlg dialog(link, &host, context.releaseDevice);
  dialog.OnEraseAll();
  dialog.OnReset();
  dialog.OnDownload();
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(releases, 3);
}

// The bar's parent is the pane named "59143" that the fixture's constructor added. It keeps the
// range 30 and the position 12 it was given, and after ProgressRemove there is no bar.
TEST_F(DownloadTest, ProgressSitsInPaneOneWhileTheDownloadRuns) {
  host.ProgressStart(30);
  host.ProgressPosition(12);
  QProgressBar* bar = host.ProgressBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->parentWidget()->objectName(), "59143");
  EXPECT_EQ(bar->maximum(), 30);
  EXPECT_EQ(bar->value(), 12);
  host.ProgressRemove();
  EXPECT_EQ(host.ProgressBar(), nullptr);
}

// The worker's call returns without a box being recorded. The box appears only when the GUI thread
// processes its events, so the request is handed to that thread.
TEST_F(DownloadTest, ABoxRaisedOnAWorkerThreadComesUpOnTheGuiThread) {
  std::thread worker([&] { host.ShowLinkMessage(usb::LinkMessage::TimeOut, st::kTimeOut); });
  worker.join();
  EXPECT_TRUE(Boxes().isEmpty());  // the worker never waits for the user
  QCoreApplication::processEvents();
  EXPECT_EQ(Boxes(), QStringList{"USB Command Time Out."});
}

// The text depends on both the message and the status: Refusal with kRefusedS gives "Data read
// timeout.", while Refusal with kProtocolError gives an empty string. The double space in "Unknown
// NULL from  target !" is part of the expected text.
TEST(LinkBoxes, TextsComeFromTheStringTableByMessageAndStatus) {
  const std::pair<usb::LinkMessage, usb::UsbStatusWord> cases[] = {
      {usb::LinkMessage::ReadFailed, st::kCommunicationFailed}, {usb::LinkMessage::TimeOut, st::kTimeOut},
      {usb::LinkMessage::UnknownReply, st::kUnknownAck},        {usb::LinkMessage::Refusal, st::kRefusedS},
      {usb::LinkMessage::Refusal, st::kProtocolError},
  };
  QStringList texts;
  for (const auto& [message, status] : cases) texts << IdeLinkHost::MessageText(message, status);
  EXPECT_EQ(texts, (QStringList{"USB Communication Failed.", "USB Command Time Out.", "Unknown NULL from  target !",
                                "Data read timeout.", ""}));
}

TEST(DownloadCommand, BuildMenuOpensTheDownloadDialog) {
  simboard::testing::PrivateEndpointFolder folder;
  test::ScopedPrompts prompts;
  CMainFrame frame;
  IdeLinkHost* host = InstallBuildCommands(frame);
  // The frame's pane 1 takes the bar.
  host->ProgressStart(30);
  host->ProgressPosition(12);
  ASSERT_NE(host->ProgressBar(), nullptr);
  EXPECT_EQ(host->ProgressBar()->parentWidget(), frame.statusBar()->findChild<QLabel*>(QStringLiteral("59143")));
  // Screenshots are saved only when BRIS_SCREENSHOT_DIR is set; without it the frame is never
  // shown.
  if (const QByteArray dir = qgetenv("BRIS_SCREENSHOT_DIR"); !dir.isEmpty()) {
    frame.show();
    frame.grab().save(QString::fromUtf8(dir) + "/frame_progress.png");
  }
  host->ProgressRemove();
  QAction* download = frame.Command(32899);
  ASSERT_NE(download, nullptr);
  EXPECT_EQ(download->text(), "Download...");
  EXPECT_TRUE(download->isEnabled());
  QString shown;
  // The zero-delay timer fires inside the dialog's event loop, after trigger has opened it. The
  // lambda records the modal's object name and title, then clicks button "1" to close it, which
  // lets trigger return. If no modal is up when the timer fires, shown stays empty and the
  // expectation after it fails.
  QTimer::singleShot(0, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    shown = modal->objectName() + " " + modal->windowTitle();
    if (const QByteArray dir = qgetenv("BRIS_SCREENSHOT_DIR"); !dir.isEmpty()) {
      modal->grab().save(QString::fromUtf8(dir) + "/download_dialog.png");
    }
    modal->findChild<QPushButton*>(QStringLiteral("1"))->click();
  });
  download->trigger();
  EXPECT_EQ(shown, "159 Download Test Dialog");
}

// Closing the IDE leaves the empty list beside the program.
TEST(McuShowListAtExit, FrameEndWritesTheListBesideTheProgram) {
  // The path is MCUSL.LT in the program folder. It is removed first so that its size after the
  // block comes from this frame's end.
  test::ScopedPrompts prompts;
  const QString path = QDir(QString::fromStdString(plat::ProgramFolder())).filePath(QStringLiteral("MCUSL.LT"));
  QFile::remove(path);
  {
    CMainFrame frame;
    InstallBuildCommands(frame);
    ASSERT_NE(McuShowList(frame), nullptr);
    EXPECT_TRUE(McuShowList(frame)->FindInfo(QStringLiteral("x")).isEmpty());
    // Other cases of this program close frames of their own beside this one,
    // so the file's absence here is not checked: only what the end leaves.
  }
  // The frame is destroyed at the end of the inner block, and the list it writes there is expected
  // to be 10 bytes.
  EXPECT_EQ(QFileInfo(path).size(), 10);
}

}  // namespace
}  // namespace studio::build
