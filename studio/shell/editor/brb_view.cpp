/*
 * Hosts one editing view of a CbrbDoc: a CCustomEditCtrl filling the widget, plus a QAction for
 * each editor command, keyed by command number. Each action runs its command through Run. Run
 * first copies the control's modified flag into the document, then refreshes the actions' enabled
 * and checked states after the command. Several views may show one text through ShareTextOf. Each
 * view registers with the document when built and leaves it in the destructor. OnInitialUpdate
 * sets the language, colours, fonts, outlining and read-only state, and marks the view as shown.
 */
#include "brb_view.h"

#include <Qsci/qsciprinter.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QVBoxLayout>

#include "brb_doc.h"
#include "custom_edit_ctrl.h"
#include "editor_settings_text.h"

namespace editor {
namespace {

// Settings section for the view's own preferences: outlining and whether line numbers show.
const QString kPreference = QStringLiteral("Preference");
constexpr int kDefaultStringIndex = 9;    // Fuchsia
constexpr int kDefaultCommentIndex = 10;  // DeepGreen

}  // namespace

CbrbView::CbrbView(EditorServices services, CbrbDoc* document, QWidget* parent, CbrbView* shareWith)
    : QWidget(parent), services_(services), document_(document), control_(new CCustomEditCtrl(services, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_);
  setFocusProxy(control_);
  // The new control then shows and edits the same text as shareWith's control.
  if (shareWith) control_->ShareTextOf(*shareWith->EditControl());

  // The screen font: Courier New at the height of the default GUI font.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::Monospace);
  // Same point size as the application font. The user's editor font replaces this font in
  // OnInitialUpdate.
  font.setPointSizeF(QApplication::font().pointSizeF());
  font.setWeight(QFont::Normal);
  control_->SetScreenFont(font);

  control_->SetPrintPreview(false);
  control_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The request comes in control coordinates. It is mapped to view coordinates, which
  // OnContextMenu and ContextMenuAt expect.
  connect(control_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { OnContextMenu(control_->mapTo(this, p)); });
  // A change in the control's modified state reaches the document's flag, the title mark and the
  // Save action at once.
  connect(control_, &QsciScintilla::modificationChanged, this, [this] { SyncModifiedState(); });
  connect(control_, &CCustomEditCtrl::caretMoved, this, [this] {
    emit caretPositionChanged(CaretPositionText());
    UpdateCommandUi();
  });
  connect(control_, &QsciScintilla::selectionChanged, this, [this] { UpdateCommandUi(); });
  // UpdateCommandUi indexes actions_ directly, so every action it reads must exist. CreateActions
  // adds them all before its own first call.
  CreateActions();
  // Registers with the document first, then sets the document's title mark and Save state from the
  // control's modified flag.
  if (document_) document_->AddView(this);
  if (document_) SyncModifiedState();
}

CbrbView::~CbrbView() {
  // A view that never showed a source (its file failed to open) leaves the preference alone.
  if (shown_) {
    services_.settings.WriteInt(kPreference, QStringLiteral("Outlining"), control_->OutliningEnabled() ? 1 : 0);
  }
  // The document drops the view, so its later loads, saves and updates no longer reach it.
  if (document_) document_->RemoveView(this);
}

// The action can be found by number, both as its object name and in actions_. Triggering it runs
// the command through Run.
QAction* CbrbView::AddAction(int command, const QString& text) {
  auto* action = new QAction(text, this);
  action->setObjectName(QString::number(command));
  addAction(action);
  actions_.insert(command, action);
  connect(action, &QAction::triggered, this, [this, command] { Run(command); });
  return action;
}

// The keys of the frame's accelerator table belong to the frame, which hands
// the view its commands; the view has no keys of its own.
void CbrbView::CreateActions() {
  AddAction(kPrint, tr("&Print...\tCtrl+P"));
  AddAction(kQuickPrint, tr("Quick Print"));
  AddAction(kPrintPreview, tr("Print Pre&view"));
  AddAction(kGoToLine, tr("Goto Line\tCtrl+G"));
  AddAction(kFind, tr("&Find Text\tCtrl+F"));
  AddAction(kReplace, tr("Find Replace\tCtrl+H"));
  AddAction(kFindNext, tr("Find Next\tF3"));
  AddAction(kFindPrevious, tr("Find Previous\tShift+F3"));
  AddAction(kToggleBookmark, tr("Toggle &Bookmark\tCtrl+F2"));
  AddAction(kNextBookmark, tr("&Next Bookmark\tF2"));
  AddAction(kPreviousBookmark, tr("Pre&vious Bookmark\tShift+F2"));
  AddAction(kClearAllBookmarks, tr("C&lear All Bookmarks"));
  // Its checked state follows the control's line numbers in UpdateCommandUi, not the click itself.
  AddAction(kLineNumber, tr("&Line Number"))->setCheckable(true);
  AddAction(kIncreaseIndent, tr("Increase Line Indent"));
  AddAction(kDecreaseIndent, tr("Decrease Line Indent"));
  AddAction(kCommentSelection, tr("Co&mment Selection\tCtrl+K,Ctrl+C"));
  AddAction(kUncommentSelection, tr("Uncomm&ent Selection\tCtrl+K,Ctrl+U"));
  AddAction(kEnableOutlining, tr("Enable Outlining"));
  AddAction(kStopOutlining, tr("Stop Outlining"));
  AddAction(kToggleAllOutlining, tr("Toggle All Outlining"));
  AddAction(kClose, tr("&Close"));
  AddAction(kSave, tr("&Save\tCtrl+S"));
  AddAction(kSaveAs, tr("Save &As..."));
  AddAction(kUndo, tr("&Undo\tCtrl+Z"));
  AddAction(kRedo, tr("&Redo\tCtrl+Y"));
  AddAction(kCopy, tr("&Copy\tCtrl+C"));
  AddAction(kCut, tr("Cu&t\tCtrl+X"));
  AddAction(kPaste, tr("&Paste\tCtrl+V"));
  AddAction(kClear, tr("C&lear"));
  AddAction(kSelectAll, tr("Select &All\tCtrl+A"));
  UpdateCommandUi();
}

void CbrbView::UpdateCommandUi() {
  const bool outlining = control_->OutliningEnabled();
  const bool editable = !control_->isReadOnly();
  // Find Next needs the text of an earlier search.
  actions_[kFindNext]->setEnabled(!lastSearch_.isEmpty());
  actions_[kSave]->setEnabled(document_ && document_->IsModified());
  actions_[kClearAllBookmarks]->setEnabled(control_->HasBookmarks());
  actions_[kLineNumber]->setChecked(control_->LineNumbersShown());
  actions_[kIncreaseIndent]->setEnabled(editable);
  actions_[kDecreaseIndent]->setEnabled(editable);
  actions_[kEnableOutlining]->setEnabled(!outlining);
  actions_[kStopOutlining]->setEnabled(outlining);
  actions_[kToggleAllOutlining]->setEnabled(outlining);
  actions_[kReplace]->setEnabled(editable);
  emit commandStateChanged();
}

// Syncs first, so Save, Save As and Close see the control's latest modified state. The states are
// refreshed after the command, which may have changed the text, selection or outlining.
void CbrbView::Run(int command) {
  SyncModifiedState();
  switch (command) {
    case kPrint:
    // Quick Print goes through the same printer choice as Print.
    case kQuickPrint: OnFilePrint(); break;
    case kPrintPreview: OnFilePrintPreview(); break;
    case kGoToLine: OnGoToLine(); break;
    case kFind: OnOpenFind(false); break;
    case kReplace: OnOpenFind(true); break;
    case kFindNext: OnFind(true); break;
    case kFindPrevious: OnFind(false); break;
    case kToggleBookmark: control_->ToggleBookmark(); break;
    case kNextBookmark: control_->NextBookmark(); break;
    case kPreviousBookmark: control_->PreviousBookmark(); break;
    case kClearAllBookmarks: control_->ClearAllBookmarks(); break;
    case kLineNumber: OnLineNumber(); break;
    case kIncreaseIndent: OnIndent(true); break;
    case kDecreaseIndent: OnIndent(false); break;
    case kCommentSelection: OnCommentSelection(); break;
    case kUncommentSelection: OnUncommentSelection(); break;
    case kEnableOutlining: SetOutlining(true); break;
    case kStopOutlining: SetOutlining(false); break;
    case kToggleAllOutlining: control_->ToggleAllOutlining(); break;
    case kClose:
      if (document_) document_->OnFileClose();
      break;
    case kSave:
      if (document_) document_->OnFileSave();
      break;
    case kSaveAs:
      if (document_) document_->OnFileSaveAs();
      break;
    case kUndo: control_->Undo(); break;
    case kRedo: control_->Redo(); break;
    case kCopy: control_->copy(); break;
    case kCut: control_->cut(); break;
    case kPaste: control_->paste(); break;
    case kClear: control_->removeSelectedText(); break;
    case kSelectAll: control_->selectAll(); break;
    default: break;
  }
  UpdateCommandUi();
}

// IsModified also counts a text kept over a changed file or a file gone, so the control's flag
// alone does not decide it. The title is reset only when the mark disagrees. For example, a
// modified control with an unmarked document makes IsModified true, and SetTitle adds " *".
void CbrbView::SyncModifiedState() {
  if (!document_) return;
  document_->SetModifiedFlag(control_->isModified());
  if (document_->IsModified() != document_->MarkShown()) document_->SetTitle(document_->Title());
  // The signal fires only when Save's enabled state actually flips.
  if (actions_.contains(kSave) && actions_[kSave]->isEnabled() != document_->IsModified()) {
    actions_[kSave]->setEnabled(document_->IsModified());
    emit commandStateChanged();
  }
}

// A stored -1 means no colour was chosen. Palette indices 9 and 10 then apply.
void CbrbView::BuildEditorSettings() {
  EditorSettingsSource& s = services_.settings;
  int stringIndex = s.GetInt(QStringLiteral("FG Color"), QStringLiteral("String"), -1);
  if (stringIndex == -1) stringIndex = kDefaultStringIndex;
  int commentIndex = s.GetInt(QStringLiteral("FG Color"), QStringLiteral("Comment"), -1);
  if (commentIndex == -1) commentIndex = kDefaultCommentIndex;
  control_->LoadEditorSettings(BuildEditorSettingsText(s.PaletteColour(stringIndex), s.PaletteColour(commentIndex)));
}

// Marks the view as shown, so the destructor saves the outlining preference. BrisBASIC
// highlighting depends on the document being compilable, which its file-type check clears for
// names not ending in .brb or .c.
void CbrbView::OnInitialUpdate() {
  shown_ = true;
  control_->SetBrisBasic(document_ && document_->IsCompilable());
  control_->SetReady(true);
  BuildEditorSettings();
  if (document_ && document_->PathName().isEmpty()) SyncModifiedState();
  control_->SetScreenFont(services_.settings.EditorFont());
  SetOutlining(true);  // every opened source starts with outlining on
  // A file whose write protection the user kept opens read-only. UpdateCommandUi then disables
  // indent and replace.
  if (document_ && document_->KeepReadOnly()) control_->setReadOnly(true);
  UpdateCommandUi();
}

void CbrbView::GoToLine(int line) {
  if (!control_) return;
  control_->GoToLine(line);
  control_->setFocus();
}

void CbrbView::SetOutlining(bool on) {
  // The caret position is saved before folding is switched and put back after, so the caret stays
  // where the user left it.
  const int caret = control_->CaretPosition();
  control_->SetOutliningEnabled(on);
  control_->SetCaretPosition(caret);
  control_->viewport()->update();
  UpdateCommandUi();
}

void CbrbView::OnGoToLine() {
  // Only a positive line is gone to; any other result leaves the caret where it is.
  const int line = services_.prompts.AskGoToLine(control_->lines());
  if (line > 0) control_->GoToLine(line);
}

void CbrbView::OnLineNumber() {
  const bool shown = !control_->LineNumbersShown();
  control_->SetLineNumbersShown(shown);
  services_.settings.WriteInt(kPreference, QStringLiteral("Line Count"), shown ? 1 : 0);
}

void CbrbView::OnIndent(bool forward) {
  int lineFrom, indexFrom, lineTo, indexTo;
  control_->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  if (lineFrom < 0) {
    int index;
    control_->getCursorPosition(&lineFrom, &index);
    lineTo = lineFrom;
  } else if (indexTo == 0 && lineTo > lineFrom) {
    --lineTo;  // a selection ending at a line start leaves that line alone
  }
  // Bracketed as one undo action, so a single Undo restores every line.
  control_->beginUndoAction();
  for (int line = lineFrom; line <= lineTo; ++line) {
    if (forward) {
      control_->indent(line);
    } else {
      control_->unindent(line);
    }
  }
  control_->endUndoAction();
}

// The point is in view coordinates. A click left of the selection margin's right edge gets the
// bookmark menu; any other click gets the edit menu.
int CbrbView::ContextMenuAt(const QPoint& point) const {
  const QPoint client = control_->mapFrom(this, point);
  return client.x() < control_->SelectionMarginWidth() ? kBookmarkMenu : kEditMenu;
}

QMenu* CbrbView::CreateContextMenu(int menu, QWidget* parent) {
  auto* popup = new QMenu(parent);
  popup->setObjectName(QString::number(menu));
  const QList<int> commands =
      menu == kBookmarkMenu
          ? QList<int>{kToggleBookmark, kNextBookmark, kPreviousBookmark, kClearAllBookmarks}
          : QList<int>{kUndo, kRedo, kCopy, kCut, kPaste, kClear, kCommentSelection, kUncommentSelection, kSelectAll};
  // The menu holds the view's own actions, so it shows the states UpdateCommandUi set;
  // OnContextMenu calls that first.
  for (int command : commands) popup->addAction(actions_[command]);
  return popup;
}

void CbrbView::OnContextMenu(const QPoint& point) {
  UpdateCommandUi();
  QMenu* popup = CreateContextMenu(ContextMenuAt(point), this);
  // popup does not block, and the menu deletes itself once it closes.
  popup->setAttribute(Qt::WA_DeleteOnClose);
  popup->popup(mapToGlobal(point));
}

void CbrbView::OnBeginPrinting(QPrinter&) {
  QFont font = services_.settings.PrinterFont();
  // The stored size is in tenths of a point, so 95 gives 9.5 pt.
  font.setPointSizeF(services_.settings.PrinterFontSize() / 10.0);
  control_->SetPrinterFont(font);
}

void CbrbView::Print(QsciPrinter& printer) {
  OnBeginPrinting(printer);
  // Printing mode is on only while printRange runs.
  control_->SetPrinting(true);
  printer.printRange(control_);
  control_->SetPrinting(false);
}

void CbrbView::OnFilePrint() {
  QsciPrinter printer;
  // Nothing prints when the printer choice is declined.
  if (!services_.prompts.ChoosePrinter(printer)) return;
  Print(printer);
}

void CbrbView::OnFilePrintPreview() {
  // Preview mode is on for as long as RunPrintPreview runs. OnEndPrintPreview follows its return,
  // so the started and ended signals come in pairs.
  emit printPreviewStarted();
  printPreviewActive_ = true;
  control_->SetPrintPreview(true);
  QsciPrinter printer;
  services_.prompts.RunPrintPreview(printer, [this](QPrinter& p) { Print(static_cast<QsciPrinter&>(p)); });
  OnEndPrintPreview();
}

void CbrbView::OnEndPrintPreview() {
  control_->SetPrintPreview(false);
  printPreviewActive_ = false;
  emit printPreviewEnded();
}

QString CbrbView::CaretPositionText() const {
  // Counted by the control where it keeps the text: the line is not copied.
  const auto caret = static_cast<unsigned long>(control_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
  const auto line = static_cast<unsigned long>(control_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, caret));
  const auto lineStart = static_cast<long>(control_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
  // Scintilla positions are byte offsets, so the bytes from line start to caret are counted as
  // characters. For example, a caret on the third line after four characters gives "Ln 3, Col 5".
  const int index = control_->CharactersBetween(static_cast<int>(lineStart), static_cast<int>(caret));
  return QString::asprintf("Ln %i, Col %i", static_cast<int>(line) + 1, index + 1);
}

void CbrbView::SetLastSearch(const QString& text, bool matchCase, bool wholeWord) {
  lastSearch_ = text;
  searchMatchCase_ = matchCase;
  searchWholeWord_ = wholeWord;
  UpdateCommandUi();
}

bool CbrbView::OnFind(bool forward) {
  // With nothing searched yet, there is no search and no message.
  if (lastSearch_.isEmpty()) return false;
  int line = -1, index = -1;
  // A backward search starts at the selection's start, so the current match is not found again.
  // Otherwise line and index stay -1, which QScintilla takes as the caret position.
  if (!forward && control_->hasSelectedText()) {
    int lineTo, indexTo;
    control_->getSelection(&line, &index, &lineTo, &indexTo);
  }
  // Plain text, not a regular expression, wrapping around the end of the text.
  const bool found =
      control_->findFirst(lastSearch_, false, searchMatchCase_, searchWholeWord_, true, forward, line, index);
  if (!found) ReportNotFound(lastSearch_);
  return found;
}

void CbrbView::ReportNotFound(const QString& text) {
  services_.prompts.ShowMessage(QString(), tr("Cannot find the string '%1'.").arg(text), PromptButtons::Ok,
                                PromptIcon::Information);
}

void CbrbView::OnOpenFind(bool replace) {
  // One dialog per view, created on first use and kept; its signals reach this view's find and
  // replace slots.
  if (!findDialog_) {
    findDialog_ = new CFindDialog(this);
    connect(findDialog_, &CFindDialog::findNext, this, &CbrbView::FindRequested);
    connect(findDialog_, &CFindDialog::replaceOne, this, &CbrbView::ReplaceOne);
    connect(findDialog_, &CFindDialog::replaceAll, this, &CbrbView::ReplaceAll);
  }
  // A selection within one line is what the user wants to find.
  QString proposal = control_->selectedText();
  if (proposal.contains(QLatin1Char('\n'))) proposal.clear();
  if (proposal.isEmpty()) proposal = lastSearch_;
  findDialog_->Open(replace, proposal);
}

void CbrbView::FindRequested(const SearchRequest& request) {
  SetLastSearch(request.text, request.matchCase, request.wholeWord);
  OnFind(request.down);
}

// The whole selection must equal the text under the request's case rule. Whole-word is not
// consulted here.
bool CbrbView::SelectionMatches(const SearchRequest& request) const {
  if (!control_->hasSelectedText()) return false;
  const QString selected = control_->selectedText();
  return selected.compare(request.text, request.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// A replacement is an edit of the user's: its keyword case is corrected as a
// typed word's is, within the replacement's own undo step.
void CbrbView::ReplaceOne(const SearchRequest& request) {
  SetLastSearch(request.text, request.matchCase, request.wholeWord);
  // Only a selection that is the current match is replaced. Otherwise this just moves to the next
  // match.
  if (SelectionMatches(request)) {
    if (control_->isReadOnly()) {
      // A read-only text beeps and neither replaces nor moves on.
      services_.prompts.Beep();
      return;
    }
    control_->beginUndoAction();
    control_->replaceSelectedText(request.replacement);
    control_->CorrectLastChange();
    control_->endUndoAction();
  }
  OnFind(true);
}

void CbrbView::ReplaceAll(const SearchRequest& request) {
  SetLastSearch(request.text, request.matchCase, request.wholeWord);
  if (control_->isReadOnly()) {
    services_.prompts.Beep();
    return;
  }
  // A long text is replaced under a box that counts the places as they are found.
  const bool counted = control_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH) > kCountedReplaceBytes;
  // Over kCountedReplaceBytes bytes, ShowWork is called again from the callback with each new
  // count. EndWork closes the box once ReplaceEvery returns.
  if (counted) services_.prompts.ShowWork(tr("Replacing..."));
  const int count = control_->ReplaceEvery(request.text, request.replacement, request.matchCase, request.wholeWord,
                                           [this, counted](int found) {
                                             if (counted) services_.prompts.ShowWork(tr("Replacing... %1 found").arg(found));
                                           });
  if (counted) services_.prompts.EndWork();
  // When no place was replaced, the text is reported as not found.
  if (count == 0) ReportNotFound(request.text);
}

}  // namespace editor
