#include "brb_doc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "brb_view.h"
#include "child_frame.h"
#include "custom_edit_ctrl.h"
#include "file_status.h"
#include "platform/binio.h"
#include "source_doc_template.h"

namespace editor {
namespace {

const QString kMark = QStringLiteral(" *");
const QString kExtension = QStringLiteral(".brb");

bool EndsWithNoCase(const QString& text, const QString& end) { return text.endsWith(end, Qt::CaseInsensitive); }

}  // namespace

CbrbDoc::CbrbDoc(EditorServices services, SourceDocTemplate* docTemplate)
    : services_(services), template_(docTemplate) {}

QString CbrbDoc::StripMark(const QString& title) {
  QString stripped = title;
  while (!stripped.isEmpty() && (stripped.back() == QLatin1Char(' ') || stripped.back() == QLatin1Char('*'))) {
    stripped.chop(1);
  }
  return stripped;
}

void CbrbDoc::SetTitleText(const QString& title) {
  title_ = title;
  emit titleChanged(title_);
}

void CbrbDoc::SetTitle(const QString& title) {
  QString text = title;
  if (IsModified() && !markShown_) {
    text += kMark;
    markShown_ = true;
  } else if (!IsModified() && markShown_) {
    text.chop(2);
    markShown_ = false;
  }
  SetTitleText(text);
}

void CbrbDoc::SetPathName(const QString& path) {
  path_ = path;
  SetTitleText(QFileInfo(path).fileName());
  emit pathChanged(path_);
}

void CbrbDoc::Rename(const QString& path) {
  path_ = path;
  SetTitleText(QFileInfo(path).fileName() + (markShown_ ? kMark : QString()));
  emit pathChanged(path_);
}

void CbrbDoc::CheckFileType(const QString& path) {
  if (!EndsWithNoCase(path, kExtension) && !EndsWithNoCase(path, QStringLiteral(".c"))) compilable_ = false;
}

void CbrbDoc::TakeFileOfText() {
  fileGone_ = false;
  if (views_.isEmpty()) return;
  known_ = views_.first()->EditControl()->FileOfText();
  asked_ = known_;
}

void CbrbDoc::KeepTextOverFile() {
  keptOverFile_ = true;
  // The user saw the file as it is now and chose the text over it.
  known_ = StatusOfFile(path_);
  asked_ = known_;
  UpdateAllViews();  // the title's mark and Save follow
}

bool CbrbDoc::FileHoldsText() const { return !IsModified() && !path_.isEmpty() && StillHolds(path_, known_); }

bool CbrbDoc::CompilerReadsText() const {
  return FileHoldsText() && (views_.isEmpty() || !views_.first()->EditControl()->ReadAsWide());
}

SourceEncoding CbrbDoc::Encoding() const {
  return views_.isEmpty() ? SourceEncoding::kUtf8 : views_.first()->EditControl()->Encoding();
}

bool CbrbDoc::FileChangedOutside() const {
  if (path_.isEmpty() || !IdOfFile(path_)) return false;  // a file gone is no change to reload
  return IsReadOnlyFile(path_) != (asked_.attribute == kReadOnlyAttribute) || !StillHolds(path_, asked_);
}

void CbrbDoc::FollowFileGoneOrBack() {
  if (path_.isEmpty()) return;
  const bool gone = !IdOfFile(path_);
  if (gone == fileGone_) return;
  fileGone_ = gone;
  if (!gone) {
    // Put back as the check last saw it: the same file again. Other bytes stay
    // a change outside, which the check asks about.
    const FileStatus now = StatusOfFile(path_);
    if (now.size == asked_.size && now.digest == asked_.digest && now.attribute == asked_.attribute) {
      known_.id = asked_.id = now.id;
    }
  }
  UpdateAllViews();  // the title's mark and Save follow
}

void CbrbDoc::AddView(CbrbView* view) {
  views_.append(view);
  emit viewsChanged();
}

void CbrbDoc::RemoveView(CbrbView* view) {
  views_.removeAll(view);
  emit viewsChanged();
}

void CbrbDoc::UpdateAllViews() {
  for (CbrbView* view : views_) {
    view->SyncModifiedState();
    view->EditControl()->viewport()->update();
  }
}

void CbrbDoc::SyncFromViews() {
  if (!views_.isEmpty()) views_.first()->SyncModifiedState();
}

// ---- open, save, close --------------------------------------------------------

bool CbrbDoc::OnNewDocument() {
  compilable_ = true;
  modified_ = false;
  return true;
}

bool CbrbDoc::OnOpenDocument(const QString& path) {
  compilable_ = true;
  CheckFileType(path);
  if (IsReadOnlyFile(path)) {
    if (!services_.prompts.AskRemoveWriteProtection(path)) {
      keepReadOnly_ = true;
    } else if (QString why; !RemoveReadOnly(path, &why)) {
      // The file stays protected, so the document opens read-only.
      services_.prompts.ShowMessage(QString(),
                                    QStringLiteral("The write protection of %1 could not be removed: %2.").arg(path, why),
                                    PromptButtons::Ok, PromptIcon::Error);
      keepReadOnly_ = true;
    }
  }
  // Every view of a document shows one shared text, so one load fills them all.
  bool notOpened = false;
  if (!views_.isEmpty() && !views_.first()->EditControl()->LoadFromPath(path, &notOpened)) {
    if (notOpened) ReportNotOpened(path);
    return false;
  }
  modified_ = false;
  keptOverFile_ = false;
  TakeFileOfText();
  ReportLoss(path);
  return true;
}

void CbrbDoc::ReportNotOpened(const QString& path) {
  services_.prompts.ShowMessage(QString(), QStringLiteral("Cannot open the file %1.").arg(path), PromptButtons::Ok,
                                PromptIcon::Error);
}

bool CbrbDoc::TextHoldsFileWhole() const {
  return views_.isEmpty() || views_.first()->EditControl()->Loss().isEmpty();
}

void CbrbDoc::ReportLoss(const QString& path) {
  if (TextHoldsFileWhole()) return;
  services_.prompts.ShowMessage(
      QString(),
      QStringLiteral("The file %1 cannot be read as text without loss: %2. It is opened read-only and is not saved over.")
          .arg(path, views_.first()->EditControl()->Loss()),
      PromptButtons::Ok, PromptIcon::Warning);
}

bool CbrbDoc::OnSaveDocument(const QString& path) {
  CheckFileType(path);
  if (views_.isEmpty()) return true;
  bool notOpened = false;
  if (!views_.first()->EditControl()->SaveToPath(path, &notOpened)) {
    // Said aloud, so that a save that wrote nothing never passes unnoticed.
    if (notOpened) {
      // With the writer's reason: a link of another user, a name too long, a full disk.
      const QString why = QString::fromStdString(plat::WriteFailureReason());
      services_.prompts.ShowMessage(QString(), QStringLiteral("Cannot save the file %1.\n%2").arg(path, why).trimmed(),
                                    PromptButtons::Ok, PromptIcon::Error);
    }
    return false;
  }
  keptOverFile_ = false;
  TakeFileOfText();
  return true;
}

QString CbrbDoc::ProposedName(const QString& title) const {
  QString name = StripMark(title);
  const qsizetype bad = name.indexOf(QLatin1Char('/'));
  if (bad >= 0) name.truncate(bad);
  return EndsWithNoCase(name, kExtension) ? name : name + kExtension;
}

bool CbrbDoc::DoSave(const QString& path, const QString& proposal) {
  QString newName = path;
  if (newName.isEmpty()) {
    newName = services_.prompts.AskSaveFileName(proposal);
    if (newName.isEmpty()) return false;
  }
  // The file itself, whatever path names it: a hard link or a bind mount of its folder too.
  if (!TextHoldsFileWhole() && !path_.isEmpty() && NameOneFile(newName, path_)) {
    ReportLoss(path_);
    return false;
  }
  if (!MayWriteOver(newName) || !OnSaveDocument(newName)) return false;
  // The path changes only once the file has been written.
  SetPathName(newName);
  return true;
}

bool CbrbDoc::MayWriteOver(const QString& target) {
  if (!QFileInfo(target).isFile()) return true;  // no file there to lose (a folder fails the save itself)
  if (CbrbDoc* other = template_ ? template_->DocumentOfFile(target, this) : nullptr) {
    // One file is one document: the other window goes once this text takes its file.
    const QString question =
        QStringLiteral("%1 is open in another window%2. Replace it with this text and close that window?")
            .arg(target, other->IsModified() ? QStringLiteral(", with changes that are not saved") : QString());
    if (services_.prompts.ShowMessage(QString(), question, PromptButtons::YesNo, PromptIcon::Warning) !=
        PromptAnswer::Yes)
      return false;
    if (template_->mayClose && !template_->mayClose(other)) return false;
    other->OnCloseDocument();
    return true;
  }
  if (path_.isEmpty() || !SameFile(target, path_) || StillHolds(target, known_)) return true;
  // The file holds what this window never showed: changed outside, or a reload that could not read it.
  const QString question =
      QStringLiteral("%1 has changed since it was read here, and this window does not show what it holds now.\n\n"
                     "Replace the file with the text shown here?")
          .arg(target);
  return services_.prompts.ShowMessage(QString(), question, PromptButtons::YesNo, PromptIcon::Warning) ==
         PromptAnswer::Yes;
}

namespace {
// A folder of the user's that exists and takes files: their documents folder
// (made when it is missing), else their home, else the temporary folder.
QString OwnWritableFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (QDir::isAbsolutePath(documents) && QDir().mkpath(documents) && QFileInfo(documents).isWritable())
    return documents;
  const QFileInfo home(QDir::homePath());
  if (home.isAbsolute() && home.isDir() && home.isWritable()) return home.absoluteFilePath();
  return QDir::tempPath();
}
}  // namespace

// A write-protected file is saved under a name the user chooses; when its
// folder is not theirs either (an installed example) the dialog starts in
// a folder of their own.
bool CbrbDoc::DoFileSave(const QString& proposal) {
  if (!path_.isEmpty() && !IsReadOnlyFile(path_) && TextHoldsFileWhole()) return DoSave(path_, QString());
  QString name = proposal.isEmpty() ? (path_.isEmpty() ? ProposedName(title_) : path_) : proposal;
  const QFileInfo proposed(name);
  if (!path_.isEmpty() && !QFileInfo(proposed.absolutePath()).isWritable())
    name = QDir(OwnWritableFolder()).filePath(proposed.fileName());
  return DoSave(QString(), name);
}

bool CbrbDoc::SaveDocument() {
  QString copy = title_;
  QString proposal = path_.isEmpty() ? ProposedName(title_) : path_;
  if (path_.isEmpty() && markShown_) {
    copy = StripMark(copy);
    SetTitleText(copy);
    proposal = ProposedName(copy);
    modified_ = false;
  }
  const bool saved = DoFileSave(proposal);
  if (saved) {
    markShown_ = false;
    modified_ = false;
    SetTitle(QFileInfo(path_).fileName());
  } else {
    if (!copy.contains(kMark)) copy += kMark;
    SetTitleText(copy);
    markShown_ = true;
    modified_ = true;
  }
  UpdateAllViews();
  return saved;
}

void CbrbDoc::OnFileSave() {
  SyncFromViews();
  SaveDocument();
  emit saved();  // the function list is rescanned, as after every Save
}

void CbrbDoc::OnFileSaveAs() {
  SyncFromViews();
  QString proposal = path_.isEmpty() ? ProposedName(title_) : path_;
  if (path_.isEmpty() && markShown_) {
    const QString copy = StripMark(title_);
    SetTitle(copy);
    proposal = ProposedName(copy);
    markShown_ = false;
    modified_ = false;
  }
  if (DoSave(QString(), proposal)) {
    markShown_ = false;
    modified_ = false;
    UpdateAllViews();
    emit saved();
    return;
  }
  modified_ = true;
  if (markShown_) {
    QString title = title_;
    if (!title.contains(kMark)) title += kMark;
    SetTitle(title);
  }
  UpdateAllViews();
}

bool CbrbDoc::SaveModified() {
  // A close may come with the user's return, before the changed-file check has looked.
  FollowFileGoneOrBack();
  if (!IsModified()) return true;
  const QString name = path_.isEmpty() ? title_ : path_;
  const PromptAnswer answer = services_.prompts.ShowMessage(
      QString(), QStringLiteral("Save changes to %1?").arg(name), PromptButtons::YesNoCancel, PromptIcon::Warning);
  if (answer == PromptAnswer::Cancel) return false;
  if (answer == PromptAnswer::Yes) return DoFileSave();
  return true;
}

bool CbrbDoc::CanCloseFrame(CChildFrame* frame) {
  for (CbrbView* view : views_) {
    if (CChildFrame::FrameOf(view) != frame) return true;  // another window stays open
  }
  return MayClose();
}

bool CbrbDoc::MayClose() { return (!template_ || !template_->mayClose || template_->mayClose(this)) && SaveModified(); }

void CbrbDoc::OnFileClose() {
  SyncFromViews();
  const QString copy = title_;
  const bool stripped = copy.endsWith(QLatin1Char('*'));
  if (stripped) SetTitle(StripMark(copy));
  if (MayClose()) {
    OnCloseDocument();
  } else if (stripped) {
    SetTitle(title_ + kMark);
  }
}

void CbrbDoc::OnCloseDocument() {
  for (CbrbView* view : views_) {
    if (CChildFrame* frame = CChildFrame::FrameOf(view)) frame->Destroy();
  }
  emit closed();
}

void CbrbDoc::ReloadFromFile(const QString& path) {
  // The views share one text: loading it through the first fills them all.
  bool notOpened = false;
  if (views_.isEmpty() || views_.first()->EditControl()->LoadFromPath(path, &notOpened)) {
    keptOverFile_ = false;
    TakeFileOfText();
  } else {
    // The text shown stays, and it is no longer what the file holds; the user
    // asked for the file, so a save asks before it writes over it.
    if (notOpened) ReportNotOpened(path);
    keptOverFile_ = true;
    asked_ = StatusOfFile(path);
    UpdateAllViews();
  }
  ReportLoss(path);
}

}  // namespace editor
