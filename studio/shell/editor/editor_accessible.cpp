/*
 * Makes a source control visible to Qt accessibility as editable multi-line text with a text
 * interface. Every text call converts between the UTF-16 offsets that clients use and the
 * control's byte positions through Offset and Position. Both rely on the control's per-line UTF-16
 * index, which the constructor allocates. Factory wraps any object that casts to
 * QsciScintillaBase, and InstallEditorAccessible registers it once, after a throwaway control has
 * registered the control's own factory.
 */
#include "editor_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <Qsci/qsciscintillabase.h>
#include <algorithm>

namespace editor {
namespace {

using Sci = QsciScintillaBase;

class EditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit EditorAccessible(Sci* control) : QAccessibleWidget(control, QAccessible::EditableText) {
    // Lives as long as the control; the index goes with the control's text.
    Send(Sci::SCI_ALLOCATELINECHARACTERINDEX, Sci::SC_LINECHARACTERINDEX_UTF16);
  }

  // Returning the text-interface base for TextInterface is what lets clients read the text; every
  // other type gets the widget's answer.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    return s;
  }

  // ---- text interface -------------------------------------------------------
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    // Only one selection exists, index 0; for any other index, or when nothing is selected, both
    // ends stay 0.
    if (index != 0 || selectionCount() == 0) return;
    *start = Offset(Send(Sci::SCI_GETSELECTIONSTART));
    *end = Offset(Send(Sci::SCI_GETSELECTIONEND));
  }
  int selectionCount() const override {
    // A bare caret, where start equals end, counts as no selection.
    return Send(Sci::SCI_GETSELECTIONSTART) != Send(Sci::SCI_GETSELECTIONEND) ? 1 : 0;
  }
  // Since only one selection is kept, adding one replaces the current selection.
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    // Collapses the selection onto the caret, so the caret keeps its place.
    if (index == 0) Send(Sci::SCI_SETEMPTYSELECTION, Send(Sci::SCI_GETCURRENTPOS));
  }
  void setSelection(int index, int start, int end) override {
    // SETSEL takes the anchor first, so the caret ends up at `end`.
    if (index == 0) Send(Sci::SCI_SETSEL, Position(start), Position(end));
  }
  int cursorPosition() const override { return Offset(Send(Sci::SCI_GETCURRENTPOS)); }
  void setCursorPosition(int offset) override { Send(Sci::SCI_GOTOPOS, Position(offset)); }
  QString text(int start, int end) const override { return Range(Position(start), Position(end)); }
  // The byte length goes through Offset, so the count is in UTF-16 code units, not bytes.
  int characterCount() const override { return Offset(Send(Sci::SCI_GETLENGTH)); }
  QRect characterRect(int offset) const override {
    const long position = Position(offset);
    const int x = static_cast<int>(Send(Sci::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(Send(Sci::SCI_POINTYFROMPOSITION, 0, position));
    const int height = static_cast<int>(Send(Sci::SCI_TEXTHEIGHT, Send(Sci::SCI_LINEFROMPOSITION, position)));
    const int width = static_cast<int>(Send(Sci::SCI_POINTXFROMPOSITION, 0, Send(Sci::SCI_POSITIONAFTER, position))) - x;
    // The width comes from the next position's x; the minimum of 1 keeps a box when that x is no
    // further right, as at the text's end.
    return QRect(Control()->viewport()->mapToGlobal(QPoint(x, y)), QSize(std::max(width, 1), height));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint p = Control()->viewport()->mapFromGlobal(point);
    // When no character is close to the point, the control answers -1, which is passed on
    // unchanged.
    const long position = Send(Sci::SCI_POSITIONFROMPOINTCLOSE, p.x(), p.y());
    return position < 0 ? -1 : Offset(position);
  }
  // SCROLLRANGE takes the secondary place first, so `start` is the end that is kept in view.
  void scrollToSubstring(int start, int end) override { Send(Sci::SCI_SCROLLRANGE, Position(end), Position(start)); }
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

 private:
  Sci* Control() const { return static_cast<Sci*>(widget()); }
  long Send(unsigned int message, unsigned long w = 0, long l = 0) const { return Control()->SendScintilla(message, w, l); }

  // Byte place → UTF-16 offset: the line's start offset from the index plus
  // the code units within the line.
  int Offset(long position) const {
    const long line = Send(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = Send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Example: the line's index offset is 40, and the position lies 5 bytes in, after a two-byte
    // "é" and three ASCII letters; that is 4 code units, giving 44.
    return static_cast<int>(Send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                 Sci::SC_LINECHARACTERINDEX_UTF16) +
                            Send(Sci::SCI_COUNTCODEUNITS, static_cast<unsigned long>(lineStart), position));
  }
  long Position(int offset) const {
    // Offsets outside the text are clamped to its start or its end before the line is looked up.
    const int clamped = std::clamp(offset, 0, characterCount());
    const long line = Send(Sci::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(clamped),
                           Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineOffset = Send(Sci::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                 Sci::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = Send(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    // Steps from the line's first byte by the remaining code units; for example, offset 44 on a
    // line indexed at 40 steps 4 units.
    return Send(Sci::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart), clamped - lineOffset);
  }
  QString Range(long from, long to) const {
    if (to <= from) return QString();
    // The extra byte takes the terminating NUL that GETTEXTRANGE writes; decoding uses only the
    // `to - from` text bytes.
    QByteArray bytes(static_cast<int>(to - from) + 1, '\0');
    Control()->SendScintilla(Sci::SCI_GETTEXTRANGE, from, to, bytes.data());
    return QString::fromUtf8(bytes.constData(), static_cast<int>(to - from));
  }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  // Also asked while a control is still being built, when it is only a base.
  if (auto* control = qobject_cast<Sci*>(object)) return new EditorAccessible(control);
  // Returning null leaves the object to the other installed factories.
  return nullptr;
}

}  // namespace

void InstallEditorAccessible() {
  // A function-local static, so the install runs only once per process, however often this is
  // called.
  static const bool installed = [] {
    // The control installs its own factory with its first instance; ours is
    // installed after it, and later factories are asked first.
    { Sci first; }
    QAccessible::installFactory(&Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace editor
