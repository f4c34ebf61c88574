// Makes and keeps the source documents with their frames and views.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

#include "editor_services.h"

class QMdiArea;

namespace editor {

class CbrbDoc;
class CChildFrame;

class SourceDocTemplate : public QObject {
  Q_OBJECT
 public:
  SourceDocTemplate(EditorServices services, QMdiArea* area, QObject* parent = nullptr);
  ~SourceDocTemplate() override;

  // Opens a file in a new window, or activates the document already showing
  // it; null when the file cannot be opened.
  CbrbDoc* OpenDocumentFile(const QString& path);
  CbrbDoc* OpenNewDocument();
  // A further window on a document, showing the same text.
  CChildFrame* CreateNewWindow(CbrbDoc* doc);

  const QList<CbrbDoc*>& Documents() const { return documents_; }
  // The open document of the file `path` names (judged by the file itself:
  // device and inode), other than `except`; null when none.
  CbrbDoc* DocumentOfFile(const QString& path, const CbrbDoc* except = nullptr) const;
  // Asks about every modified document as the program closes; 0 when the user cancelled.
  int SaveAllModifiedDocuments();

  // Asked first whenever the user closes a document (its last window, or
  // File > Close); false keeps it open. The program's own close asks apart.
  std::function<bool(CbrbDoc*)> mayClose;

 private:
  CbrbDoc* CreateDocument();
  CChildFrame* CreateFrame(CbrbDoc* doc);
  void Forget(CbrbDoc* doc);

  EditorServices services_;
  QMdiArea* area_;
  QList<CbrbDoc*> documents_;
  int untitledCount_ = 0;
};

}  // namespace editor
