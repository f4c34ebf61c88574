/*
 * Shows a completion list as a frameless tool window at the caret of a CCustomEditCtrl, and tracks
 * the word typed from an anchor position. The constructor sorts the records and adds one icon and
 * entry per record. Open sizes and places the window, then selects the entry that matches the
 * typed word. While the list is open, the editor hands each key to HandleKey. HandleKey either
 * sends the key back to the editor through PassToEditor, moves the selection, or inserts the
 * chosen entry and closes the list.
 */
#include "completion_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <algorithm>

#include "custom_edit_ctrl.h"

namespace editor {
namespace {

// The entry images: a method's box and an event's flash.
QIcon EntryImage(int image) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Only the value 7 gets the flash polygon; every other value, unknown ones included, gets the
  // box.
  if (image == 7) {
    p.setBrush(QColor(230, 170, 20));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({{9, 1}, {3, 9}, {8, 9}, {6, 15}, {13, 6}, {8, 6}}));
  } else {
    p.setBrush(QColor(150, 60, 200));
    p.setPen(QColor(90, 30, 130));
    p.drawRect(3, 3, 10, 10);
  }
  return QIcon(pixmap);
}

}  // namespace

CompletionPopup::CompletionPopup(CCustomEditCtrl& control, const QList<CompletionRecord>& records, int anchor)
    : QListWidget(&control), control_(control), anchor_(anchor), line_(control.LineOfPosition(anchor)) {
  // A window that takes neither the focus nor a grab: keys typed while it
  // closes reach the editor, which hands the list its keys while it is open.
  setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  // Each close() deletes the popup, so no member may be touched after a call that can close it.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName(QStringLiteral("CompletionList"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  QList<CompletionRecord> sorted = records;
  // A stable sort keeps records whose texts compare equal in the order they were given.
  std::stable_sort(sorted.begin(), sorted.end(), [](const CompletionRecord& a, const CompletionRecord& b) {
    return QString::localeAwareCompare(a.text, b.text) < 0;
  });
  for (const CompletionRecord& r : sorted) addItem(new QListWidgetItem(EntryImage(r.image), r.text));
}

void CompletionPopup::Open() {
  const int rows = std::min(count(), kVisibleItems);
  int width = 0;
  for (int i = 0; i < count(); ++i) width = std::max(width, sizeHintForColumn(0));
  // Adds the icon width, 12 pixels of padding, and the scroll bar's width only when there are more
  // than kVisibleItems entries.
  width += iconSize().width() + 12 + (count() > kVisibleItems ? verticalScrollBar()->sizeHint().width() : 0);
  // For example, 3 entries with 18-pixel rows and a 1-pixel frame give 3*18+2 = 56 pixels.
  const int height = rows * std::max(sizeHintForRow(0), 16) + 2 * frameWidth();
  const int caret = control_.CaretPosition();
  const int x = static_cast<int>(control_.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(caret)));
  const int y = static_cast<int>(control_.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, static_cast<long>(caret)));
  const int lineHeight = static_cast<int>(control_.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL));
  // The x offset puts the icon left of the caret so the entry text lines up under the typed word;
  // y is one line below the caret.
  QPoint at = control_.viewport()->mapToGlobal(QPoint(x - iconSize().width() - 4, y + lineHeight));
  if (const QScreen* screen = control_.screen()) {
    const QRect work = screen->availableGeometry();
    // When the list would pass the bottom of the screen's work area, it moves up by its height
    // plus a line, which places it above the caret's line.
    if (at.y() + height > work.bottom()) at.ry() -= height + lineHeight;
    if (at.x() + width > work.right()) at.rx() = work.right() - width;
  }
  setGeometry(QRect(at, QSize(width, height)));
  show();
  SelectTypedItem();
}

QString CompletionPopup::TypedWord(int* end) const {
  const int caret = control_.CaretPosition();
  // Only the anchor's line is read: the word never runs past it, and a key
  // must not cost a copy of the whole document.
  const QByteArray bytes = control_.TextBytes(anchor_, control_.LineEndPosition(control_.LineOfPosition(anchor_)));
  // e counts bytes from the anchor up to the first word delimiter or '.', or up to the line end.
  int e = 0;
  while (e < bytes.size() && !control_.Settings().wordDelimiters.contains(QLatin1Char(bytes[e])) && bytes[e] != '.') ++e;
  if (end) *end = anchor_ + e;
  // For example, with an anchor at 10, "abcd(" there, and the caret at 12, e is 4 and "ab" is
  // returned.
  return caret <= anchor_ ? QString() : QString::fromUtf8(bytes.left(std::min(anchor_ + e, caret) - anchor_));
}

void CompletionPopup::SelectTypedItem() {
  const QString typed = TypedWord(nullptr);
  clearSelection();
  if (count() == 0) return;
  const auto findFrom = [&](int from, const QString& prefix) {
    for (int i = from; i < count(); ++i) {
      if (item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
  };
  if (typed.isEmpty()) {
    // Row 0 becomes current without being selected, so Enter inserts nothing, while Tab selects
    // it.
    selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    return;
  }
  const int hit = findFrom(0, typed);
  if (hit >= 0) {
    setCurrentRow(hit);
    return;
  }
  // With no entry matching the whole word, this finds the longest shorter prefix that matches. For
  // example, "sez" against "apply", "seek", "set" marks "seek". It is only marked, never selected.
  int last = 0;
  for (int n = 1; n < typed.size(); ++n) {
    const int found = findFrom(last, typed.left(n));
    if (found < 0) break;
    last = found;
  }
  selectionModel()->setCurrentIndex(model()->index(last, 0), QItemSelectionModel::NoUpdate);
}

void CompletionPopup::InsertSelectedItem() {
  const QList<QListWidgetItem*> chosen = selectedItems();
  if (chosen.isEmpty()) return;
  const QByteArray name = chosen.front()->text().toUtf8();
  const int caret = control_.CaretPosition();
  // A caret before the anchor deletes nothing and inserts at the caret.
  const int from = std::min(anchor_, caret);
  // The deletion and the insertion form one undo step.
  control_.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  control_.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(from), static_cast<long>(caret - from));
  control_.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(from), name.constData());
  control_.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
  control_.SetCaretPosition(from + static_cast<int>(name.size()));
}

void CompletionPopup::PassToEditor(QKeyEvent* e) {
  QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
  // The editor's handling can close, and so delete, this popup; the guard keeps passingKey_ from
  // being written afterwards.
  const QPointer<CompletionPopup> self(this);
  // While this is set, the editor's keyPressEvent handles the key itself instead of handing it
  // back here.
  passingKey_ = true;
  QApplication::sendEvent(&control_, &copy);
  if (self) passingKey_ = false;
}

bool CompletionPopup::CaretStillInWord() const {
  int end = 0;
  TypedWord(&end);
  const int caret = control_.CaretPosition();
  // For example, a Backspace that moves the caret before the anchor makes this false.
  return caret >= anchor_ && caret <= end && control_.LineOfPosition(caret) == line_;
}

void CompletionPopup::HandleKey(QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Right:
      PassToEditor(e);
      // The editor acts on the key first; the list then closes or follows the new word.
      if (!CaretStillInWord()) close();
      else SelectTypedItem();
      return;
    case Qt::Key_Tab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_9:
    case Qt::Key_ParenLeft: {
      const bool selected = !selectedItems().isEmpty();
      // Tab with nothing selected takes the first row, when there is one.
      if (!selected && e->key() == Qt::Key_Tab && count() > 0) setCurrentRow(0);
      if (!selectedItems().isEmpty()) {
        InsertSelectedItem();
        close();
        // The key's own character follows the inserted text.
        if (e->key() != Qt::Key_Tab && !e->text().isEmpty() && e->text()[0].isPrint()) PassToEditor(e);
        return;
      }
      // With no selection, the list closes and the key goes to the editor unchanged.
      close();
      PassToEditor(e);
      return;
    }
    case Qt::Key_Escape:
      close();
      return;
    case Qt::Key_Delete:
      PassToEditor(e);
      close();
      return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      // Navigation keys move only the list's current row.
      QListWidget::keyPressEvent(e);
      return;
    default:
      // Printable keys are typed into the editor, and the selection follows the longer word.
      if (!e->text().isEmpty() && e->text()[0].isPrint()) {
        PassToEditor(e);
        SelectTypedItem();
        return;
      }
      QListWidget::keyPressEvent(e);
  }
}

}  // namespace editor
