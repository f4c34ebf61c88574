// The MDI child window of a source view.
#pragma once
#include <QMdiSubWindow>

namespace editor {

class CbrbView;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit CChildFrame(CbrbView* view, QWidget* parent = nullptr);

  CbrbView* View() const { return view_; }
  // The frame that holds a view, or null.
  static CChildFrame* FrameOf(const CbrbView* view);
  // Closes the window without any question.
  void Destroy();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CbrbView* view_;
  bool destroying_ = false;
};

}  // namespace editor
