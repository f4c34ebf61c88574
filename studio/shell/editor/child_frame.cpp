#include "child_frame.h"

#include <QCloseEvent>

#include "brb_doc.h"
#include "brb_view.h"

namespace editor {

CChildFrame::CChildFrame(CbrbView* view, QWidget* parent) : QMdiSubWindow(parent), view_(view) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view);
  if (CbrbDoc* doc = view->Document()) {
    setWindowTitle(doc->Title());
    connect(doc, &CbrbDoc::titleChanged, this, &QWidget::setWindowTitle);
  }
}

CChildFrame* CChildFrame::FrameOf(const CbrbView* view) {
  for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* frame = qobject_cast<CChildFrame*>(w)) return frame;
  }
  return nullptr;
}

void CChildFrame::Destroy() {
  destroying_ = true;
  close();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  CbrbDoc* doc = view_->Document();
  if (destroying_ || !doc) {
    QMdiSubWindow::closeEvent(event);
    return;
  }
  view_->SyncModifiedState();
  const QString copy = doc->Title();
  const bool stripped = copy.endsWith(QLatin1Char('*'));
  if (stripped) doc->SetTitle(CbrbDoc::StripMark(copy));
  if (!doc->CanCloseFrame(this)) {
    if (stripped) doc->SetTitle(doc->Title() + QStringLiteral(" *"));
    event->ignore();
    return;
  }
  bool onlyHere = true;
  for (CbrbView* view : doc->Views()) {
    if (FrameOf(view) != this) onlyHere = false;
  }
  if (onlyHere) {
    doc->OnCloseDocument();  // destroys this frame too
    event->accept();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace editor
