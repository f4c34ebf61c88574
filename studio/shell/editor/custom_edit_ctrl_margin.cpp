// The line-select strip between the outline margin and the text, its cursor,
// and the tool tip of a collapsed block.
#include <QCursor>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <algorithm>

#include "custom_edit_ctrl.h"

namespace editor {
namespace {

// An arrow cursor mirrored to point right, drawn here as no platform offers one.
QCursor DrawLineSelectCursor() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPolygon arrow({{16, 1}, {16, 17}, {12, 13}, {9, 20}, {7, 19}, {10, 12}, {5, 12}});
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  painter.drawPolygon(arrow);
  painter.end();
  return QCursor(pixmap, 16, 1);
}

}  // namespace

const QCursor& CCustomEditCtrl::LineSelectCursor() {
  static const QCursor cursor = DrawLineSelectCursor();
  return cursor;
}

void CCustomEditCtrl::SetUpLineSelectMargin() {
  setMarginType(kLineSelectMargin, SymbolMargin);
  setMarginMarkerMask(kLineSelectMargin, 0);
  setMarginSensitivity(kLineSelectMargin, false);
  setMarginWidth(kLineSelectMargin, kLineSelectMarginWidth);
  // A cursor of its own, unlike the margins beside it, so the control sets its
  // cursor again whenever the mouse leaves the strip for them.
  SendScintilla(SCI_SETMARGINCURSORN, static_cast<unsigned long>(kLineSelectMargin), static_cast<long>(SC_CURSORARROW));
}

bool CCustomEditCtrl::InLineSelectMargin(const QPoint& point) const {
  int left = 0;
  for (int margin = 0; margin < kLineSelectMargin; ++margin) left += marginWidth(margin);
  const int textStart = left + marginWidth(kLineSelectMargin) + static_cast<int>(SendScintilla(SCI_GETMARGINLEFT));
  return point.x() >= left && point.x() < textStart && point.y() >= 0 && point.y() < viewport()->height();
}

int CCustomEditCtrl::LineAtPoint(const QPoint& point) const {
  const int firstVisible = static_cast<int>(SendScintilla(SCI_GETFIRSTVISIBLELINE));
  const int height = static_cast<int>(SendScintilla(SCI_TEXTHEIGHT, 0UL));
  if (height <= 0 || point.y() < 0) return -1;
  const int visual = firstVisible + point.y() / height;
  // Below the last line there is no line to take.
  const long lastVisual = SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(lines() - 1));
  if (visual > lastVisual) return -1;
  return static_cast<int>(SendScintilla(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(visual)));
}

void CCustomEditCtrl::SelectLine(int line) {
  const int start = LineStartPosition(line);
  const int end = line + 1 < lines() ? LineStartPosition(line + 1) : static_cast<int>(SendScintilla(SCI_GETLENGTH));
  SendScintilla(SCI_SETSEL, static_cast<unsigned long>(start), static_cast<long>(end));
}

// Over the text shown in place of a collapsed block, the block's own lines.
QString CCustomEditCtrl::CollapsedBlockTipAt(const QPoint& point) const {
  const int line = LineAtPoint(point);
  if (line < 0 || line >= static_cast<int>(foldRules_.size()) || foldRules_[line] < 0) return {};
  if (SendScintilla(SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)) != 0) return {};
  const int lineEnd = LineEndPosition(line);
  const int shownFrom = static_cast<int>(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, static_cast<long>(lineEnd)));
  const QByteArray shown = settings_.outline.blocks[foldRules_[line]].replaceString.toUtf8();
  // The shown text stands in a box a blank's width after the line's end.
  const int blank = static_cast<int>(SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_DEFAULT), " "));
  const int width = static_cast<int>(
      SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(STYLE_FOLDDISPLAYTEXT), shown.constData()));
  if (point.x() < shownFrom || point.x() > shownFrom + 2 * blank + width) return {};
  const int last = static_cast<int>(SendScintilla(SCI_GETLASTCHILD, static_cast<unsigned long>(line), -1L));
  return QString::fromUtf8(TextBytes(LineStartPosition(line), LineEndPosition(std::max(line, last))));
}

}  // namespace editor
