/*
 * Paints every cell itself instead of through the style. paint works out the colours through
 * GetCellColors and fills the cell, then draws either elided text or a check box with text after
 * it. The grid is asked for its focus, selection mode and default colours on every paint, so a
 * change to any of them shows at the next repaint.
 */
#include "grid/x_list_delegate.h"

#include <QPainter>

#include "grid/x_list_ctrl.h"

namespace motion {

CellColors GetCellColors(const CellColorState& state, const CellColors& own, const GridColors& system) {
  if (!state.selected) return own;
  // Without whole-row selection only the first column shows the selection.
  if (!state.fullRowSelect && state.column != 0) return own;
  if (state.focused) return {system.highlightText, system.highlight};
  if (state.showSelectionAlways) return {system.windowText, system.buttonFace};
  // A selected cell in a grid without focus looks unselected unless the selection always shows.
  return own;
}

QRect CheckBoxRect(const QRect& rect, bool hasText) {
  // The square spans the cell's height less its last pixel row.
  const int side = rect.height() - 1;
  // For a cell at x = 0 that is 80 wide and 20 high, the square is 19 wide and starts at x = 9
  // when there is text, or at 0 + 40 - 9 - 1 = 30 when there is none.
  const int left = hasText ? rect.left() + 9 : rect.left() + rect.width() / 2 - side / 2 - 1;
  return QRect(left, rect.top(), side, side);
}

CXListDelegate::CXListDelegate(CXListCtrl* grid) : QStyledItemDelegate(grid), grid_(grid) {}

namespace {

void DrawCellText(QPainter* painter, const QRect& area, const QString& text, Qt::Alignment alignment,
                  const QColor& color) {
  if (text.isEmpty() || area.width() <= 0) return;
  painter->setPen(color);
  const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width());
  painter->drawText(area, static_cast<int>(alignment | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

void DrawCheckBox(QPainter* painter, const QRect& box, bool set, const QColor& fill) {
  // The box's outer edge is its one-pixel border.
  painter->fillRect(box, fill);
  painter->setPen(kCheckBorderColor);
  // With a one-pixel pen, drawRect covers one pixel more than the rectangle in each direction, so
  // the rectangle is cut by one to keep the border inside the box.
  painter->drawRect(box.adjusted(0, 0, -1, -1));
  if (!set) return;
  painter->setPen(kCheckMarkColor);
  // Each pair is an x, y offset from the box's corner where a three-pixel vertical stroke starts;
  // the offsets are fixed, so the mark does not grow with the box.
  static constexpr int kStrokes[7][2] = {{9, 3}, {8, 4}, {7, 5}, {6, 6}, {5, 7}, {4, 6}, {3, 5}};
  for (const auto& s : kStrokes) {
    const int x = box.left() + s[0];
    const int y = box.top() + s[1];
    painter->drawLine(x, y, x, y + 2);
  }
}

}  // namespace

void CXListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect rect = option.rect;
  if (rect.isEmpty()) return;
  const GridColors& system = grid_->Colors();
  const CellColors own{index.data(Qt::ForegroundRole).value<QBrush>().color(),
                       index.data(Qt::BackgroundRole).value<QBrush>().color()};
  CellColorState state;
  state.selected = option.state.testFlag(QStyle::State_Selected);
  state.fullRowSelect = grid_->FullRowSelect();
  state.focused = grid_->hasFocus();
  state.showSelectionAlways = grid_->ShowSelectionAlways();
  state.column = index.column();
  const CellColors colors = GetCellColors(state, own, system);

  painter->save();
  painter->setFont(option.font);
  painter->fillRect(rect, colors.background);
  const QString text = index.data(Qt::DisplayRole).toString();
  const int check = index.data(CXListModel::kCheckRole).toInt();
  if (check == kNoCheckBox) {
    const auto alignment = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    DrawCellText(painter, rect.adjusted(kTextInset, 0, -kTextInset, 0), text, alignment, colors.text);
  } else {
    const QRect box = CheckBoxRect(rect, !text.isEmpty());
    // The box is filled in the grid's window colour, whatever the cell's own or selection colours
    // are.
    DrawCheckBox(painter, box, check == kCheckSet, system.window);
    // Text beside a box starts 4 pixels right of the square and is left-aligned, whatever the
    // column's alignment.
    DrawCellText(painter, QRect(QPoint(box.right() + 1 + 4, rect.top()), rect.bottomRight()), text, Qt::AlignLeft,
                 colors.text);
  }
  painter->restore();
}

}  // namespace motion
