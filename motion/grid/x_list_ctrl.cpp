/*
 * Builds the grid from CXListModel, CXHeaderCtrl and CXListDelegate, and passes the item and cell
 * calls on to the model, repainting a changed cell at once. The selection is always one whole row.
 * A mouse press toggles a check box before the base class selects, and a key press is followed by
 * reselecting the row. An empty grid paints a notice in place of rows, and a palette change
 * refreshes the model's default colours.
 */
#include "grid/x_list_ctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "grid/x_header_ctrl.h"
#include "grid/x_list_delegate.h"

namespace motion {

CXListCtrl::CXListCtrl(QWidget* parent)
    : QTableView(parent), model_(new CXListModel(this)), header_(new CXHeaderCtrl(this)) {
  setModel(model_);
  setHorizontalHeader(header_);
  setItemDelegate(new CXListDelegate(this));
  verticalHeader()->hide();
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setWordWrap(false);
  setShowGrid(true);
  setCornerButtonEnabled(false);
  header_->setStretchLastSection(false);
  header_->setSectionResizeMode(QHeaderView::Interactive);
  // Each row is 4 pixels taller than the font's line height.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

int CXListCtrl::InsertColumn(int column, const QString& title, Qt::Alignment alignment, int width) {
  const int at = model_->InsertColumn(column, title, alignment);
  // The width goes to the position the model settled on, which the model clamps to the column
  // count.
  setColumnWidth(at, width);
  return at;
}

int CXListCtrl::InsertItem(int index, const QString& text, CellColor textColor, CellColor backgroundColor) {
  return model_->InsertItem(index, text, textColor, backgroundColor);
}

bool CXListCtrl::SetItemText(int item, int column, const QString& text) {
  if (!model_->SetItemText(item, column, text)) return false;
  RedrawCell(item, column);
  return true;
}

bool CXListCtrl::SetItemText(int item, int column, const std::optional<QString>& text, CellColor textColor,
                             CellColor backgroundColor) {
  if (!model_->SetItemText(item, column, text, textColor, backgroundColor)) return false;
  RedrawCell(item, column);
  return true;
}

bool CXListCtrl::SetCellCheck(int item, int column, int state) {
  if (!model_->SetCellCheck(item, column, state)) return false;
  RedrawCell(item, column);
  return true;
}

bool CXListCtrl::DeleteItem(int item) { return model_->DeleteItem(item); }

void CXListCtrl::DeleteAllItems() { model_->DeleteAllItems(); }

QRect CXListCtrl::GetCellRect(int item, int column) const { return visualRect(model_->index(item, column)); }

void CXListCtrl::RedrawCell(int item, int column) {
  if (item < 0 || item >= model_->rowCount() || column < 0 || column >= model_->columnCount()) return;
  // Two more pixels on every side are repainted too, and repaint draws at once rather than waiting
  // for the event loop; nothing is drawn while updates are off.
  const QRect rect = GetCellRect(item, column).adjusted(-2, -2, 2, 2);
  if (!rect.isEmpty() && updatesEnabled()) viewport()->repaint(rect);
}

int CXListCtrl::SelectedRow() const {
  const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
  int first = -1;
  // The lowest selected row wins, and an empty or missing selection gives -1.
  for (const QModelIndex& i : rows)
    if (first < 0 || i.row() < first) first = i.row();
  return first;
}

void CXListCtrl::SelectRow(int row) {
  if (row < 0 || row >= model_->rowCount()) {
    clearSelection();
    // The current index is dropped too, with NoUpdate, so that dropping it changes no selection.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    return;
  }
  const QModelIndex at = model_->index(row, 0);
  // Making column 0 current with Rows selects the whole row and drops any other selection.
  selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(at);
}

void CXListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid()) {
      const int check = GetCellCheck(at.row(), at.column());
      // The whole cell is the box's target, not only the square.
      if (check == kCheckClear || check == kCheckSet) {
        // The toggle and the signal come before QTableView handles the press, so a receiver sees
        // the new state before the row is selected; a cell without a box, including one without a
        // record, goes only to the base class.
        model_->SetCellCheck(at.row(), at.column(), check == kCheckSet ? kCheckClear : kCheckSet);
        RedrawCell(at.row(), at.column());
        emit checkBoxClicked(at.row(), at.column());
      }
    }
  }
  QTableView::mousePressEvent(event);
}

void CXListCtrl::keyPressEvent(QKeyEvent* event) {
  QTableView::keyPressEvent(event);
  const int row = SelectedRow();
  // Whatever row the key moved to is selected again as a whole row at column 0 and scrolled into
  // view.
  if (row >= 0) SelectRow(row);
}

void CXListCtrl::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (model_->rowCount() != 0) return;
  QPainter painter(viewport());
  // The fill hides the grid lines the base class drew, and the notice wraps and starts 10 pixels
  // below the top.
  const QRect area = viewport()->rect().adjusted(0, 10, 0, 0);
  painter.fillRect(area, Colors().window);
  painter.setPen(Colors().windowText);
  painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, QString::fromLatin1(kEmptyGridText));
}

void CXListCtrl::changeEvent(QEvent* event) {
  // The default colours follow the system; cells keep the colours they were given.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
    model_->SetDefaultColors(GridColors::FromSystem());
  QTableView::changeEvent(event);
}

}  // namespace motion
