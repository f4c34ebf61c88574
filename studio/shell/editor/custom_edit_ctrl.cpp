#include "custom_edit_ctrl.h"

#include "completion_popup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "editor_accessible.h"
#include "file_status.h"
#include "keyword_tables.h"
#include "platform/binio.h"
#include "outline_parser.h"
#include "source_file_format.h"
#include "source_lexer.h"

namespace editor {
namespace {

const QString kPreference = QStringLiteral("Preference");
// Selection background while the control has no keyboard focus.
const QColor kInactiveSelection(212, 214, 186);
// Strings and comments on paper and in print preview.
const QColor kPrintBlockColour(0, 128, 0);
// Keywords and numbers in print preview.
const QColor kPreviewKeywordColour(0, 0, 255);
const QColor kPreviewNumberColour(255, 0, 0);

int InRangeOr(int value, int low, int high, int fallback) {
  return value < low || value > high ? fallback : value;
}

}  // namespace

CCustomEditCtrl::CCustomEditCtrl(EditorServices services, QWidget* parent)
    : QsciScintilla((InstallEditorAccessible(), parent)), services_(services), lexer_(new SourceLexer(this)) {
  setUtf8(true);
  setEolMode(EolUnix);
  setLexer(lexer_);
  // Levels from before a change would land on shifted lines: a pending parse gives them instead.
  lexer_->SetLinesStyled([this](int firstLine, int lastLine) {
    if (!outlineTimer_.isActive()) ApplyFoldLevels(firstLine, lastLine);
  });

  setMarginType(kSelectionMargin, SymbolMargin);
  setMarginMarkerMask(kSelectionMargin, 1 << kBookmarkMarker);
  setMarginSensitivity(kSelectionMargin, false);
  setMarginType(kLineNumberMargin, NumberMargin);
  setMarginMarkerMask(kLineNumberMargin, 0);
  setMarginWidth(kOutlineMargin, 0);
  SetUpLineSelectMargin();
  markerDefine(Bookmark, kBookmarkMarker);
  markerDefine(Background, kCurrentLineMarker);
  SendScintilla(SCI_FOLDDISPLAYTEXTSETSTYLE, SC_FOLDDISPLAYTEXT_BOXED);
  // A line end typed or deleted at the edge of a collapsed block opens it
  // first: text never goes into a block where the view does not show it.
  SendScintilla(SCI_SETAUTOMATICFOLD, SC_AUTOMATICFOLD_SHOW);

  connect(this, &QsciScintillaBase::SCN_MODIFYATTEMPTRO, this,
          [this] { ReportFailedOperation(0x40000000u); });
  // The base control tells of a caret move with its column, which it counts
  // from the start of the line: on a long line that is a walk over the line
  // after every key. A move is told here by the caret's place alone (the
  // base's other work on this notice is brace matching, which is off).
  disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this] {
    const int caret = CaretPosition();
    if (caret == reportedCaret_) return;
    reportedCaret_ = caret;
    OnCaretMoved();
  });
  connect(this, &QsciScintillaBase::SCN_HOTSPOTCLICK, this, [this](int position, int modifiers) {
    if (modifiers & SCMOD_CTRL) FollowHyperlink(position);
  });
  connect(this, &QsciScintillaBase::SCN_MARGINCLICK, this,
          [this](int position, int, int margin) { OnMarginClick(position, margin); });
  // The control's notice after an insertion or deletion converts its place
  // into a count of characters from the start of the text, so in a long
  // source every key would cost time in proportion to the caret's place.
  // Only the notices before a change are asked for: they carry the same place
  // and kind, and the change itself is complete before anything queued runs.
  // The control measures a changed line whole, piece by piece; with room
  // for the pieces of a long line, only those around a change are measured again.
  SendScintilla(SCI_SETPOSITIONCACHE, 131072UL);
  // The caret's line keeps its layout while the other visible lines are
  // drawn; by default they share one slot, and each paint would lay out a
  // long caret line again although it did not change.
  SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
  SendScintilla(SCI_SETMODEVENTMASK, static_cast<unsigned long>(SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE |
                                                                SC_MOD_CHANGEFOLD | SC_MOD_CHANGEMARKER));
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            if (!(type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE))) return;
            lexer_->NoteChange(position, length, (type & SC_MOD_BEFOREINSERT) != 0);
            OnModified(position, type);
            ScheduleOutline();
          });
  outlineTimer_.setSingleShot(true);
  connect(&outlineTimer_, &QTimer::timeout, this, &CCustomEditCtrl::ReparseOutline);

  ApplyEditorPreferences(false);
  SetOutliningEnabled(false);  // the view switches it on
}

CCustomEditCtrl::~CCustomEditCtrl() = default;

// The outline follows each change at once while parsing is quick; a long
// text is parsed again once typing pauses, so keys never wait for it.
void CCustomEditCtrl::ScheduleOutline() {
  if (!outlineTimer_.isActive() || outlineTimer_.interval() > 0)
    outlineTimer_.start(lastOutlineParseMs_ < kQuickOutlineParseMs ? 0 : kOutlineDelayMs);
}

void CCustomEditCtrl::ApplyEditorPreferences(bool repaint) {
  EditorSettingsSource& s = services_.settings;
  textColour_ = s.Foreground(kColourText);
  textBackground_ = s.Background(kColourText);
  numberColour_ = s.Foreground(kColourNumber);
  keywordColour_ = s.Foreground(kColourKeyword);
  KeywordTables::Shared().SetColour(keywordColour_);
  selectionForeground_ = s.Foreground(kColourTextSelection);
  selectionBackground_ = s.Background(kColourTextSelection);
  cursorLineForeground_ = s.Foreground(kColourForegroundCursorLine);
  cursorLineBackground_ = s.Background(kColourBackgroundCursorLine);

  parser_ = s.GetInt(kPreference, "QL Parser", 1) != 0;
  highlight_ = s.GetInt(kPreference, "Highlight Current Line", 0) != 0;
  const int tabSize = InRangeOr(s.GetInt(kPreference, "Tab Size", 4), 0, 11, 4);
  // A tab width of 0 would make the editor divide by zero; such tabs are one column wide.
  setTabWidth(std::max(tabSize, 1));
  setIndentationWidth(InRangeOr(s.GetInt(kPreference, "Indent Size", 4), 0, 10, 4));
  setIndentationsUseTabs(s.GetInt(kPreference, "Keep Tabs", 1) != 0);

  setMarkerForegroundColor(cursorLineForeground_, kCurrentLineMarker);
  setMarkerBackgroundColor(cursorLineBackground_, kCurrentLineMarker);
  if (highlight_) {
    highlightedLine_ = -1;
    UpdateCurrentLineHighlight();
  } else {
    markerDeleteAll(kCurrentLineMarker);
    highlightedLine_ = -1;
  }

  setMarginWidth(kSelectionMargin, s.GetInt(kPreference, "Selection Margin", 1) != 0 ? kSelectionMarginWidth : 0);
  SetLineNumbersShown(s.GetInt(kPreference, "Line Count", 0) == 1);
  ApplyColours();
  ApplySelectionColours(hasFocus());
  if (repaint) viewport()->update();
}

void CCustomEditCtrl::ApplyColours() {
  const bool paper = printing_ || printPreview_;
  const QColor plainFore = paper && printPreview_ ? QColor(Qt::black) : textColour_;
  const QColor back = paper ? QColor(Qt::white) : textBackground_;
  lexer_->setDefaultColor(plainFore);
  lexer_->setDefaultPaper(back);
  lexer_->setColor(plainFore, SourceLexer::kPlainStyle);
  lexer_->setPaper(back, -1);
  const QList<ColourBlock>& blocks = lexer_->ColourBlocks();
  for (int b = 0; b < blocks.size(); ++b) {
    QColor fore;
    if (paper) {
      fore = kPrintBlockColour;
    } else if (brisBasic_ && ready_) {
      fore = blocks[b].colour.isValid() ? blocks[b].colour : textColour_;
    } else {
      fore = textColour_;
    }
    lexer_->setColor(fore, SourceLexer::kFirstBlockStyle + b);
  }
  const bool own = brisBasic_ && ready_ && parser_;
  lexer_->setColor(!own ? plainFore : printPreview_ ? kPreviewKeywordColour : keywordColour_,
                   SourceLexer::kKeywordStyle);
  lexer_->setColor(!own ? plainFore : printPreview_ ? kPreviewNumberColour : numberColour_,
                   SourceLexer::kNumberStyle);
  // Hyperlinks: underlined, and in the link colour when the settings ask for it.
  lexer_->setColor(settings_.highlightHyperlinks && !paper ? QColor(Qt::blue) : plainFore, SourceLexer::kHyperlinkStyle);
  SendScintilla(SCI_STYLESETUNDERLINE, SourceLexer::kHyperlinkStyle, true);
  SendScintilla(SCI_STYLESETHOTSPOT, SourceLexer::kHyperlinkStyle, !paper);
  setPaper(back);
  setColor(plainFore);
  setMarginsBackgroundColor(QApplication::palette().color(QPalette::Window));
}

void CCustomEditCtrl::ApplySelectionColours(bool focused) {
  if (focused) {
    setSelectionBackgroundColor(selectionBackground_);
    setSelectionForegroundColor(selectionForeground_);
  } else {
    setSelectionBackgroundColor(kInactiveSelection);
    resetSelectionForegroundColor();
  }
}

void CCustomEditCtrl::LoadEditorSettings(const QString& settingsText) {
  settings_ = ReadEditorSettings(settingsText);
  lexer_->SetColourBlocks(settings_.colourBlocks);
  lexer_->SetUrlPrefixes(settings_.hyperlinks ? settings_.urlPrefixes : QStringList());
  QByteArray wordChars;
  for (char c = 33; c < 127; ++c) {
    if (!settings_.wordDelimiters.contains(QLatin1Char(c))) wordChars.append(c);
  }
  SendScintilla(SCI_SETWORDCHARS, 0UL, wordChars.constData());
  lexer_->SetWordStyler(settings_.wordDelimiters, [this](const QString& word) { return WordStyle(word); });
  ApplyColours();
  // Every style is stale now; the lines are styled again as they are drawn.
  SendScintilla(SCI_STARTSTYLING, 0UL, 0L);
  viewport()->update();
  outlineTimer_.start(0);  // once, however many settings and loads come before it
}

QString CCustomEditCtrl::HyperlinkAt(int position) const { return lexer_->HyperlinkAt(position); }

void CCustomEditCtrl::FollowHyperlink(int position) {
  const QString url = HyperlinkAt(position);
  if (!url.isEmpty()) services_.prompts.OpenLink(url);
}

QString CCustomEditCtrl::ToolTipAt(const QPoint& point) const {
  const long position = SendScintilla(SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(point.x()),
                                      static_cast<long>(point.y()));
  const QString link = position >= 0 ? HyperlinkAt(static_cast<int>(position)) : QString();
  if (!link.isEmpty()) return link + QStringLiteral("\nCTRL + click to follow link");
  return CollapsedBlockTipAt(point);
}

void CCustomEditCtrl::SetBrisBasic(bool on) {
  brisBasic_ = on;
  ApplyColours();
}

void CCustomEditCtrl::SetReady(bool on) {
  ready_ = on;
  ApplyColours();
}

void CCustomEditCtrl::SetPrintPreview(bool on) {
  printPreview_ = on;
  ApplyColours();
}

void CCustomEditCtrl::SetPrinting(bool on) {
  printing_ = on;
  ApplyColours();
  const QFont font = on ? printerFont_ : screenFont_;
  lexer_->setFont(font, -1);
  lexer_->setDefaultFont(font);
}

void CCustomEditCtrl::SetScreenFont(const QFont& font) {
  screenFont_ = font;
  lexer_->setDefaultFont(font);
  lexer_->setFont(font, -1);
  setMarginsFont(font);
}

// ---- file format -----------------------------------------------------------

void CCustomEditCtrl::ReportFileError(const QString& path, bool writing, const QString& why) {
  const QString text =
      writing ? WriteFailedText(path, why) : QStringLiteral("An error occurred while reading %1.").arg(path);
  services_.prompts.ShowMessage(QString(), text, PromptButtons::Ok, PromptIcon::Error);
}

bool CCustomEditCtrl::LoadFromPath(const QString& path, bool* notOpened) {
  std::string read;
  const bool ok = plat::ReadTextFile(QFile::encodeName(path).toStdString(), read, kMostSourceBytes);
  // Only a failed read is the reader's to report; a file that never opened is the caller's.
  if (notOpened) *notOpened = !ok && errno != EIO;
  if (!ok) {
    if (errno == EIO) ReportFileError(path, false);
    return false;
  }
  const QByteArray bytes = QByteArray::fromStdString(read);
  read = std::string();
  const bool readOnly = isReadOnly();
  setReadOnly(false);
  // Straight into the control as UTF-8: a long file is not turned to wide text and back.
  const SourceReading reading = ReadingOf(bytes);
  reading_->encoding = reading.encoding;
  reading_->form = reading.form;
  reading_->loss = reading.loss;
  reading_->file = StatusOfBytes(path, bytes);
  ReplaceAllBytes(EditorBytes(bytes, reading));
  // A text that does not hold the file whole is only shown.
  setReadOnly(readOnly || !reading_->loss.isEmpty());
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  setModified(false);
  SetCaretPosition(0);
  outlineTimer_.start(0);
  return true;
}

void CCustomEditCtrl::ReplaceAllBytes(const QByteArray& utf8) {
  SendScintilla(SCI_CLEARALL);
  // Room for the whole text at once, instead of growing the buffer as it fills.
  SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(utf8.size() + 1));
  // By length: a zero byte in a source is kept, not taken for the end of the text.
  SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.constData());
}

QByteArrayView CCustomEditCtrl::TextInPlace() const {
  const auto* bytes = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
  return QByteArrayView(bytes, static_cast<qsizetype>(SendScintilla(SCI_GETLENGTH)));
}

// By length, as the text went in: text() ends at the first zero byte.
QString CCustomEditCtrl::WholeText() const { return QString::fromUtf8(TextInPlace()); }

bool CCustomEditCtrl::SaveToPath(const QString& path, bool* notOpened) {
  if (notOpened) *notOpened = false;
  bool representable = true;
  const QString whole = WholeText();
  QByteArray bytes = EncodeSourceText(whole, reading_->encoding, &representable);
  if (!representable) {
    // A character of the text has no byte in the file's code page: the file
    // changes its encoding only when the user says so, and nothing is
    // written when they cancel.
    const PromptAnswer answer = services_.prompts.ShowMessage(QString(), CodePageQuestion(path), PromptButtons::YesNoCancel,
                                                              PromptIcon::Question);
    if (answer == PromptAnswer::Cancel) return false;
    if (answer == PromptAnswer::No) {
      reading_->encoding = SourceEncoding::kUtf8;
      bytes = EncodeSourceText(whole, reading_->encoding);
      representable = true;
    }
  }
  plat::AtomicFile file(QFile::encodeName(path).toStdString());
  if (notOpened) *notOpened = !file.Ok();
  if (!file.Ok()) return false;
  const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           static_cast<std::size_t>(bytes.size()));
  if (!file.Write(data) || !file.Commit()) {
    ReportFileError(path, true, QString::fromStdString(plat::WriteFailureReason()));
    return false;
  }
  if (!representable) ShowDefaultCharacters();
  reading_->form = reading_->encoding == SourceEncoding::kUtf8 ? SourceReading::Form::kUtf8 : SourceReading::Form::kCodePage;
  reading_->file = StatusOfBytes(path, bytes);
  setModified(false);
  return true;
}

bool CCustomEditCtrl::ReadAsWide() const {
  return reading_->form != SourceReading::Form::kUtf8 && reading_->form != SourceReading::Form::kCodePage;
}

// Says what happens to this file: a wide file becomes 8-bit text, a narrow
// one keeps its code page, and a new file is named as the one to be written.
QString CCustomEditCtrl::CodePageQuestion(const QString& path) const {
  const bool ownFile = reading_->file.id && reading_->file.id == IdOfFile(path);
  const QString codePage = QStringLiteral("Windows-1252");
  QString what;
  if (ReadAsWide()) {
    const bool utf32 = reading_->form == SourceReading::Form::kUtf32Le || reading_->form == SourceReading::Form::kUtf32Be;
    what = QStringLiteral("The text was read as %1 text. %2 is saved as 8-bit text in the code page %3, which cannot "
                          "represent some characters of the text.\n\nSave it in %3?")
               .arg(utf32 ? QStringLiteral("UTF-32") : QStringLiteral("UTF-16"), path, codePage);
  } else if (ownFile) {
    what = QStringLiteral("The text holds characters that the code page of %1, %2, cannot represent.\n\nKeep the code page?")
               .arg(path, codePage);
  } else {
    what = QStringLiteral("The text holds characters that %2, the code page it was read in, cannot represent, and %1 is "
                          "to be written in that code page.\n\nKeep the code page?")
               .arg(path, codePage);
  }
  return what + QStringLiteral(" Yes writes each of these characters as \"%1\"; No saves the whole file as UTF-8; "
                               "Cancel saves nothing.")
                    .arg(QLatin1Char(kCodePageDefaultCharacter));
}

// The text becomes what the file holds: each character the code page has no
// byte for is the default character it was written as, in one undoable step.
void CCustomEditCtrl::ShowDefaultCharacters() {
  const QByteArrayView text = TextInPlace();
  std::vector<std::pair<qsizetype, qsizetype>> replaced;  // byte offset and length in the control
  for (qsizetype at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const qsizetype length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead >= 0x80) {
      const QString character = QString::fromUtf8(text.sliced(at, std::min(length, text.size() - at)));
      if (!character.isEmpty() && !InCodePage(character.toUcs4().value(0))) replaced.emplace_back(at, length);
    }
    at += length;
  }
  if (replaced.empty()) return;
  const char defaultCharacter[] = {kCodePageDefaultCharacter, 0};
  beginUndoAction();
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(it->first), static_cast<long>(it->first + it->second));
    SendScintilla(SCI_REPLACETARGET, 1UL, defaultCharacter);
  }
  endUndoAction();
}

void CCustomEditCtrl::ShareTextOf(CCustomEditCtrl& other) {
  setDocument(other.document());
  reading_ = other.reading_;
  bookmarkHandles_ = other.bookmarkHandles_;
  ReparseOutline();
}

// ---- edits -------------------------------------------------------------------

WordBounds CCustomEditCtrl::FindWordBounds(int offset, const QString& text, bool keepDelimiters) const {
  return FindWordBoundsIn(text, offset, keepDelimiters ? settings_.wordDelimiters : OwnWordDelimiters());
}

void CCustomEditCtrl::BeginChainedEdit() {
  if (!chainOpen_) beginUndoAction();
  chainOpen_ = true;
}

void CCustomEditCtrl::EndChainedEdit(bool chain) {
  if (!chain) EndUndoChain();
}

void CCustomEditCtrl::EndUndoChain() {
  if (chainOpen_) endUndoAction();
  chainOpen_ = false;
}

bool CCustomEditCtrl::DeleteTextUndoable(int start, int end, bool deferCaret, bool redraw, bool chain) {
  if (start > end) std::swap(start, end);
  const int length = static_cast<int>(SendScintilla(SCI_GETLENGTH));
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (start == end) return false;
  BeginChainedEdit();
  SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start), static_cast<long>(end - start));
  EndChainedEdit(chain);
  const bool deleted = SendScintilla(SCI_GETLENGTH) < length;
  if (deferCaret) {
    SendScintilla(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(start));
  } else {
    SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(start));
  }
  if (redraw) viewport()->update();
  return deleted;
}

void CCustomEditCtrl::InsertCommentMark(bool chain) {
  const int pos = CaretPosition();
  BeginChainedEdit();
  if (overwriteMode() && pos < SendScintilla(SCI_GETLENGTH) && SendScintilla(SCI_GETCHARAT, pos) != '\n') {
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(pos), 1L);
  }
  const int before = static_cast<int>(SendScintilla(SCI_GETLENGTH));
  SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(pos), "'");
  EndChainedEdit(chain);
  if (SendScintilla(SCI_GETLENGTH) > before) SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(pos + 1));
}

void CCustomEditCtrl::Undo() {
  afterUndo_ = true;
  if (!isUndoAvailable()) {
    ReportFailedOperation(1);
    return;
  }
  undo();
}

void CCustomEditCtrl::Redo() {
  afterRedo_ = true;
  if (!isRedoAvailable()) {
    ReportFailedOperation(2);
    return;
  }
  redo();
}

void CCustomEditCtrl::ReportFailedOperation(unsigned code) {
  EditorPrompts& prompts = services_.prompts;
  if ((code & 0xF0000000u) == 0) {
    switch (code) {
      case 0x100:
        prompts.ShowMessage(QString(), QStringLiteral("PgUp is failed!"), PromptButtons::Ok, PromptIcon::None);
        break;
      case 0x10000:
      case 0x20000:
      case 0x40000:
      case 0x80000:
        prompts.ShowMessage(QString(), QStringLiteral("You can not edit the document!"), PromptButtons::Ok,
                            PromptIcon::None);
        break;
      case 0x100000:
      case 0x400000:
      case 0x800000:
        return;
      default:
        break;
    }
  }
  prompts.Beep();
}

// ---- caret, lines, markers -------------------------------------------------

int CCustomEditCtrl::CaretPosition() const {
  return static_cast<int>(SendScintilla(SCI_GETCURRENTPOS));
}

int CCustomEditCtrl::LineStartPosition(int line) const {
  return static_cast<int>(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

int CCustomEditCtrl::LineOfPosition(int position) const {
  return static_cast<int>(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
}

int CCustomEditCtrl::LineEndPosition(int line) const {
  return static_cast<int>(SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
}

QByteArray CCustomEditCtrl::TextBytes(int start, int end) const {
  if (end <= start) return {};
  QByteArray bytes(end - start + 1, '\0');
  SendScintilla(SCI_GETTEXTRANGE, start, end, bytes.data());
  bytes.truncate(end - start);
  return bytes;
}

// Counted by the control, a character at a time, unless the stretch is
// plain ASCII, where characters are bytes: read in place, that is a quick
// look even over a long line.
int CCustomEditCtrl::CharactersBetween(int start, int end) const {
  if (end <= start) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(
      SendScintilla(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(end - start)));
  unsigned char high = 0;
  for (int i = 0; bytes && i < end - start; ++i) high |= bytes[i];
  if (bytes && high < 0x80) return end - start;
  return static_cast<int>(SendScintilla(SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), static_cast<long>(end)));
}

void CCustomEditCtrl::SetCaretPosition(int position) {
  SendScintilla(SCI_GOTOPOS, static_cast<unsigned long>(position));
}

void CCustomEditCtrl::OnCaretMoved() {
  UpdateCurrentLineHighlight();
  emit caretMoved();
}

void CCustomEditCtrl::UpdateCurrentLineHighlight() {
  if (!highlight_) return;
  const int line = LineOfPosition(CaretPosition());
  if (line == highlightedLine_ && (markersAtLine(line) & (1 << kCurrentLineMarker))) return;
  // Markers travel with edited lines, so the old one is found by number, not by line.
  markerDeleteAll(kCurrentLineMarker);
  markerAdd(line, kCurrentLineMarker);
  highlightedLine_ = line;
}

void CCustomEditCtrl::GoToLine(int line) {
  const int index = std::clamp(line - 1, 0, std::max(lines() - 1, 0));
  ensureLineVisible(index);
  const int start = LineStartPosition(index);
  const int end = static_cast<int>(SendScintilla(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(index)));
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
  viewport()->update();
}

void CCustomEditCtrl::ToggleBookmark() {
  const int line = LineOfPosition(CaretPosition());
  if (markersAtLine(line) & (1 << kBookmarkMarker)) {
    markerDelete(line, kBookmarkMarker);
  } else {
    bookmarkHandles_->push_back(markerAdd(line, kBookmarkMarker));
  }
}

void CCustomEditCtrl::NextBookmark() {
  const int line = LineOfPosition(CaretPosition());
  int found = markerFindNext(line + 1, 1 << kBookmarkMarker);
  if (found < 0) found = markerFindNext(0, 1 << kBookmarkMarker);
  if (found < 0) return;
  ensureLineVisible(found);
  SetCaretPosition(LineStartPosition(found));
}

void CCustomEditCtrl::PreviousBookmark() {
  const int line = LineOfPosition(CaretPosition());
  int found = line > 0 ? markerFindPrevious(line - 1, 1 << kBookmarkMarker) : -1;
  if (found < 0) found = markerFindPrevious(std::max(lines() - 1, 0), 1 << kBookmarkMarker);
  if (found < 0) return;
  ensureLineVisible(found);
  SetCaretPosition(LineStartPosition(found));
}

void CCustomEditCtrl::ClearAllBookmarks() {
  markerDeleteAll(kBookmarkMarker);
  bookmarkHandles_->clear();
  viewport()->update();
}

// Asked after every caret move: the bookmarks set are looked up by their
// handles rather than by a walk over every line of a long text.
bool CCustomEditCtrl::HasBookmarks() {
  std::erase_if(*bookmarkHandles_, [this](int handle) {
    return SendScintilla(SCI_MARKERLINEFROMHANDLE, static_cast<unsigned long>(handle)) < 0;
  });
  return !bookmarkHandles_->empty();
}

void CCustomEditCtrl::SetLineNumbersShown(bool shown) {
  setMarginWidth(kLineNumberMargin, shown ? kLineNumberMarginWidth : 0);
}

// ---- outlining -----------------------------------------------------------------

void CCustomEditCtrl::SetOutliningEnabled(bool on) {
  outlining_ = on;
  if (on) {
    setFolding(BoxedTreeFoldStyle, kOutlineMargin);
    setMarginWidth(kOutlineMargin, kOutlineMarginWidth);
  } else {
    SendScintilla(SCI_FOLDALL, SC_FOLDACTION_EXPAND);
    setFolding(NoFoldStyle, kOutlineMargin);
    setMarginWidth(kOutlineMargin, 0);
  }
  ReparseOutline();
}

void CCustomEditCtrl::ReparseOutline() {
  outlineTimer_.stop();
  QElapsedTimer clock;
  clock.start();
  const int lineCount = lines();
  std::vector<int> depth(static_cast<size_t>(lineCount) + 1, 0);
  std::vector<int> header(static_cast<size_t>(lineCount), -1);
  if (outlining_) {
    // Read in place: a long source is not copied into wide text for this.
    for (const OutlineBlock& block : FindOutlineBlocks(TextInPlace(), settings_.outline, settings_.wordDelimiters)) {
      if (block.startLine >= lineCount || block.endLine <= block.startLine) continue;
      const int last = std::min(block.endLine, lineCount - 1);
      if (header[block.startLine] >= 0) {
        // One fold per line: the first block that starts on it.
        continue;
      }
      header[block.startLine] = block.rule;
      depth[block.startLine + 1] += 1;
      depth[last + 1] -= 1;
    }
  }
  foldLevels_.resize(static_cast<size_t>(lineCount));
  int level = 0;
  for (int line = 0; line < lineCount; ++line) {
    level += depth[line];
    foldLevels_[line] = (SC_FOLDLEVELBASE + level) | (header[line] >= 0 ? SC_FOLDLEVELHEADERFLAG : 0);
  }
  foldRules_ = std::move(header);
  // Each level set costs the control a notice and a redraw, so lines get
  // theirs as they are styled (the control styles a line before it draws or
  // folds it); only the lines styled already are given theirs now.
  const int styledEnd = static_cast<int>(SendScintilla(SCI_GETENDSTYLED));
  ApplyFoldLevels(0, styledEnd > 0 ? LineOfPosition(styledEnd) : -1);
  lastOutlineParseMs_ = clock.elapsed();
}

void CCustomEditCtrl::ApplyFoldLevels(int firstLine, int lastLine) {
  lastLine = std::min(lastLine, static_cast<int>(foldLevels_.size()) - 1);
  for (int line = std::max(firstLine, 0); line <= lastLine; ++line) {
    if (SendScintilla(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) != foldLevels_[line]) {
      SendScintilla(SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), static_cast<long>(foldLevels_[line]));
    }
  }
}

// The text shown in place of a collapsed block is kept per line by the
// control and set only by toggling the fold, which styles the text down to
// the block's end: it is given when a block is collapsed, never to every
// block after each change.
bool CCustomEditCtrl::ShowFoldText(int line) {
  if (line < 0 || line >= static_cast<int>(foldRules_.size()) || foldRules_[line] < 0) return false;
  const QByteArray replace = settings_.outline.blocks[foldRules_[line]].replaceString.toUtf8();
  SendScintilla(SCI_TOGGLEFOLDSHOWTEXT, static_cast<unsigned long>(line), replace.constData());
  return true;
}

void CCustomEditCtrl::foldLine(int line) {
  ApplyFoldLevels(line, line);  // the control reads it before it styles the block
  const bool expanded = SendScintilla(SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) != 0;
  if (!expanded || !ShowFoldText(line)) QsciScintilla::foldLine(line);
}

void CCustomEditCtrl::OnMarginClick(int position, int margin) {
  if (margin != kOutlineMargin) return;
  // The control has collapsed the block already: opening and closing it again gives it its text.
  const int line = LineOfPosition(position);
  if (SendScintilla(SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) == 0 && ShowFoldText(line)) {
    ShowFoldText(line);
  }
}

void CCustomEditCtrl::ToggleAllOutlining() {
  if (!outlining_) return;
  // Blocks about to collapse get their texts first (toggled twice, so left open).
  const auto first = std::find_if(foldRules_.begin(), foldRules_.end(), [](int rule) { return rule >= 0; });
  const int firstLine = static_cast<int>(first - foldRules_.begin());
  if (first != foldRules_.end() && SendScintilla(SCI_GETFOLDEXPANDED, static_cast<unsigned long>(firstLine)) != 0) {
    for (int line = 0; line < static_cast<int>(foldRules_.size()); ++line) {
      if (foldRules_[line] >= 0 && SendScintilla(SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) != 0 &&
          ShowFoldText(line)) {
        ShowFoldText(line);
      }
    }
  }
  ApplyFoldLevels(0, static_cast<int>(foldLevels_.size()) - 1);
  foldAll(true);
}

// ---- keyboard and mouse ---------------------------------------------------------

void CCustomEditCtrl::keyPressEvent(QKeyEvent* e) {
  if (CompletionPopup* list = OpenCompletionList(); list && !list->PassingKey()) {
    list->HandleKey(e);
    return;
  }
  if (e->key() == Qt::Key_Shift && !shiftDown_) {
    shiftDown_ = true;
    shiftAnchor_ = CaretPosition();
  }
  if (e->matches(QKeySequence::Undo)) {
    Undo();
    return;
  }
  if (e->matches(QKeySequence::Redo)) {
    Redo();
    return;
  }
  if ((e->modifiers() & Qt::AltModifier) && !e->text().isEmpty()) {
    // An Alt chord is a menu key: the control may run a command bound to it but types nothing.
    QKeyEvent chord(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                    e->nativeModifiers(), QString(), e->isAutoRepeat(), e->count());
    QsciScintilla::keyPressEvent(&chord);
    e->setAccepted(chord.isAccepted());
    return;
  }
  QsciScintilla::keyPressEvent(e);
  RunPendingCorrection();  // typed keys are corrected before the next one arrives
  if (e->text() == QLatin1String(".")) ShowCompletionList();
}

void CCustomEditCtrl::keyReleaseEvent(QKeyEvent* e) {
  shiftDown_ = false;
  shiftAnchor_ = -1;
  QsciScintilla::keyReleaseEvent(e);
}

void CCustomEditCtrl::mousePressEvent(QMouseEvent* e) {
  // A click anywhere in the text ends the completion list, as a click outside it always does.
  if (popup_) popup_->close();
  if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ShiftModifier)) {
    const QPoint p = e->position().toPoint();
    const int target = static_cast<int>(SendScintilla(SCI_POSITIONFROMPOINT, static_cast<unsigned long>(p.x()),
                                                      static_cast<long>(p.y())));
    const int anchor = static_cast<int>(SendScintilla(SCI_GETANCHOR));
    const int caret = CaretPosition();
    int from = std::min(anchor, caret);
    if (anchor == caret) from = shiftAnchor_ >= 0 ? shiftAnchor_ : caret;
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(from), static_cast<long>(target));
    setFocus();
    return;
  }
  QsciScintilla::mousePressEvent(e);
  if (e->button() == Qt::LeftButton && InLineSelectMargin(e->position().toPoint())) {
    const int line = LineAtPoint(e->position().toPoint());
    if (line >= 0) SelectLine(line);
  }
}

void CCustomEditCtrl::mouseMoveEvent(QMouseEvent* e) {
  QsciScintilla::mouseMoveEvent(e);
  // The control sets its own cursor as the mouse moves; the strip's is put over it.
  if (InLineSelectMargin(e->position().toPoint())) viewport()->setCursor(LineSelectCursor());
}

void CCustomEditCtrl::mouseReleaseEvent(QMouseEvent* e) {
  UpdateCurrentLineHighlight();
  QsciScintilla::mouseReleaseEvent(e);
}

void CCustomEditCtrl::wheelEvent(QWheelEvent* e) {
  const int distance = e->angleDelta().y();
  const int count = std::abs(distance) / 120 * QApplication::wheelScrollLines();
  long step;
  if (count < 2) {
    step = distance > 0 ? -1 : 1;
  } else {
    step = distance < 0 ? count : -count;
  }
  if (distance != 0) SendScintilla(SCI_LINESCROLL, 0UL, step);
  e->accept();
}

bool CCustomEditCtrl::viewportEvent(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const QString tip = ToolTipAt(help->pos());
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
  }
  return QsciScintilla::viewportEvent(e);
}

// Input methods are told about the caret's line. The control's own answer
// covers the whole run of lines without a blank one, counted character by
// character, which in a long source makes every key and repaint slow.
QVariant CCustomEditCtrl::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query != Qt::ImSurroundingText && query != Qt::ImCursorPosition && query != Qt::ImAnchorPosition) {
    return QsciScintilla::inputMethodQuery(query);
  }
  const int caret = CaretPosition();
  const int line = LineOfPosition(caret);
  const int start = LineStartPosition(line);
  const int end = LineEndPosition(line);
  const QByteArray bytes = TextBytes(start, end);
  const auto characters = [&](int position) {
    return static_cast<int>(QString::fromUtf8(bytes.constData(), std::clamp(position, start, end) - start).size());
  };
  if (query == Qt::ImSurroundingText) return QString::fromUtf8(bytes.constData(), end - start);
  if (query == Qt::ImCursorPosition) return characters(caret);
  return characters(static_cast<int>(SendScintilla(SCI_GETANCHOR)));
}

void CCustomEditCtrl::focusInEvent(QFocusEvent* e) {
  ApplySelectionColours(true);
  QsciScintilla::focusInEvent(e);
}

void CCustomEditCtrl::focusOutEvent(QFocusEvent* e) {
  if (popup_) popup_->close();  // the list never outlives the keyboard's stay in the text
  ApplySelectionColours(false);
  QsciScintilla::focusOutEvent(e);
}

}  // namespace editor
