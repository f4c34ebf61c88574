// The terminal pane and its dialog: the input line, the buttons, the wheel,
// and the shipped DebugTerminal example compiled by brisbc and run on the
// simulated board with its script.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QWheelEvent>
#include <fstream>

#include "build_commands.h"
#include "debug/dbg_dlg.h"
#include "debug/dbg_output_wnd.h"
#include "debug/debug_view.h"
#include "frame/main_frame.h"
#include "recording_ide_prompts.h"
#include "settings/profile_store.h"
#include "simboard_process.h"

namespace studio::build {
namespace {

constexpr int kWaitMs = 10000;

class DebugTerminalTest : public ::testing::Test {
 protected:
  DebugTerminalTest() {
    CDbgDlg::stopNoticeTime = std::chrono::seconds(0);
    {
      // The input lines belong to the process: each test starts with none, as a fresh IDE does.
      std::lock_guard<std::mutex> lock(ProcessDebugShared().inputLock);
      ProcessDebugShared().inputBuffer.clear();
      ProcessDebugShared().inputBoxText.clear();
    }
    view.resize(720, 420);
    view.show();
  }
  CDbgDlg& Dialog() { return *view.Dialog(); }
  TerminalGrid& Grid() { return Dialog().Terminal()->Grid(); }
  QString Buffer() {
    std::lock_guard<std::mutex> lock(ProcessDebugShared().inputLock);
    return ProcessDebugShared().inputBuffer;
  }
  // The keys go to the box, as the keyboard sends them: it holds the focus for its edit field.
  void Enter(const QString& text, Qt::Key key = Qt::Key_Return) {
    CHistoryComboEx* box = Dialog().InputBox();
    box->lineEdit()->clear();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
  }

  test::ScopedPrompts prompts;
  CDebugView view;
};

TEST_F(DebugTerminalTest, PaneHoldsTheToolBarAndTheDialog) {
  const struct { int id; const char* tip; } buttons[] = {
      {32815, "Start debugger"}, {32816, "Stop"}, {32817, "Clear all message"}};
  for (const auto& b : buttons) {
    ASSERT_NE(view.Command(b.id), nullptr) << b.id;
    EXPECT_EQ(view.Command(b.id)->toolTip(), b.tip);
    // Coloured pictures: grey ones read as disabled buttons.
    const QImage picture = view.Command(b.id)->icon().pixmap(16, 16).toImage();
    int coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) coloured += picture.pixelColor(x, y).hsvSaturation() > 120 ? 1 : 0;
    EXPECT_GT(coloured, 10) << b.id;
  }
  EXPECT_NE(view.findChild<QWidget*>("1050"), nullptr);
  EXPECT_EQ(Dialog().Terminal()->objectName(), "15010");
  EXPECT_EQ(Grid().maxChar(), 255);
  EXPECT_EQ(Grid().maxLine(), 10000);

  Dialog().PrintToTerminal("text", false);
  view.Command(32817)->trigger();  // Clear all message
  EXPECT_EQ(Grid().RowText(1), "");
  view.Command(32816)->trigger();  // Stop with nothing running: nothing shown
  EXPECT_TRUE(prompts.prompts->shown.empty());
}

TEST_F(DebugTerminalTest, EnterHandsTheLineOverAndKeepsItsHistory) {
  Enter("");
  EXPECT_EQ(Buffer(), "");
  Enter("42");
  EXPECT_EQ(Buffer(), "42");
  EXPECT_EQ(Dialog().InputBox()->currentText(), "42");  // stays until the program takes it
  EXPECT_EQ(Dialog().InputBox()->itemText(0), "42");
  Enter("7", Qt::Key_Enter);  // the keypad's Enter
  EXPECT_EQ(Buffer(), "7");
  EXPECT_EQ(QStringList({Dialog().InputBox()->itemText(0), Dialog().InputBox()->itemText(1)}),
            QStringList({"7", "42"}));
  EXPECT_EQ(CProfileStore().GetString("Input History", "Command0"), "7");
  Enter(QString(600, QLatin1Char('x')));
  EXPECT_EQ(Buffer().size(), 511);  // cut to what the buffer holds
}

TEST_F(DebugTerminalTest, WheelScrollsOneLine) {
  const auto wheel = [&](int delta) {
    QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Dialog(), &event);
  };
  wheel(120);
  EXPECT_EQ(Grid().topLine, 0);  // never above the first line
  wheel(-120);
  EXPECT_EQ(Grid().topLine, 1);
  EXPECT_EQ(Grid().anchorRow, Grid().topLine + Grid().visibleLines - 1);
}

TEST_F(DebugTerminalTest, PrintingBreaksLongTextsAtTheLineWidth) {
  Dialog().PrintToTerminal("&", false);  // a lone ampersand is shown as one
  EXPECT_EQ(Grid().RowText(1), "&&");
  Dialog().PrintToTerminal(QString(600, QLatin1Char('y')), true);
  EXPECT_EQ(Grid().RowText(1).size(), 253);  // MaxChar - 1 - column 3, after the ampersands
  EXPECT_EQ(Grid().RowText(2).size(), 254);
  EXPECT_EQ(Grid().RowText(3).size(), 600 - 251 - 254);
  EXPECT_EQ(Grid().cursorRow, 4);
}

TEST_F(DebugTerminalTest, WithoutABoardTheRunEndsAtOnce) {
  ::setenv("BRIS_BOARD", "sim", 1);
  simboard::testing::PrivateEndpointFolder folder;  // no board listens there
  usb::CTargetLink link;
  link.SetSearch({false, false, true});
  Dialog().link = &link;
  Dialog().environment = [] { return DebugEnvironment{}; };
  view.Command(32815)->trigger();
  ASSERT_TRUE(QTest::qWaitFor([] { return ProcessDebugShared().runFlag.load() == 0; }, kWaitMs));
  view.Command(32816)->trigger();  // the run has ended: no notice, the thread is joined
  EXPECT_FALSE(Dialog().WorkerActive());
  EXPECT_TRUE(Dialog().findChildren<QDialog*>().isEmpty());
}

// The example program as a user runs it after a Build: compiled by brisbc,
// its debug information read from the temporary folder, its script on the board.
TEST_F(DebugTerminalTest, RunsTheDebugTerminalExample) {
  ::setenv("BRIS_BOARD", "sim", 1);
  simboard::testing::PrivateEndpointFolder folder;
  const QString stage = qEnvironmentVariable("BRIS_STAGE");
  const QString work = QString::fromStdString(folder.Path());
  ASSERT_TRUE(QFile::copy(stage + "/Example/DebugTerminal.brb", work + "DebugTerminal.brb"));
  // The compile's lists go to a temporary folder of this test's own.
  const QByteArray savedTmp = qgetenv("TMP");
  const bool hadTmp = qEnvironmentVariableIsSet("TMP");
  qputenv("TMP", work.toUtf8());
  const std::shared_ptr<void> restoreTmp(nullptr, [&](void*) {
    if (hadTmp) qputenv("TMP", savedTmp);
    else qunsetenv("TMP");
  });
  QProcess brisbc;
  brisbc.start(stage + "/brisbc", {"/BAS=" + work + "DebugTerminal.brb"});
  ASSERT_TRUE(brisbc.waitForFinished(30000));
  ASSERT_TRUE(QFile::exists(work + "Debug.tmp"));

  simboard::testing::SimBoardProcess board(
      SIMBOARD, {"--script", (stage + "/Example/DebugTerminal.script").toStdString(), "--log",
                 folder.Path() + "board.log"});
  ASSERT_TRUE(board.Ready()) << board.Error();
  usb::CTargetLink link;
  link.SetTimings({std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
  link.SetSearch({false, false, true});
  std::string mtp(55 + usb::kImageSize, '\0');
  mtp[55] = 1;
  std::ofstream(folder.Path() + "prog.MTP", std::ios::binary) << mtp;
  ASSERT_EQ(link.Open(), usb::status::kSuccess);
  int used = 0;
  ASSERT_EQ(link.DownloadFile(folder.Path() + "prog.MTP", used), usb::status::kSuccess);
  link.Close();

  Dialog().link = &link;
  Dialog().environment = [] {
    DebugEnvironment env = IdeDebugEnvironment();
    env.releaseMotionEditor = nullptr;
    return env;
  };
  view.Command(32815)->trigger();  // Start debugger
  view.Command(32815)->trigger();  // again: the first run is stopped and joined, the board starts over
  ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().RowText(1).endsWith("Enter a number:"); }, kWaitMs))
      << Grid().RowText(1).toStdString();
  Enter("7");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().RowText(8).endsWith("Your name?"); }, kWaitMs))
      << Grid().RowText(8).toStdString();
  QTest::keyClicks(Dialog().InputBox(), "A");  // keyin takes one key
  ASSERT_TRUE(QTest::qWaitFor([&] { return Grid().RowText(8).endsWith("Bye, A"); }, kWaitMs));

  EXPECT_EQ(Grid().RowText(1), "Multiplication table, terminal demoEnter a number:14");
  EXPECT_EQ(Grid().RowText(2), " 1 x 7 = 7 (7)");
  EXPECT_EQ(Grid().RowText(5), " 4 x 7 = 28 (1C)");
  EXPECT_EQ(Grid().RowText(6), " 5 x 7 = 35 (23)");
  EXPECT_EQ(Grid().RowText(8), "01 02 04 08 Your name?Bye, A");
  EXPECT_EQ(Dialog().InputBox()->currentText(), "");
  if (const QByteArray shot = qgetenv("BRIS_SCREENSHOT"); !shot.isEmpty()) view.grab().save(QString::fromUtf8(shot));

  view.Command(32816)->trigger();  // Stop
  EXPECT_FALSE(Dialog().WorkerActive());
  EXPECT_EQ(ProcessDebugShared().runFlag.load(), 0);
  EXPECT_FALSE(link.IsOpen());
  EXPECT_TRUE(prompts.prompts->shown.empty());
}

TEST(DebugTerminalPane, FillsTheFramesTerminalWindow) {
  simboard::testing::PrivateEndpointFolder folder;
  test::ScopedPrompts prompts;
  CMainFrame frame;
  InstallBuildCommands(frame);
  CDebugView* view = TerminalView(frame);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(frame.Pane(32949)->widget(), view);
  EXPECT_EQ(frame.Pane(32949)->windowTitle(), "Terminal Window");
  view->Dialog()->PrintToTerminal("Ready &now", true);
  if (const QByteArray dir = qgetenv("BRIS_SCREENSHOT_DIR"); !dir.isEmpty()) {
    frame.resize(1000, 700);
    frame.show();
    frame.Pane(32949)->raise();
    QApplication::processEvents();
    frame.grab().save(QString::fromUtf8(dir) + "/frame_terminal.png");
  }
}

}  // namespace
}  // namespace studio::build
