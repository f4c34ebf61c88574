/*
 * Wraps a source view in an MDI window that deletes itself on close and takes its title from its
 * document. Changes to the document's title or views retitle every frame of that document. Closing
 * asks the document first, and the last window of a document closes the document itself; Destroy
 * closes without asking.
 */
#include "child_frame.h"

#include <QCloseEvent>

#include "brb_doc.h"
#include "brb_view.h"

namespace editor {

// The connections are tied to this frame and capture only the document, so they end with the
// frame.
CChildFrame::CChildFrame(CbrbView* view, QWidget* parent) : QMdiSubWindow(parent), view_(view) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view);
  if (CbrbDoc* doc = view->Document()) {
    connect(doc, &CbrbDoc::titleChanged, this, [doc] { RetitleFrames(doc); });
    connect(doc, &CbrbDoc::viewsChanged, this, [doc] { RetitleFrames(doc); });
    RetitleFrames(doc);
  }
}

CChildFrame::~CChildFrame() {
  // The view leaves the document only after this frame is gone: no retitling reaches it.
  if (CbrbDoc* doc = view_->Document()) disconnect(doc, nullptr, this, nullptr);
}

void CChildFrame::RetitleFrames(const CbrbDoc* doc) {
  QList<CChildFrame*> frames;
  for (CbrbView* view : doc->Views())
    if (CChildFrame* frame = FrameOf(view); frame && !frames.contains(frame)) frames << frame;
  // For example, a document titled "a.bas" in two windows gives "a.bas:1" and "a.bas:2"; views
  // outside any frame are not counted.
  for (qsizetype i = 0; i < frames.size(); ++i)
    frames[i]->setWindowTitle(frames.size() > 1 ? QStringLiteral("%1:%2").arg(doc->Title()).arg(i + 1) : doc->Title());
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
  // The mark is taken off while the document decides whether this window may close, and put back
  // if it refuses.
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
  // The document lives on in its other windows, still modified: its mark stays.
  if (stripped) doc->SetTitle(doc->Title() + QStringLiteral(" *"));
  QMdiSubWindow::closeEvent(event);
}

}  // namespace editor
