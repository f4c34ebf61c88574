// CDebugView: the terminal pane ("Terminal Window"): a small toolbar with
// Start debugger, Stop and Clear all message above the debug dialog.
#pragma once
#include <QToolBar>
#include <QWidget>

namespace studio::build {

class CDbgDlg;

class CDebugView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kToolBarId = 171;
  static constexpr int kStartCommand = 32815;
  static constexpr int kStopCommand = 32816;
  static constexpr int kClearCommand = 32817;

  explicit CDebugView(QWidget* parent = nullptr);
  ~CDebugView() override;

  CDbgDlg* Dialog() const { return dialog_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QAction* Command(int id) const;
  // Repaints the dialog at once (the Compile and Build sequences call it).
  void RefreshTerminal();

 private:
  QToolBar* toolBar_;
  CDbgDlg* dialog_;
};

}  // namespace studio::build
