/*
 * Creates source documents, each with a child frame and a view, adds the frames to the MDI area,
 * and keeps the list of open documents. A document stays listed until it emits closed; it is then
 * removed and deleted later. Opening a file first looks for an open document of the same file and
 * activates its window instead.
 */
#include "source_doc_template.h"

#include <QFileInfo>
#include <QMdiArea>

#include "brb_doc.h"
#include "brb_view.h"
#include "child_frame.h"
#include "file_status.h"

namespace editor {

SourceDocTemplate::SourceDocTemplate(EditorServices services, QMdiArea* area, QObject* parent)
    : QObject(parent), services_(services), area_(area) {}

SourceDocTemplate::~SourceDocTemplate() = default;

CbrbDoc* SourceDocTemplate::CreateDocument() {
  auto* doc = new CbrbDoc(services_, this);
  doc->setParent(this);
  documents_.append(doc);
  // deleteLater lets the closed signal finish before the document is destroyed.
  connect(doc, &CbrbDoc::closed, this, [this, doc] { Forget(doc); });
  return doc;
}

void SourceDocTemplate::Forget(CbrbDoc* doc) {
  documents_.removeAll(doc);
  doc->deleteLater();
}

CChildFrame* SourceDocTemplate::CreateFrame(CbrbDoc* doc) {
  CbrbView* first = doc->Views().isEmpty() ? nullptr : doc->Views().first();
  auto* view = new CbrbView(services_, doc, nullptr, first);
  return new CChildFrame(view);
}

CbrbDoc* SourceDocTemplate::DocumentOfFile(const QString& path, const CbrbDoc* except) const {
  // By the file itself where there is one, so that a link or a linked folder finds it too.
  for (CbrbDoc* doc : documents_) {
    if (doc == except || doc->PathName().isEmpty()) continue;
    if (NameOneFile(path, doc->PathName())) return doc;
  }
  return nullptr;
}

CbrbDoc* SourceDocTemplate::OpenDocumentFile(const QString& path) {
  if (CbrbDoc* doc = DocumentOfFile(path)) {
    CChildFrame* frame = CChildFrame::FrameOf(doc->Views().value(0));
    if (frame && frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
    return doc;
  }
  CbrbDoc* doc = CreateDocument();
  // The window joins the area only once the file has opened, so no empty
  // tab stands behind the questions that opening may ask.
  CChildFrame* frame = CreateFrame(doc);
  // On failure the frame is destroyed and the document forgotten before any window joined the
  // area, and null is returned.
  if (!doc->OnOpenDocument(path)) {
    frame->Destroy();
    Forget(doc);
    return nullptr;
  }
  area_->addSubWindow(frame);
  doc->SetPathName(path);
  frame->View()->OnInitialUpdate();
  frame->show();
  return doc;
}

CbrbDoc* SourceDocTemplate::OpenNewDocument() {
  CbrbDoc* doc = CreateDocument();
  CChildFrame* frame = CreateFrame(doc);
  area_->addSubWindow(frame);
  doc->OnNewDocument();
  // Numbers run Untitle1, Untitle2 and on, and are never reused.
  doc->SetTitle(QStringLiteral("Untitle%1").arg(++untitledCount_));
  frame->View()->OnInitialUpdate();
  frame->show();
  return doc;
}

CChildFrame* SourceDocTemplate::CreateNewWindow(CbrbDoc* doc) {
  CChildFrame* frame = CreateFrame(doc);
  area_->addSubWindow(frame);
  frame->View()->OnInitialUpdate();
  frame->show();
  return frame;
}

int SourceDocTemplate::SaveAllModifiedDocuments() {
  // A copy is walked, so the list may change while a document is asked about.
  for (CbrbDoc* doc : QList<CbrbDoc*>(documents_)) {
    if (!doc->Views().isEmpty()) doc->Views().first()->SyncModifiedState();
    const QString copy = doc->Title();
    // A trailing modified mark is stripped for the question; on cancel " *" is put back, 0 is
    // returned and later documents go unasked.
    const bool stripped = copy.endsWith(QLatin1Char('*'));
    if (stripped) doc->SetTitle(CbrbDoc::StripMark(copy));
    if (!doc->SaveModified()) {
      if (stripped) doc->SetTitle(doc->Title() + QStringLiteral(" *"));
      return 0;
    }
  }
  return 1;
}

}  // namespace editor
