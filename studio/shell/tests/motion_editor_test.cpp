/*
 * Runs the helper program MSGSINK as a window with the motion editor's class and title, then
 * checks that NotifyMotionEditor finds that window and that the helper prints the expected line
 * for the message it received. It also checks that a stopped helper delays the call no longer than
 * the limit passed.
 */
#include <QProcess>
#include <QDeadlineTimer>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

#include "app/motion_editor_link.h"

namespace studio {
namespace {

using namespace std::chrono_literals;

// msgsink stands in for the motion editor's main dialog.
class MotionEditorStandIn {
 public:
  MotionEditorStandIn() {
    sink.start(QString::fromUtf8(MSGSINK), {"--class", kMotionEditorClass, "--title", kMotionEditorTitle});
    // started is true only if the process starts within 5 s and its first line begins with
    // handle=.
    started = sink.waitForStarted(5000) && NextLine().startsWith("handle=");
  }
  ~MotionEditorStandIn() {
    ::kill(static_cast<pid_t>(sink.processId()), SIGCONT);
    sink.kill();
    sink.waitForFinished(5000);
  }
  QString NextLine() {
    QDeadlineTimer deadline(5000);
    while (!sink.canReadLine() && !deadline.hasExpired()) sink.waitForReadyRead(100);
    return QString::fromUtf8(sink.readLine()).trimmed();
  }
  QProcess sink;
  bool started = false;
};

TEST(NotifyMotionEditor, SendsTheReleaseRequestToTheEditor) {
  EXPECT_FALSE(NotifyMotionEditor(1000ms));  // none runs: nothing sent, nothing shown
  MotionEditorStandIn editor;
  ASSERT_TRUE(editor.started);
  EXPECT_TRUE(NotifyMotionEditor(5000ms));
  EXPECT_EQ(editor.NextLine(), "data=0x00080800 type=8 sender=0x800 value=0");
}

TEST(NotifyMotionEditor, AHungEditorHoldsTheIdeOnlyForTheLimit) {
  MotionEditorStandIn editor;
  ASSERT_TRUE(editor.started);
  ::kill(static_cast<pid_t>(editor.sink.processId()), SIGSTOP);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(NotifyMotionEditor(200ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

}  // namespace
}  // namespace studio
