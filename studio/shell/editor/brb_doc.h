// A BrisBASIC source document. It holds no text of its own: its views' edit
// controls hold it, and it loads and saves through them.
#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>

#include "editor_services.h"
#include "file_status.h"
#include "source_file_format.h"

namespace editor {

class CbrbView;
class CChildFrame;
class SourceDocTemplate;

class CbrbDoc : public QObject {
  Q_OBJECT
 public:
  CbrbDoc(EditorServices services, SourceDocTemplate* docTemplate);

  // Title with the modified mark " *" following the modified state.
  void SetTitle(const QString& title);
  const QString& Title() const { return title_; }
  const QString& PathName() const { return path_; }
  // The framework's path setting: the title becomes the file name.
  void SetPathName(const QString& path);
  // The file was renamed outside the document: new path and title, the
  // modified mark kept as it was.
  void Rename(const QString& path);
  // Edited, holding a text the user kept over a change made to the file
  // outside, or the only copy of a file removed outside.
  bool IsModified() const { return modified_ || keptOverFile_ || fileGone_; }
  void SetModifiedFlag(bool modified) { modified_ = modified; }
  // The user declined to reload a file changed outside: the document no longer
  // holds its file's text, until it is saved or loaded again, and a save may
  // write over the file as the user saw it then.
  void KeepTextOverFile();
  // Whether the file holds what the views show: not after edits, a declined
  // or failed reload, or when the file is gone or holds other bytes.
  bool FileHoldsText() const;
  // Whether brisbc reads the file as the text the views show: the file holds
  // it, in narrow text (brisbc reads no wide text).
  bool CompilerReadsText() const;
  // The encoding the file was read in and is saved in.
  SourceEncoding Encoding() const;
  // Whether the file changed since it was last read, written or asked about:
  // another file at the path, other bytes, or the write protection.
  bool FileChangedOutside() const;
  // Looks whether the file is still at the path. Once it is gone the views
  // hold the only copy of its text: the document counts as modified until it
  // is saved or read again. A file put back as it was is this document's file
  // again, and nothing is asked about it.
  void FollowFileGoneOrBack();

  bool IsCompilable() const { return compilable_; }
  bool MarkShown() const { return markShown_; }
  bool KeepReadOnly() const { return keepReadOnly_; }

  bool OnNewDocument();
  bool OnOpenDocument(const QString& path);
  bool OnSaveDocument(const QString& path);
  void OnCloseDocument();

  void CheckFileType(const QString& path);
  void ReloadFromFile(const QString& path);
  // False when the text could not be read from the file without loss: the
  // file is then never written over.
  bool TextHoldsFileWhole() const;

  bool SaveDocument();
  // Takes the modified state from the views' text.
  void SyncFromViews();
  void OnFileSave();
  void OnFileSaveAs();
  void OnFileClose();

  // The framework's question "Save changes to %1?", asked too when the file
  // is found gone; false when cancelled.
  bool SaveModified();
  bool CanCloseFrame(CChildFrame* frame);

  void AddView(CbrbView* view);
  void RemoveView(CbrbView* view);
  const QList<CbrbView*>& Views() const { return views_; }
  void UpdateAllViews();

  // Removes trailing blanks and asterisks.
  static QString StripMark(const QString& title);

 signals:
  void titleChanged(const QString& title);
  void pathChanged(const QString& path);
  void closed();
  // The user's Save or Save As wrote the file.
  void saved();
  // A view joined or left the document.
  void viewsChanged();

 private:
  // The user closes the document: the template's check, then the question about its changes.
  bool MayClose();
  // Tells the user why the text does not hold the file whole, when it does not.
  void ReportNotOpened(const QString& path);
  void ReportLoss(const QString& path);
  void SetTitleText(const QString& title);
  bool DoSave(const QString& path, const QString& proposal);
  // Whether the text may be written to `target`: another document's file, or
  // this document's file holding bytes the views never showed, asks first.
  bool MayWriteOver(const QString& target);
  // The text was read from or written to the file: what it holds is known.
  void TakeFileOfText();
  // The framework's save of the document's path; `proposal` is the name the
  // Save As dialog offers when one is needed (empty: the path or the title).
  bool DoFileSave(const QString& proposal = QString());
  QString ProposedName(const QString& title) const;

  EditorServices services_;
  SourceDocTemplate* template_;
  QList<CbrbView*> views_;
  QString title_;
  QString path_;
  bool modified_ = false;
  bool keptOverFile_ = false;
  bool fileGone_ = false;

  bool compilable_ = true;
  bool markShown_ = false;
  // The file as the text was last read from or written to it, or as the user
  // chose to keep the text over it: a save writes over it without asking.
  FileStatus known_;
  // The file as it was last read, written or asked about: the changed-file check's base.
  FileStatus asked_;
  bool keepReadOnly_ = false;
};

}  // namespace editor
