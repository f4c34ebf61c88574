// What the robot link asks of the editor's windows: message boxes, the wait
// dialog, the frame page and the debugger output. The link itself knows no
// widget; the worker's calls come from its own thread and must not block.
#pragma once
#include <QString>

namespace motion {

class RobotLinkUi {
 public:
  virtual ~RobotLinkUi() = default;
  // A box of the editor (caption the program's name) with string `id`, "%d" filled with `number`.
  virtual void ShowStringBox(unsigned id, int number) = 0;
  // A box captioned "Error" from the worker thread; shown on the GUI thread, never waited for.
  virtual void ShowWorkerError(const QString& text) = 0;
  // The wait dialog with string `id` ("%d" filled with `number`); closed by CloseWait.
  virtual void ShowWait(unsigned id, int number) = 0;
  virtual void CloseWait() = 0;
  // While held, CloseWait leaves the box up and ShowWait of the same string
  // only changes its text: one box stands for a whole run of requests.
  virtual void HoldWait(bool /*hold*/) {}
  // The frame page: a module's version in its control 1514 or 1515, and the
  // message a connect from EnsureServoManager posts to it.
  virtual void ShowModuleVersion(int module, const QString& text) = 0;
  virtual void PostConnected() = 0;
  // Handles the GUI thread's pending events once (while a reply is awaited).
  virtual void PumpEvents() = 0;
  // True while the windows handle events for a request: its wait box being
  // painted, its message box, its reply wait. A request asked for from such an
  // event would start inside that one.
  virtual bool HandlingEvents() const { return false; }
  // The debugger output; may come from the worker thread.
  virtual void DebuggerOutput(const QString& text) = 0;
};

}  // namespace motion
