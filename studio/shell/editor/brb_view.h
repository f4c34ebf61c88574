// The view of a source document: hosts the edit control and owns the editing
// commands of a source window.
#pragma once
#include <QHash>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QWidget>

#include "brb_doc.h"
#include "editor_services.h"
#include "find_dialog.h"

class QAction;
class QMenu;
class QPrinter;
class QsciPrinter;

namespace editor {

class CCustomEditCtrl;

class CbrbView : public QWidget {
  Q_OBJECT
 public:
  // Commands, by the ids that name their actions.
  enum Command {
    kPrint = 57607,
    kQuickPrint = 57608,
    kPrintPreview = 57609,
    kGoToLine = 32782,
    kFind = 57636,
    kReplace = 57641,
    kFindNext = 57640,
    kFindPrevious = 37126,
    kToggleBookmark = 32850,
    kNextBookmark = 32851,
    kPreviousBookmark = 32852,
    kClearAllBookmarks = 32841,
    kLineNumber = 32784,
    kIncreaseIndent = 32798,
    kDecreaseIndent = 32799,
    kCommentSelection = 32915,
    kUncommentSelection = 32919,
    kEnableOutlining = 32849,
    kStopOutlining = 32859,
    kToggleAllOutlining = 32860,
    // Document commands, handed to the document.
    kClose = 57602,
    kSave = 57603,
    kSaveAs = 57604,
    // Edit commands of the context menu.
    kUndo = 57643,
    kRedo = 57644,
    kCopy = 57634,
    kCut = 57635,
    kPaste = 57637,
    kClear = 57632,
    kSelectAll = 57642,
  };
  static constexpr int kBookmarkMenu = 166;
  static constexpr int kEditMenu = 149;
  // A Replace All in a text longer than this shows that it works.
  static constexpr long kCountedReplaceBytes = 2 << 20;

  // A view shows `shareWith`'s text when given (a further window on a document).
  CbrbView(EditorServices services, CbrbDoc* document, QWidget* parent = nullptr,
           CbrbView* shareWith = nullptr);
  ~CbrbView() override;

  CCustomEditCtrl* EditControl() const { return control_; }
  CbrbDoc* Document() const { return document_.data(); }

  void OnInitialUpdate();
  // Before each command: the document's modified flag and title mark follow the control.
  void SyncModifiedState();

  QAction* Action(int command) const { return actions_.value(command); }
  // True for the commands this view carries out; the frame hands it those.
  bool Handles(int command) const { return actions_.contains(command); }
  void UpdateCommandUi();
  void Run(int command);

  void GoToLine(int line);
  void SetOutlining(bool on);
  bool UncommentLine(int lineStart, int line, bool chain);

  // The menu for a right click at a point in the view's co-ordinates.
  int ContextMenuAt(const QPoint& point) const;
  QMenu* CreateContextMenu(int menu, QWidget* parent);

  void Print(QsciPrinter& printer);
  bool PrintPreviewActive() const { return printPreviewActive_; }

  QString CaretPositionText() const;
  // The search that find next and find previous repeat.
  void SetLastSearch(const QString& text, bool matchCase, bool wholeWord);
  // The Find and Replace dialog, once it has been opened.
  CFindDialog* FindDialog() const { return findDialog_; }
  // A frame's one Find and Replace dialog, which the frame has act on the
  // document in front; a view without one opens a dialog of its own.
  void UseFindDialog(CFindDialog* shared) { findDialog_ = shared; }
  // What the dialog's buttons ask of the document they act on.
  void FindRequested(const SearchRequest& request);
  void ReplaceOne(const SearchRequest& request);
  void ReplaceAll(const SearchRequest& request);

 signals:
  void caretPositionChanged(const QString& text);
  // The enabled or checked state of a command may have changed.
  void commandStateChanged();
  void printPreviewStarted();
  void printPreviewEnded();

 private:
  void CreateActions();
  QAction* AddAction(int command, const QString& text);
  void BuildEditorSettings();
  void OnGoToLine();
  void OnLineNumber();
  void OnCommentSelection();
  void OnUncommentSelection();
  void OnIndent(bool forward);
  void OnFilePrint();
  void OnBeginPrinting(QPrinter& printer);
  void OnFilePrintPreview();
  void OnEndPrintPreview();
  bool OnFind(bool forward);
  void OnOpenFind(bool replace);
  bool SelectionMatches(const SearchRequest& request) const;
  void ReportNotFound(const QString& text);
  void OnContextMenu(const QPoint& point);

  EditorServices services_;
  QPointer<CbrbDoc> document_;
  CCustomEditCtrl* control_;
  QHash<int, QAction*> actions_;
  bool printPreviewActive_ = false;
  bool shown_ = false;  // the first update has run
  QPointer<CFindDialog> findDialog_;
  QString lastSearch_;
  bool searchMatchCase_ = false;
  bool searchWholeWord_ = false;
};

}  // namespace editor
