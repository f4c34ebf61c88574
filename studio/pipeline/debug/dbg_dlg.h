// CDbgDlg: the debug terminal's face inside the terminal pane: the input line
// with its history above the terminal window. It owns the debug worker: it
// starts it, stops it (with a notice that asks the user to wait) and hands it
// the typed lines. What the worker shows arrives here by queued calls.
#pragma once
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>

#include "debug/debug_worker.h"
#include "dialogs/history_combo.h"

namespace studio::build {

class CDbgOutputWnd;

// The process's run flag, input buffer and its lock, shared with the worker.
DebugShared& ProcessDebugShared();

class CDbgDlg : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kInputHistoryLimit = 10;
  // The stop notice stays up until the clock has moved on by this many whole seconds.
  static inline std::chrono::seconds stopNoticeTime{2};

  explicit CDbgDlg(QWidget* parent = nullptr);
  ~CDbgDlg() override;

  // Stops a running worker, then starts a new one. `refresh` repaints at once
  // (the Build's start after a download).
  void StartDebugThread(bool refresh = false);
  // Stops the worker; with `clear` the terminal is emptied too. Nothing
  // happens when no worker runs.
  void StopDebugThread(bool clear);
  void ClearInput();
  void PrintToTerminal(const QString& text, bool endLine);

  CDbgOutputWnd* Terminal() const { return terminal_; }
  CHistoryComboEx* InputBox() const { return input_; }
  QWidget* Frame() const { return frame_; }
  bool WorkerActive() const { return session_.Active(); }

  // What a run uses; tests replace them.
  std::function<DebugEnvironment()> environment = IdeDebugEnvironment;
  usb::CTargetLink* link = &usb::CTargetLink::Instance();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  class Face;
  void OnOK();
  void OnInputEditChange(const QString& text);

  QWidget* frame_;
  QLabel* label_;
  CHistoryComboEx* input_;
  CDbgOutputWnd* terminal_ = nullptr;
  std::unique_ptr<Face> face_;
  DebugSession session_;
  int generation_ = 0;  // moves on with every start and stop: queued output of an older run is dropped
};

}  // namespace studio::build
