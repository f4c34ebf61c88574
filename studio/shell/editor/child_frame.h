// The MDI child window of a source view.
#pragma once
#include <QMdiSubWindow>

namespace editor {

class CbrbDoc;
class CbrbView;

class CChildFrame : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit CChildFrame(CbrbView* view, QWidget* parent = nullptr);
  ~CChildFrame() override;

  CbrbView* View() const { return view_; }
  // The frame that holds a view, or null.
  static CChildFrame* FrameOf(const CbrbView* view);
  // Closes the window without any question.
  void Destroy();
  // The document's title; with two or more windows each adds ":1", ":2"... in view order.
  static void RetitleFrames(const CbrbDoc* doc);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CbrbView* view_;
  bool destroying_ = false;
};

}  // namespace editor
