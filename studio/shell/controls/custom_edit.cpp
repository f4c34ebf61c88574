/*
 * A line edit that sends every way text can arrive (keys, input-method commits, clipboard,
 * context-menu and middle-button pastes, and drops) through the rules of custom_edit_filter. Each
 * check works on a CustomEditState snapshot of the mode, limit, text and selection. Integer
 * clamping runs when Return is released and when focus is lost. SetRange resets text outside a new
 * range to its minimum. A locked field swallows focus and mouse events.
 */
#include "controls/custom_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace studio {

CCustomEdit::CCustomEdit(QWidget* parent) : QLineEdit(parent) {}

CustomEditState CCustomEdit::State() const {
  CustomEditState s;
  s.mode = mode_;
  s.maxLength = maxLength_;
  s.text = text();
  if (hasSelectedText()) {
    s.selStart = selectionStart();
    s.selEnd = selectionEnd();
  } else {
    s.selStart = s.selEnd = cursorPosition();
  }
  return s;
}

QChar CCustomEdit::TypedCharacter(const QKeyEvent* e) {
  // Keypad and Shift are masked off, so Ctrl+Shift+V still counts as Ctrl alone. Ctrl+A to Ctrl+Z
  // map to codes 1 to 26; for example, Ctrl+V gives 22.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods == Qt::ControlModifier && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
    return QChar(static_cast<char16_t>(e->key() - Qt::Key_A + 1));
  switch (e->key()) {
    case Qt::Key_Backspace: return QChar(u'\b');
    // The dialog takes these keys for itself; they never reach the field as characters.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Delete: return QChar();
    default: break;
  }
  const QString t = e->text();
  // 0x7F (DEL) types nothing, the same as the Delete key.
  return t.isEmpty() || t[0] == QChar(0x7F) ? QChar() : t[0];
}

void CCustomEdit::keyPressEvent(QKeyEvent* event) {
  const QChar c = TypedCharacter(event);
  // A rejected character is eaten by accepting the event, so QLineEdit never sees it. A null
  // character, such as an arrow key, always goes on.
  if (!c.isNull() && !AcceptsCharacter(State(), c)) {
    event->accept();
    return;
  }
  // This check only runs after the character test. Ctrl+V yields code 22, a control character that
  // every mode accepts, so it gets this far.
  if (event->matches(QKeySequence::Paste)) {
    PasteFiltered(QClipboard::Clipboard);
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CCustomEdit::PasteFiltered(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString accepted = AcceptedText(State(), QApplication::clipboard()->text(mode));
  if (!accepted.isEmpty()) insert(accepted);
}

void CCustomEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const QString accepted = AcceptedText(State(), commit);
  // An unchanged commit passes through as it is. Otherwise a copy of the event carries the trimmed
  // commit, with the same preedit, attributes and replacement span.
  if (accepted == commit) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(accepted, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  event->setAccepted(filtered.isAccepted());
}

void CCustomEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* paste : menu->actions()) {
    // Named by newer Qt; known by Qt's own text before.
    if (paste->objectName() != QLatin1String("edit-paste") && !paste->text().startsWith(QLineEdit::tr("&Paste")))
      continue;
    // Cutting the menu's own connection stops its Paste from inserting unfiltered text.
    disconnect(paste, &QAction::triggered, nullptr, nullptr);
    connect(paste, &QAction::triggered, this, [this] { PasteFiltered(QClipboard::Clipboard); });
  }
  menu->popup(event->globalPos());
}

void CCustomEdit::dropEvent(QDropEvent* event) {
  const QString dropped = event->mimeData()->text();
  CustomEditState at = State();
  // The filter judges the dropped text at the drop point, not at the current selection.
  at.selStart = at.selEnd = cursorPositionAt(event->position().toPoint());
  const QString accepted = AcceptedText(at, dropped);
  if (accepted == dropped) {
    QLineEdit::dropEvent(event);
    return;
  }
  // When nothing is accepted, the drop is refused rather than passed on empty.
  if (accepted.isEmpty()) {
    event->ignore();
    return;
  }
  QMimeData mime;
  mime.setText(accepted);
  QDropEvent filtered(event->position(), event->possibleActions(), &mime, event->buttons(), event->modifiers(),
                      event->type());
  QLineEdit::dropEvent(&filtered);
  event->setDropAction(filtered.dropAction());
  event->setAccepted(filtered.isAccepted());
}

void CCustomEdit::keyReleaseEvent(QKeyEvent* event) {
  // Clamping waits for the release. A dialog accepted on the press relies on ClampNumberFields
  // instead.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ClampToRange();
  QLineEdit::keyReleaseEvent(event);
}

void CCustomEdit::focusInEvent(QFocusEvent* event) {
  // A locked field ignores focus changes, so it also skips clamping when it loses focus.
  if (locked_) return;
  QLineEdit::focusInEvent(event);
}

void CCustomEdit::focusOutEvent(QFocusEvent* event) {
  if (locked_) return;
  ClampToRange();
  QLineEdit::focusOutEvent(event);
}

void CCustomEdit::mousePressEvent(QMouseEvent* event) {
  if (!locked_) QLineEdit::mousePressEvent(event);
}
void CCustomEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (locked_) return;
  // The middle button pastes the X selection: filtered like any paste.
  if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection() && !isReadOnly()) {
    deselect();
    PasteFiltered(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}
void CCustomEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!locked_) QLineEdit::mouseDoubleClickEvent(event);
}

void CCustomEdit::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // Example: with text "500" and a new range of 0 to 255, the text becomes "0" in the integer
  // modes and "0.000000" in the others.
  const QString t = TextForRange(mode_, text(), minimum, maximum);
  if (t != text()) setText(t);
}

void CCustomEdit::ClampToRange() {
  const QString t = ClampedText(mode_, text(), minimum_, maximum_);
  if (t != text()) setText(t);
}

// In Hexadecimal mode strtol reads base 16, which also accepts a leading "0x".
long CCustomEdit::GetValue() const { return ValueOfText(mode_, text()); }

void ClampNumberFields(const QWidget& dialog) {
  // findChildren searches recursively by default, so fields nested inside group boxes are clamped
  // too.
  for (CCustomEdit* field : dialog.findChildren<CCustomEdit*>()) field->ClampToRange();
}

}  // namespace studio
