// COutputWnd: the output pane: a one-button toolbar above the message list.
#pragma once
#include <QWidget>

class QToolBar;
class QAction;

namespace studio {

class COutputMsgDlg;

class COutputWnd : public QWidget {
  Q_OBJECT
 public:
  explicit COutputWnd(QWidget* parent = nullptr);

  void AppendLine(const QString& text);
  void AppendMessageFailure();
  void OnClearAll();

  COutputMsgDlg* MessageList() const { return list_; }
  QToolBar* ToolBar() const { return toolBar_; }

 private:
  QToolBar* toolBar_;
  COutputMsgDlg* list_;
};

}  // namespace studio
