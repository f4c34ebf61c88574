/*
 * Hosts the debug console: a history input box above a terminal pane, with a worker thread that
 * runs DebugWorker over the target link. The worker never touches widgets; its Face posts each
 * call to the GUI thread stamped with the dialog's generation. StartDebugThread, StopDebugThread
 * and the destructor bump that generation, so posts from an older run are dropped. Typed lines
 * reach the worker through ProcessDebugShared under its inputLock, while the shared runFlag tells
 * the worker and any waiting box whether the run goes on. A run is stopped before a new Face
 * replaces the old one.
 */
#include "debug/dbg_dlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QThread>
#include <QWheelEvent>
#include <condition_variable>

#include "common/message_box.h"
#include "common/prompts.h"
#include "debug/dbg_output_wnd.h"
#include "debug/terminal_print.h"
#include "dialogs/small_dialogs.h"
#include "platform_qt/box_owner.h"

namespace studio::build {
namespace {

// How often a worker waiting for a box's answer looks at the run flag.
constexpr std::chrono::milliseconds kAnswerPoll{50};
constexpr unsigned kStopNotice = 10018;
constexpr unsigned kResetQuestion = 10017;
constexpr unsigned kErrorCaption = 1028;

// One answer per Wait call, shared so that the posted box can still store its result after the
// worker has given up on a stop.
struct Answer {
  std::mutex mutex;
  std::condition_variable ready;
  std::optional<bool> value;
};

}  // namespace

// One instance per process, built on first use; C++ makes that first construction thread-safe, so
// the worker and the dialog see the same object.
DebugShared& ProcessDebugShared() {
  static DebugShared shared;
  return shared;
}

// The worker's side of the dialog: every call is handed to the GUI thread.
// Output of a run that the dialog has since stopped is dropped.
class CDbgDlg::Face : public DebugFace {
 public:
  // Keeps a guarded pointer and the generation current at creation; any later increment by the
  // dialog makes this face's posts dead.
  Face(CDbgDlg* dialog, int generation) : dialog_(dialog), generation_(generation) {}

  void Print(const QString& text, bool endLine) override {
    Post([text, endLine](CDbgDlg& d) { d.PrintToTerminal(text, endLine); });
  }
  void Terminal(TerminalOp op, int a, int b) override {
    Post([op, a, b](CDbgDlg& d) {
      // Terminal operations are dropped until the terminal window exists.
      if (!d.terminal_ || !d.terminal_->Created()) return;
      ApplyTerminalOp(d.terminal_->Grid(), op, a, b);
      d.terminal_->Sync();
    });
  }
  void ClearInput() override { Post([](CDbgDlg& d) { d.ClearInput(); }); }
  void FocusInput() override { Post([](CDbgDlg& d) { d.input_->setFocus(); }); }
  void Bell(int) override { Post([](CDbgDlg&) { QApplication::beep(); }); }
  // Shown without waiting for it; the worker goes on at once.
  void ShowBox(int kind, const QString& text) override {
    Post([kind, text](CDbgDlg&) { MessageBoxKind(kind, text); });
  }
  void ShowInputError(const QString& text) override {
    // Blocks the worker until the box is closed, then raises the dialog and empties the input; the
    // returned value is not used.
    Wait([text](CDbgDlg& d) {
      MessageBoxKind(3, text);
      d.window()->raise();
      d.activateWindow();
      d.ClearInput();
      return true;
    });
  }
  // False both on No and when the run stops before an answer comes.
  bool AskResetDevice() override {
    return Wait([](CDbgDlg&) {
      MessageBoxRequest r;
      r.caption = DebugString(kErrorCaption);
      r.text = DebugString(kResetQuestion);
      r.icon = BoxIcon::Question;
      r.buttons = BoxButtons::YesNo;
      r.systemModal = true;
      return CurrentPrompts().ShowMessageBox(r) == Button::Yes;
    });
  }

 private:
  // Queued onto the dialog's thread; the guard and generation are checked when the call runs
  // there, not when it is posted.
  void Post(std::function<void(CDbgDlg&)> call) {
    const QPointer<CDbgDlg> dialog = dialog_;
    const int generation = generation_;
    QMetaObject::invokeMethod(
        dialog_.data(),
        [dialog, generation, call = std::move(call)] {
          if (dialog && dialog->generation_ == generation) call(*dialog);
        },
        Qt::QueuedConnection);
  }
  // A box whose answer the worker needs: it waits, but a stop ends the wait.
  bool Wait(std::function<bool(CDbgDlg&)> box) {
    auto answer = std::make_shared<Answer>();
    Post([answer, box = std::move(box)](CDbgDlg& d) {
      const bool value = box(d);
      std::lock_guard<std::mutex> lock(answer->mutex);
      answer->value = value;
      answer->ready.notify_all();
    });
    // wait_for releases the lock while sleeping, which lets the GUI's lock_guard store the answer;
    // the run flag is looked at again after each wake or kAnswerPoll timeout.
    std::unique_lock<std::mutex> lock(answer->mutex);
    while (!answer->value) {
      // Any run flag other than 1 ends the wait with false; the box stays up, and its later answer
      // goes only into the Answer it shares.
      if (ProcessDebugShared().runFlag.load() != 1) return false;
      answer->ready.wait_for(lock, kAnswerPoll);
    }
    return *answer->value;
  }

  QPointer<CDbgDlg> dialog_;
  int generation_;
};

// Label at 5,9, input to its right with a 6-pixel gap, box frame 6 pixels below the input, and the
// terminal inset one pixel inside the frame's border; resizeEvent keeps these rules.
CDbgDlg::CDbgDlg(QWidget* parent) : QWidget(parent), session_(ProcessDebugShared()) {
  setObjectName(QStringLiteral("165"));
  label_ = new QLabel(QStringLiteral("Input :"), this);
  label_->setObjectName(QStringLiteral("1060"));
  label_->move(5, 9);
  label_->adjustSize();
  input_ = new CHistoryComboEx(this);
  input_->setObjectName(QStringLiteral("1006"));
  input_->move(label_->x() + label_->width() + 6, 5);
  input_->resize(300, input_->sizeHint().height());
  frame_ = new QFrame(this);
  frame_->setObjectName(QStringLiteral("1050"));
  static_cast<QFrame*>(frame_)->setFrameShape(QFrame::Box);
  frame_->setGeometry(0, input_->geometry().bottom() + 6, 360, 300);

  // Initialisation: the terminal in its frame, the input history.
  terminal_ = new CDbgOutputWnd(frame_);
  terminal_->CreateTerminal(frame_);
  terminal_->setGeometry(frame_->rect().adjusted(1, 1, -1, -1));
  // The limit is set before the history is loaded, and the edit text is emptied afterwards, so the
  // box opens blank.
  input_->SetLimit(kInputHistoryLimit);
  input_->LoadHistory(QStringLiteral("Command"), QStringLiteral("Input History"));
  input_->setEditText(QString());
  connect(input_, &CHistoryComboEx::Entered, this, &CDbgDlg::OnOK);
  connect(input_, &QComboBox::editTextChanged, this, &CDbgDlg::OnInputEditChange);
}

CDbgDlg::~CDbgDlg() {
  // The worker never outlives the dialog whose terminal it writes to.
  ++generation_;
  // Stop comes after the increment, so whatever the worker posts while finishing is dropped.
  session_.Stop();
}

void CDbgDlg::StartDebugThread(bool refresh) {
  // A running session is stopped and joined first, under a wait cursor.
  if (session_.Active()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session_.Stop();
    QApplication::restoreOverrideCursor();
  }
  // A new generation and a new face are made only after the old worker has stopped, since that
  // worker held a raw pointer to the old face.
  ++generation_;
  face_ = std::make_unique<Face>(this, generation_);
  // Without an environment callback, the worker gets a default-constructed environment.
  DebugEnvironment env = environment ? environment() : DebugEnvironment{};
  usb::CTargetLink* channel = link;
  DebugShared* shared = &ProcessDebugShared();
  Face* face = face_.get();
  // The worker holds the link, the shared block and the face by pointer; face_ keeps the face
  // alive until the next start or the dialog's end.
  session_.Start([channel, shared, face, env = std::move(env)]() mutable {
    DebugWorker(*channel, *shared, *face, std::move(env)).Run();
  });
  input_->setFocus();
  if (refresh) repaint();
}

void CDbgDlg::StopDebugThread(bool clear) {
  DebugShared& shared = ProcessDebugShared();
  // A flag already at 0 means the worker ended on its own or none ran, so no notice is shown.
  if (shared.runFlag.load() == 0) {
    session_.Stop();  // a worker that ended on its own is joined quietly
    // However the last run ended, the next one starts on an empty screen.
    ++generation_;
    if (clear && terminal_) terminal_->ClearScreen();
    return;
  }
  // Times are cut to whole seconds, so the notice's minimum time counts in seconds: a stop begun
  // at 10.9 s and finished at 11.1 s counts as one second elapsed.
  const auto start = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  // Clearing the flag asks the worker to end and releases any face's Wait.
  shared.runFlag.store(0);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QPointer<CInfoDlg> notice = new CInfoDlg(DebugString(kStopNotice), plat::qt::BoxOwner(this));
  // The notice takes no keys: those pressed meanwhile reach the frame once the stop is done.
  notice->setAttribute(Qt::WA_ShowWithoutActivating);
  notice->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
  plat::qt::ShowWaitBox(notice);
  session_.Stop();
  ++generation_;  // output the stopped run still had queued is dropped
  const auto now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
  const auto elapsed = now - start;
  // The notice stays up for at least stopNoticeTime; only the part not yet spent is slept.
  if (elapsed < stopNoticeTime) QThread::msleep(static_cast<unsigned long>(std::chrono::milliseconds(stopNoticeTime - elapsed).count()));
  // The guarded pointer is null if the notice was already destroyed, and deleting null does
  // nothing.
  delete notice.data();
  QApplication::restoreOverrideCursor();
  if (clear && terminal_) terminal_->ClearScreen();
}

void CDbgDlg::ClearInput() {
  input_->setEditText(QString());
  input_->setFocus();
}

void CDbgDlg::PrintToTerminal(const QString& text, bool endLine) {
  // Empty text and a terminal not yet created are ignored.
  if (!terminal_ || !terminal_->Created() || text.isEmpty()) return;
  build::PrintToTerminal(terminal_->Grid(), text, endLine);
  terminal_->Sync();
}

void CDbgDlg::OnOK() {
  const QString text = input_->currentText();
  if (text.isEmpty()) return;
  input_->SaveHistory();
  input_->setEditText(text);  // kept until the running program takes it
  DebugShared& shared = ProcessDebugShared();
  // The worker reads inputBuffer under the same lock; a second Enter before it takes the line
  // overwrites it.
  std::lock_guard<std::mutex> lock(shared.inputLock);
  // The buffer holds 511 characters; a longer line is cut there.
  shared.inputBuffer = text.left(DebugShared::kInputBufferSize - 1);
}

void CDbgDlg::OnInputEditChange(const QString& text) {
  {
    DebugShared& shared = ProcessDebugShared();
    std::lock_guard<std::mutex> lock(shared.inputLock);
    // Every edit, clearing included, is copied so the worker can see the box's current text.
    shared.inputBoxText = text;
  }
  if (text.isEmpty()) input_->setFocus();
}

void CDbgDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int cx = width(), cy = height();
  // The input fills the width beside the label, with at least 40 pixels: a 400-pixel dialog with a
  // 40-pixel label gives 348.
  input_->resize(std::max(cx - label_->width() - 12, 40), input_->height());
  const int top = input_->geometry().bottom() + 6;
  // The frame takes the height below the input, with at least 20 pixels.
  frame_->setGeometry(0, top, cx, std::max(cy - input_->geometry().bottom() - 10, 20));
  if (terminal_) terminal_->setGeometry(frame_->rect().adjusted(1, 1, -1, -1));
}

void CDbgDlg::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  // One step per event whatever its size; only the sign of the vertical delta picks the direction,
  // and accepting the event keeps it from reaching the parent.
  if (terminal_ && delta != 0) terminal_->WheelStep(delta > 0);
  event->accept();
}

}  // namespace studio::build
