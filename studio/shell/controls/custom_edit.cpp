#include "controls/custom_edit.h"

#include <QKeyEvent>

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
  return t.isEmpty() || t[0] == QChar(0x7F) ? QChar() : t[0];
}

void CCustomEdit::keyPressEvent(QKeyEvent* event) {
  const QChar c = TypedCharacter(event);
  if (!c.isNull() && !AcceptsCharacter(State(), c)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CCustomEdit::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) ClampToRange();
  QLineEdit::keyReleaseEvent(event);
}

void CCustomEdit::focusInEvent(QFocusEvent* event) {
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
  if (!locked_) QLineEdit::mouseReleaseEvent(event);
}
void CCustomEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!locked_) QLineEdit::mouseDoubleClickEvent(event);
}

void CCustomEdit::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  const QString t = TextForRange(mode_, text(), minimum, maximum);
  if (t != text()) setText(t);
}

void CCustomEdit::ClampToRange() {
  const QString t = ClampedText(mode_, text(), minimum_, maximum_);
  if (t != text()) setText(t);
}

long CCustomEdit::GetValue() const { return ValueOfText(mode_, text()); }

}  // namespace studio
