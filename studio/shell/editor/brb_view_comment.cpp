// Comment Selection and Uncomment Selection of the source view.
#include <algorithm>

#include "brb_view.h"
#include "custom_edit_ctrl.h"

namespace editor {
namespace {

// Positions of a selection with the start never after the end, whichever way the selection was
// made.
struct Selection {
  int start;
  int end;
};

Selection NormalisedSelection(const CCustomEditCtrl& c) {
  const int anchor = static_cast<int>(c.SendScintilla(QsciScintillaBase::SCI_GETANCHOR));
  const int caret = c.CaretPosition();
  return {std::min(anchor, caret), std::max(anchor, caret)};
}

void SetSelection(CCustomEditCtrl& c, int anchor, int caret) {
  c.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), static_cast<long>(caret));
}

void Redraw(CCustomEditCtrl& c) { c.viewport()->repaint(); }

}  // namespace

void CbrbView::OnCommentSelection() {
  CCustomEditCtrl& c = *control_;
  const Selection sel = NormalisedSelection(c);
  // With nothing selected, only the caret's line gets a mark, and the mark goes at the line's
  // start whatever the caret's column.
  if (sel.start == sel.end) {
    c.SetCaretPosition(c.LineStartPosition(c.LineOfPosition(sel.start)));
    c.InsertCommentMark(false);
    Redraw(c);
    return;
  }
  const int firstLine = c.LineOfPosition(sel.start);
  const int lastLine = c.LineOfPosition(sel.end);
  const int firstLineStart = c.LineStartPosition(firstLine);
  // A selection that ends exactly at a line start leaves that line alone.
  const int endLine = sel.end > c.LineStartPosition(lastLine) ? lastLine : lastLine - 1;
  // Whether the selection's last character lies on its first line, as when it runs from mid-line
  // up to the next line's start; in that case the start is not widened.
  const bool endBeforeOnStartLine = c.LineOfPosition(sel.end - 1) == firstLine;
  int processed = 0;
  for (int line = firstLine; line <= endLine; ++line) {
    c.SetCaretPosition(c.LineStartPosition(line));
    // One undo record for the whole selection.
    c.InsertCommentMark(line != endLine);
    ++processed;
  }
  c.EndUndoChain();
  const int count = processed - (sel.start > firstLineStart ? 1 : 0);
  // A selection over several lines grows to take in the first line's mark at its start.
  const int newStart =
      (sel.start > 0 && firstLine != lastLine && !endBeforeOnStartLine) ? firstLineStart : sel.start;
  SetSelection(c, newStart, sel.end + count);
  Redraw(c);
}

// Removes the first apostrophe of a line when only spaces or tabs come before it. Returns false
// for a blank line or one that starts with other text. `chain` is passed on so that a run of lines
// undoes as one step, which EndUndoChain closes.
bool CbrbView::UncommentLine(int lineStart, int line, bool chain) {
  CCustomEditCtrl& c = *control_;
  const QString text = c.text(line);
  for (int i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == QLatin1Char('\'')) {
      c.DeleteTextUndoable(lineStart + i, lineStart + i + 1, true, false, chain);
      c.SetCaretPosition(lineStart + i);
      return true;
    }
    if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t')) return false;
  }
  return false;
}

void CbrbView::OnUncommentSelection() {
  CCustomEditCtrl& c = *control_;
  const Selection sel = NormalisedSelection(c);
  if (sel.start == sel.end) {
    const int line = c.LineOfPosition(sel.start);
    const int lineStart = c.LineStartPosition(line);
    if (c.text(line).startsWith(QLatin1Char('\''))) {
      c.DeleteTextUndoable(lineStart, lineStart + 1, true, false, false);
      c.SetCaretPosition(lineStart);
    } else {
      UncommentLine(lineStart, line, false);
    }
    c.viewport()->update();
    return;
  }
  const int caretBefore = c.CaretPosition();
  const int firstLine = c.LineOfPosition(sel.start);
  const int selectionLastLine = c.LineOfPosition(sel.end);
  const int selectionLastLineStart = c.LineStartPosition(selectionLastLine);
  int lastLine = selectionLastLine;
  // A selection ending at the start of a later line leaves that line alone, as when commenting.
  if (lastLine > firstLine && sel.end == selectionLastLineStart) --lastLine;
  int removed = 0;
  for (int line = firstLine; line <= lastLine; ++line) {
    if (UncommentLine(c.LineStartPosition(line), line, line != lastLine)) ++removed;
  }
  c.EndUndoChain();
  if (removed > 0) {
    int caretLine = lastLine;
    if (caretBefore == selectionLastLineStart && caretLine > 0) --caretLine;
    c.SetCaretPosition(c.LineStartPosition(caretLine));
    const int newStart = sel.start == 0 ? 0 : c.LineStartPosition(firstLine);
    // The end moves back one position for each removed mark, and a start after position 0 widens
    // to the first line's start.
    SetSelection(c, newStart, sel.end - removed);
  }
  c.viewport()->update();
}

}  // namespace editor
