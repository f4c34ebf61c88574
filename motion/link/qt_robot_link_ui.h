// The robot link's windows in the editor: boxes through the shared prompts,
// the worker's boxes handed to the GUI thread, and the two wait dialogs.
#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

#include "link/robot_link_ui.h"

class QDialog;
class QWidget;

namespace motion {

class QtRobotLinkUi : public QObject, public RobotLinkUi {
  Q_OBJECT
 public:
  explicit QtRobotLinkUi(QWidget* mainWindow = nullptr);
  ~QtRobotLinkUi() override;

  // The frame page's parts: its version text (control 1514), its connect
  // message (handled once no request runs), and the wait dialog's Cancel
  // (which clears FrameTransferActive).
  std::function<void(int module, const QString&)> onModuleVersion;
  std::function<void()> onConnected;
  std::function<void()> onCancelTransfer;

  void ShowStringBox(unsigned id, int number) override;
  void ShowWorkerError(const QString& text) override;
  void ShowWait(unsigned id, int number) override;
  void CloseWait() override;
  void HoldWait(bool hold) override;
  void ShowModuleVersion(int module, const QString& text) override;
  void PostConnected() override;
  void PumpEvents() override;
  bool HandlingEvents() const override { return handling_ > 0; }
  void DebuggerOutput(const QString& text) override;

  QDialog* WaitDialog() const { return wait_; }

 private:
  void QueueConnected();

  QPointer<QWidget> mainWindow_;
  QPointer<QDialog> wait_;
  unsigned waitId_ = 0;  // the string the box shows
  bool held_ = false;
  int pumping_ = 0;             // inside a reply wait's event handling
  int handling_ = 0;            // inside any event handling of a request's windows
  bool connectPending_ = false;  // a connect message not yet handled
  bool connectQueued_ = false;
};

// The text of string `id` with its "%d" filled.
QString StringWithNumber(unsigned id, int number);

}  // namespace motion
