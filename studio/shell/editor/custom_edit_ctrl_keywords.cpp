// Keyword colouring and keyword case correction of the edit control.
#include <QRegularExpression>
#include <algorithm>

#include "custom_edit_ctrl.h"
#include "completion_popup.h"
#include "keyword_case.h"
#include "keyword_tables.h"
#include "source_lexer.h"

namespace editor {
namespace {

struct LineWindow {
  int lineStart = 0;
  int start = 0;  // of the window
  QByteArrayView bytes;
};

// The bytes of a line around a place, read where the control keeps them.
LineWindow WindowAround(const QsciScintilla& control, int position, int before, int after) {
  auto& c = const_cast<QsciScintilla&>(control);
  const int line = static_cast<int>(c.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
  LineWindow w;
  w.lineStart = static_cast<int>(c.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
  const int lineEnd = static_cast<int>(c.SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
  w.start = std::max(w.lineStart, position - before);
  const int end = std::min(lineEnd, std::max(position, w.start) + after);
  const auto* bytes = reinterpret_cast<const char*>(
      c.SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER, static_cast<unsigned long>(w.start), static_cast<long>(end - w.start)));
  w.bytes = QByteArrayView(bytes, std::max(0, end - w.start));
  return w;
}

}  // namespace

int CCustomEditCtrl::WordStyle(const QString& word) const {
  if (word.isEmpty()) return SourceLexer::kPlainStyle;
  if (IsSourceNumber(word, true)) return SourceLexer::kNumberStyle;
  if (word.contains(QLatin1Char('.'))) return SourceLexer::kPlainStyle;
  const KeywordTables& tables = KeywordTables::Shared();
  const bool percent = word[0] == QLatin1Char('%');
  if (!percent && tables.FindKeyword(word) >= 0) return SourceLexer::kKeywordStyle;
  if (tables.FindTerminal(word) >= 0 || (percent && tables.IsFormatWord(word))) return SourceLexer::kKeywordStyle;
  return SourceLexer::kPlainStyle;
}

void CCustomEditCtrl::OnModified(int position, int type) {
  if (correcting_) return;
  if (type & (SC_PERFORMED_UNDO | SC_PERFORMED_REDO)) {
    // Undo and redo put back what the user had; they never set off a correction.
    afterUndo_ = afterRedo_ = false;
    pendingOffset_ = -1;
    return;
  }
  // The control forbids changing text inside its own change notice: the
  // correction runs once the change is complete.
  const bool queued = pendingOffset_ >= 0;
  pendingOffset_ = position;
  if (!queued) QMetaObject::invokeMethod(this, &CCustomEditCtrl::RunPendingCorrection, Qt::QueuedConnection);
}

void CCustomEditCtrl::RunPendingCorrection() {
  const int offset = pendingOffset_;
  pendingOffset_ = -1;
  if (offset >= 0) OnTextChanged(offset);
}

void CCustomEditCtrl::ReplaceWordStart(int start, const QString& oldText, const QString& newText) {
  const QByteArray fresh = newText.toUtf8();
  const int caret = CaretPosition();
  correcting_ = true;
  SendScintilla(SCI_BEGINUNDOACTION);
  SendScintilla(SCI_INSERTTEXT, static_cast<unsigned long>(start), fresh.constData());
  SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(start + fresh.size()),
                static_cast<long>(oldText.toUtf8().size()));
  SendScintilla(SCI_ENDUNDOACTION);
  correcting_ = false;
  SetCaretPosition(caret);
}

void CCustomEditCtrl::OnTextChanged(int offset) {
  if (!brisBasic_ || !ready_ || correcting_ || !parser_) return;
  const int length = static_cast<int>(SendScintilla(SCI_GETLENGTH));
  if (offset > length) return;
  const LineWindow w = WindowAround(*this, offset, kMostWordBytes, kMostWordBytes);
  // The line before the window, for the strings and comments it opens.
  const QByteArrayView lineHead = WindowAround(*this, w.lineStart, 0, w.start - w.lineStart).bytes;
  const std::optional<WordBounds> b =
      CorrectableWordAt(w.bytes, offset - w.start, static_cast<int>(std::count(lineHead.begin(), lineHead.end(), '"')),
                        lineHead.contains('\''), settings_.wordDelimiters);
  if (!b) return;
  const int start = w.start + b->start;
  const QByteArray bytes = w.bytes.sliced(b->start, b->end - b->start).toByteArray();
  const QString word = QString::fromUtf8(bytes);
  // The maps are read only by the completion list: the scan of the whole text
  // waits until the list asks, so typing in a long source stays quick.
  completionStale_ = true;
  bool keywordRule = false;
  const QByteArray cased = CasedWord(bytes, &keywordRule);
  if (!keywordRule) plainWord_ = bytes[0] != '%' && bytes[0] != '&';
  if (cased != bytes) {
    ReplaceWordStart(start, word, QString::fromUtf8(cased));
    rememberedWord_ = word;
    return;
  }
  if (bytes.size() >= 2) {
    const QByteArray head = bytes.left(bytes.size() - 1);
    if (plainWord_ && !rememberedWord_.isEmpty() &&
        QString::fromUtf8(head).compare(rememberedWord_, Qt::CaseInsensitive) == 0) {
      ReplaceWordStart(start, QString::fromUtf8(head), rememberedWord_);
    }
    rememberedWord_.clear();
  }
}

// ---- completion -------------------------------------------------------------

void CCustomEditCtrl::ScanPeripheralDeclarations() {
  if (!brisBasic_ || !ready_) return;
  completionStale_ = false;
  completion_ = editor::ScanPeripheralDeclarations(TextInPlace(), moduleLists_ ? *moduleLists_ : ProgramModuleLists());
}

const CompletionMaps& CCustomEditCtrl::CompletionLists() {
  if (completionStale_) ScanPeripheralDeclarations();
  return completion_;
}

bool CCustomEditCtrl::IsCompletionWord(const QString& word) {
  completionMode_ = CompletionMode::kNone;
  const CompletionMaps& maps = CompletionLists();
  const int lineStart = WindowAround(*this, CaretPosition(), 0, 0).lineStart;
  const QString text = QString::fromUtf8(WindowAround(*this, lineStart, 0, 1024).bytes);
  const int blank = static_cast<int>(text.indexOf(QRegularExpression(QStringLiteral("[ \t]"))));
  const QString first = blank < 0 ? QString() : text.left(blank).trimmed();
  const QString key = word.toLower();
  if (first.compare(QLatin1String("Event"), Qt::CaseInsensitive) == 0) {
    if (maps.events.contains(key)) completionMode_ = CompletionMode::kEvents;
  } else if (maps.methods.contains(key)) {
    completionMode_ = CompletionMode::kMethods;
  }
  return completionMode_ != CompletionMode::kNone;
}

bool CCustomEditCtrl::FindCompletionWord(int* offset, QString* word) {
  // Read character by character backwards from the offset: only what the
  // chain covers is looked at, never the whole text.
  const int length = static_cast<int>(SendScintilla(SCI_GETLENGTH));
  const auto at = [this](int p) { return static_cast<char>(SendScintilla(SCI_GETCHARAT, static_cast<unsigned long>(p))); };
  const QString& delimiters = settings_.wordDelimiters;
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
  int end = std::clamp(*offset, 0, length) - 1;
  while (end >= 0 && at(end) != '.' && (blank(at(end)) || !delimiters.contains(QLatin1Char(at(end))))) --end;
  if (end < 0 || at(end) != '.') return false;
  // The chain: words joined by dots, ending at the dot found.
  int p = end - 1, start = end;
  for (;;) {
    int wordEnd = p + 1;
    while (p >= 0 && at(p) != '.' && !blank(at(p)) && !delimiters.contains(QLatin1Char(at(p)))) --p;
    if (p + 1 == wordEnd) break;
    start = p + 1;
    // A chain never runs on from the line before: "Event m." above "M." is no "m.M.".
    while (p >= 0 && (at(p) == ' ' || at(p) == '\t')) --p;
    if (p < 0 || at(p) != '.') break;
    --p;
  }
  if (start == end) return false;
  QByteArray bytes(end + 2 - start, '\0');
  SendScintilla(SCI_GETTEXTRANGE, start, end + 1, bytes.data());
  const QString chain = QString::fromUtf8(bytes.constData(), end + 1 - start);
  if (!IsCompletionWord(chain)) return false;
  *word = chain;
  *offset = end + 1;
  return true;
}

bool CCustomEditCtrl::FillCompletionList(QList<CompletionRecord>* records) {
  int offset = CaretPosition();
  QString word;
  if (!FindCompletionWord(&offset, &word)) return false;
  const CompletionMaps& maps = CompletionLists();
  const CompletionMap& map = completionMode_ == CompletionMode::kEvents ? maps.events : maps.methods;
  const auto it = map.constFind(word.toLower());
  if (it == map.constEnd()) return false;
  *records = it.value();
  return true;
}

// A closed list waits for its deletion; it is no longer open.
CompletionPopup* CCustomEditCtrl::OpenCompletionList() const {
  return popup_ && popup_->isVisible() ? popup_.data() : nullptr;
}

bool CCustomEditCtrl::ShowCompletionList() {
  if (!brisBasic_ || !ready_) return false;
  QList<CompletionRecord> records;
  if (!FillCompletionList(&records) || records.isEmpty()) return false;
  if (popup_) popup_->close();
  popup_ = new CompletionPopup(*this, records, CaretPosition());
  popup_->Open();
  return true;
}

}  // namespace editor
