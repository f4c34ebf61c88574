// Draws the grid's cells itself: each cell in its own colours, plain or with
// a check box.
#pragma once
#include <QStyledItemDelegate>

#include "grid/cell_data.h"

namespace motion {

class CXListCtrl;

// The colours a cell is drawn in, after the selection rules.
struct CellColors {
  QColor text;
  QColor background;
};

struct CellColorState {
  bool selected = false;
  bool fullRowSelect = false;
  bool focused = false;         // the grid window has the focus
  bool showSelectionAlways = false;
  int column = 0;
};
CellColors GetCellColors(const CellColorState& state, const CellColors& own, const GridColors& system);

// The check box's square in a cell of `rect`; centred when the cell has no text.
QRect CheckBoxRect(const QRect& rect, bool hasText);

class CXListDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit CXListDelegate(CXListCtrl* grid);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  static constexpr int kTextInset = 5;

 private:
  CXListCtrl* grid_;
};

}  // namespace motion
