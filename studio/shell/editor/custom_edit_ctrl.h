// The edit control of every source window.
#pragma once
#include <Qsci/qsciscintilla.h>

#include <QColor>
#include <QFile>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "completion_lists.h"
#include "editor_services.h"
#include "editor_settings.h"
#include "file_status.h"
#include "source_file_format.h"
#include "word_bounds.h"

namespace editor {

class SourceLexer;
class CompletionPopup;

class CCustomEditCtrl : public QsciScintilla {
  Q_OBJECT
 public:
  // Marker numbers: the bookmark (kit marker type 1) and the current-line colour (type 0x20000).
  static constexpr int kBookmarkMarker = 1;
  static constexpr int kCurrentLineMarker = 2;
  // Margins, left to right.
  static constexpr int kSelectionMargin = 0;
  static constexpr int kLineNumberMargin = 1;
  static constexpr int kOutlineMargin = 2;
  // The strip between the outline margin and the text: a click there selects the line.
  static constexpr int kLineSelectMargin = 3;
  static constexpr int kSelectionMarginWidth = 20;
  static constexpr int kLineNumberMarginWidth = 30;
  static constexpr int kOutlineMarginWidth = 20;
  static constexpr int kLineSelectMarginWidth = 8;
  // A change is followed by a new outline at once when the last parse took
  // less than kQuickOutlineParseMs, else after kOutlineDelayMs without changes.
  static constexpr qint64 kQuickOutlineParseMs = 4;
  static constexpr int kOutlineDelayMs = 400;

  CCustomEditCtrl(EditorServices services, QWidget* parent = nullptr);
  ~CCustomEditCtrl() override;

  // Colours and preferences from the settings; with `repaint` the window is redrawn.
  void ApplyEditorPreferences(bool repaint);
  // Loads the editor settings text (delimiters, colour blocks, outline rules).
  void LoadEditorSettings(const QString& settingsText);
  const EditorSettings& Settings() const { return settings_; }
  // The hyperlink at a position, and Ctrl+click on it.
  QString HyperlinkAt(int position) const;
  void FollowHyperlink(int position);
  // The tool tip for a point of the text area: a hyperlink's, the text of a
  // collapsed block under its shown text, or none.
  QString ToolTipAt(const QPoint& point) const;
  // Whether a point of the viewport lies between the outline margin and the text.
  bool InLineSelectMargin(const QPoint& point) const;
  // The cursor of that strip: an arrow pointing right, at the line it selects.
  static const QCursor& LineSelectCursor();

  // Load and save in the source file format. They return false without a
  // message when the file does not open (a named pipe, a device or a file
  // beyond kMostSourceBytes is not opened); read and write errors are
  // reported to the user. `notOpened` tells the first from the second.
  bool LoadFromPath(const QString& path, bool* notOpened = nullptr);
  // Replaces the file whole (written beside it, then renamed over it), so a
  // failed save leaves the old file as it was; a link stays a link and the
  // file keeps its mode. `notOpened` tells a file that could not be
  // replaced at all from a failed write.
  bool SaveToPath(const QString& path, bool* notOpened = nullptr);

  // The encoding the text was read in and is saved in.
  SourceEncoding Encoding() const { return reading_->encoding; }
  // Whether the file was read as wide text (UTF-16 or UTF-32), which a save writes narrow.
  bool ReadAsWide() const;
  // The file as the text was last read from or written to it.
  const FileStatus& FileOfText() const { return reading_->file; }
  // Why the text last loaded does not hold its file whole (the control is
  // then read-only); empty when it does.
  const QString& Loss() const { return reading_->loss; }

  // Shows the text of another control (a further window on one document).
  void ShareTextOf(CCustomEditCtrl& other);

  WordBounds FindWordBounds(int offset, const QString& text, bool keepDelimiters) const;
  bool DeleteTextUndoable(int start, int end, bool deferCaret, bool redraw, bool chain);
  void InsertCommentMark(bool chain);
  // Closes an undo record left open by a chained edit.
  void EndUndoChain();

  void Undo();
  void Redo();
  void ReportFailedOperation(unsigned code);

  void UpdateCurrentLineHighlight();
  void GoToLine(int line);  // line counted from 1; the line is selected

  // Outlining.
  void SetOutliningEnabled(bool on);
  bool OutliningEnabled() const { return outlining_; }
  void ReparseOutline();
  void ToggleAllOutlining();
  // Collapses or opens the block of a line; a collapsed block shows its outline text.
  void foldLine(int line) override;

  // Bookmarks on the caret's line and moves between them.
  void ToggleBookmark();
  void NextBookmark();
  void PreviousBookmark();
  void ClearAllBookmarks();
  bool HasBookmarks();

  void SetLineNumbersShown(bool shown);
  bool LineNumbersShown() const { return marginWidth(kLineNumberMargin) > 0; }
  int SelectionMarginWidth() const { return marginWidth(kSelectionMargin); }

  // Scintilla positions of the caret, a line start and a line.
  int CaretPosition() const;
  int LineStartPosition(int line) const;
  int LineOfPosition(int position) const;
  int LineEndPosition(int line) const;
  // How many characters lie between two places (as the control counts them).
  int CharactersBetween(int start, int end) const;
  // The text's UTF-8 bytes from `start` up to `end`.
  QByteArray TextBytes(int start, int end) const;
  // The whole text as the control holds it (UTF-8), read in place: valid until the next change.
  QByteArrayView TextInPlace() const;
  void SetCaretPosition(int position);

  void SetScreenFont(const QFont& font);
  void SetPrinterFont(const QFont& font) { printerFont_ = font; }
  const QFont& PrinterFontInUse() const { return printerFont_; }

  // Flags the view sets.
  void SetBrisBasic(bool on);
  void SetReady(bool on);
  bool IsBrisBasic() const { return brisBasic_; }
  bool IsReady() const { return ready_; }
  void SetPrintPreview(bool on);
  bool IsPrintPreview() const { return printPreview_; }
  // Styles for a printer device while a print job runs.
  void SetPrinting(bool on);

  bool ParserOn() const { return parser_; }

  // Keyword colouring: the lexer style of one word of plain text.
  int WordStyle(const QString& word) const;
  // Keyword case correction for a change at `offset`; runs once the change is complete.
  void OnTextChanged(int offset);
  // The correction of the last change, now rather than once control returns:
  // an edit of several changes is corrected change by change, within its undo step.
  void CorrectLastChange() { RunPendingCorrection(); }

  // Every place Find Next finds `text` at, from the top, replaced by
  // `replacement` in one change that one undo takes back; places never
  // overlap, and each replacement takes its keyword case as a typed word
  // does. `found` hears the count of places every kPlacesPerCount of them.
  // Returns the number of places replaced.
  int ReplaceEvery(const QString& text, const QString& replacement, bool matchCase, bool wholeWord,
                   const std::function<void(int found)>& found = {});
  static constexpr int kPlacesPerCount = 16384;

  // Completion: the peripherals the source declares and their module lists.
  void SetModuleLists(ModuleListCache* cache) { moduleLists_ = cache; }
  void ScanPeripheralDeclarations();
  // The maps, scanned again first when a change has made them stale.
  const CompletionMaps& CompletionLists();
  // Whether `word` ("<name>.") has entries; sets the mode: events on an "Event" line, else methods.
  bool IsCompletionWord(const QString& word);
  // The "<name>." chain that ends before `*offset`; the offset becomes the position after the dot.
  bool FindCompletionWord(int* offset, QString* word);
  // The entries for the word before the caret.
  bool FillCompletionList(QList<CompletionRecord>* records);
  // Opens the list after a typed dot; false when there is nothing to offer.
  bool ShowCompletionList();
  CompletionPopup* OpenCompletionList() const;
  bool HighlightOn() const { return highlight_; }

 signals:
  void caretMoved();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool viewportEvent(QEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 private:
  // The whole text, as UTF-8 bytes, in one step.
  void ReplaceAllBytes(const QByteArray& utf8);
  QString WholeText() const;
  void ShowDefaultCharacters();
  // The question asked before a save writes a character the code page has no byte for.
  QString CodePageQuestion(const QString& path) const;
  // How the file was last read or written, one for every control that shows
  // the text: whichever window saves, it saves as the others would.
  struct FileReading {
    SourceEncoding encoding = SourceEncoding::kUtf8;
    SourceReading::Form form = SourceReading::Form::kUtf8;
    QString loss;
    FileStatus file;
  };
  std::shared_ptr<FileReading> reading_ = std::make_shared<FileReading>();
  void ApplyColours();
  void ApplySelectionColours(bool focused);
  void OnCaretMoved();
  void ReportFileError(const QString& path, bool writing, const QString& why = QString());
  void BeginChainedEdit();
  void EndChainedEdit(bool chain);
  void OnModified(int position, int type);
  void ScheduleOutline();
  void RunPendingCorrection();
  bool ShowFoldText(int line);
  void ApplyFoldLevels(int firstLine, int lastLine);
  void OnMarginClick(int position, int margin);
  void SetUpLineSelectMargin();
  QString CollapsedBlockTipAt(const QPoint& point) const;
  int LineAtPoint(const QPoint& point) const;
  void SelectLine(int line);

  void ReplaceWordStart(int start, const QString& oldText, const QString& newText);

  EditorServices services_;
  SourceLexer* lexer_;
  EditorSettings settings_;
  QTimer outlineTimer_;
  qint64 lastOutlineParseMs_ = 0;
  std::vector<int> foldRules_;  // by line: the outline rule of the block opening there, or -1
  std::vector<int> foldLevels_;  // by line: the control's fold level from the last parse

  bool brisBasic_ = false;
  bool ready_ = false;
  bool parser_ = true;
  bool highlight_ = false;
  int highlightedLine_ = -1;
  int reportedCaret_ = -1;  // where the last caret move was told
  bool printPreview_ = false;
  bool printing_ = false;
  bool afterUndo_ = false;
  bool afterRedo_ = false;
  bool shiftDown_ = false;
  int shiftAnchor_ = -1;
  bool outlining_ = false;
  bool chainOpen_ = false;
  bool correcting_ = false;
  bool plainWord_ = false;
  int pendingOffset_ = -1;  // a change waiting for its case correction
  QString rememberedWord_;
  ModuleListCache* moduleLists_ = nullptr;
  CompletionMaps completion_;
  bool completionStale_ = false;  // a change waits for the maps to be scanned again
  enum class CompletionMode { kNone, kEvents, kMethods } completionMode_ = CompletionMode::kNone;
  QPointer<CompletionPopup> popup_;
  // Markers set by ToggleBookmark, shared by the controls of one text; deleted ones drop out.
  std::shared_ptr<std::vector<int>> bookmarkHandles_ = std::make_shared<std::vector<int>>();

  QColor textColour_, textBackground_, numberColour_, keywordColour_;
  QColor selectionForeground_, selectionBackground_;
  QColor cursorLineForeground_, cursorLineBackground_;
  QFont screenFont_;
  QFont printerFont_;
};

}  // namespace editor
