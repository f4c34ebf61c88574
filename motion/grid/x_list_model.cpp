/*
 * Holds the grid's columns, its rows of texts and its per-cell records, and serves them to the
 * views through data, under the standard roles plus kCheckRole and kHasRecordRole. Each change
 * goes through begin/end insert, remove or reset, or through dataChanged, so the views stay in
 * step. Rows appended during a bulk append are the exception: shown_ holds the row count the views
 * were told of, rowCount reports it, and EndBulkAppend announces the rest in one insertion. A cell
 * without a record is served in the current default colours and with no check box.
 */
#include "grid/x_list_model.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>

namespace motion {

GridColors GridColors::FromSystem() {
  const QPalette p = QApplication::palette();
  GridColors c;
  // The Active group is read, so the defaults do not depend on whether the window has the focus.
  c.window = p.color(QPalette::Active, QPalette::Base);
  c.windowText = p.color(QPalette::Active, QPalette::Text);
  c.highlight = p.color(QPalette::Active, QPalette::Highlight);
  c.highlightText = p.color(QPalette::Active, QPalette::HighlightedText);
  c.buttonFace = p.color(QPalette::Active, QPalette::Button);
  return c;
}

CXListModel::CXListModel(QObject* parent) : QAbstractTableModel(parent), colors_(GridColors::FromSystem()) {}

int CXListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // During a bulk append the views see only the rows announced so far, though rows_ already holds
  // more.
  return bulk_ ? shown_ : Rows();
}

int CXListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

bool CXListModel::InRange(int item, int column) const {
  // InRange checks against every stored row, including rows a bulk append has not announced yet.
  return item >= 0 && item < Rows() && column >= 0 && column < columnCount();
}

const CellData* CXListModel::Cell(int item, int column) const {
  if (!InRange(item, column)) return nullptr;
  const Row& row = rows_[static_cast<std::size_t>(item)];
  // A row has records only for the columns it was inserted with.
  if (static_cast<std::size_t>(column) >= row.cells.size()) return nullptr;
  return &row.cells[static_cast<std::size_t>(column)];
}

QVariant CXListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !InRange(index.row(), index.column())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  const CellData* cell = Cell(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole:
      // QStringList::value gives an empty string for a column the row has no text for.
      return row.texts.value(index.column());
    case Qt::ForegroundRole:
      // A cell without a record follows the current defaults, so its colours change with the
      // palette, while a record's colours stay as stored.
      return QBrush(cell ? cell->textColor : colors_.windowText);
    case Qt::BackgroundRole:
      return QBrush(cell ? cell->backgroundColor : colors_.window);
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(ColumnAlignment(index.column()) | Qt::AlignVCenter);
    case kCheckRole:
      return cell ? cell->check : int{kNoCheckBox};
    case kHasRecordRole:
      return cell != nullptr;
    default:
      return {};
  }
}

QVariant CXListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[static_cast<std::size_t>(section)].title;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(ColumnAlignment(section) | Qt::AlignVCenter);
  return {};
}

bool CXListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() || role != Qt::EditRole) return false;
  columns_[static_cast<std::size_t>(section)].title = value.toString();
  emit headerDataChanged(orientation, section, section);
  return true;
}

int CXListModel::InsertColumn(int column, const QString& title, Qt::Alignment alignment) {
  // A position past the end appends, so with 3 columns a position of 10 becomes 3, and a negative
  // position inserts in front.
  column = std::clamp(column, 0, columnCount());
  beginInsertColumns({}, column, column);
  columns_.insert(columns_.begin() + column, Column{title, alignment});
  // Existing rows get an empty text for the new column but no record, so Cell gives nullptr there.
  for (Row& row : rows_) row.texts.insert(column, QString());
  endInsertColumns();
  return column;
}

QString CXListModel::ColumnTitle(int column) const {
  return column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)].title : QString();
}

Qt::Alignment CXListModel::ColumnAlignment(int column) const {
  return column >= 0 && column < columnCount() ? columns_[static_cast<std::size_t>(column)].alignment
                                               : Qt::Alignment(Qt::AlignLeft);
}

CellData CXListModel::NewRecord() const { return CellData{colors_.windowText, colors_.window, kNoCheckBox}; }

void CXListModel::CellChanged(int item, int column) {
  // Rows of a running bulk append have not been announced yet, so no change signal is sent for
  // them.
  if (item >= rowCount()) return;  // a row the views do not know of yet
  const QModelIndex at = index(item, column);
  emit dataChanged(at, at);
}

int CXListModel::InsertItem(int index, const QString& text, CellColor textColor, CellColor backgroundColor) {
  if (index < 0) return -1;
  index = std::min(index, Rows());
  Row row;
  // A new row gets a text and a default record for every column; only column 0 takes the given
  // text and colours, and a nullopt colour means the current default.
  for (int c = 0; c < columnCount(); ++c) row.texts << QString();
  if (!row.texts.isEmpty()) row.texts[0] = text;
  row.cells.assign(columns_.size(), NewRecord());
  if (!row.cells.empty()) {
    row.cells[0].textColor = textColor.value_or(colors_.windowText);
    row.cells[0].backgroundColor = backgroundColor.value_or(colors_.window);
  }
  // An append during a bulk append only stores the row, and the views hear of it at EndBulkAppend.
  if (bulk_ && index == Rows()) {
    rows_.push_back(std::move(row));
    return index;
  }
  if (bulk_) {
    // An insertion anywhere else first announces the pending rows, then restarts the bulk append
    // with all rows counted as known: with 5 rows shown and 3 pending, inserting at 2 announces
    // rows 5 to 7, sets shown_ to 8, and then to 9.
    EndBulkAppend();
    BeginBulkAppend();
  }
  beginInsertRows({}, index, index);
  rows_.insert(rows_.begin() + index, std::move(row));
  // The views count this row too, so shown_ follows.
  if (bulk_) ++shown_;
  endInsertRows();
  return index;
}

bool CXListModel::SetItemText(int item, int column, const QString& text) {
  if (!InRange(item, column)) return false;
  rows_[static_cast<std::size_t>(item)].texts[column] = text;
  CellChanged(item, column);
  return true;
}

bool CXListModel::SetItemText(int item, int column, const std::optional<QString>& text, CellColor textColor,
                              CellColor backgroundColor) {
  if (!InRange(item, column)) return false;
  Row& row = rows_[static_cast<std::size_t>(item)];
  if (text) row.texts[column] = *text;
  if (static_cast<std::size_t>(column) < row.cells.size()) {
    CellData& cell = row.cells[static_cast<std::size_t>(column)];
    // A nullopt colour resets to the current default, and a cell without a record changes only its
    // text.
    cell.textColor = textColor.value_or(colors_.windowText);
    cell.backgroundColor = backgroundColor.value_or(colors_.window);
  }
  CellChanged(item, column);
  return true;
}

QString CXListModel::ItemText(int item, int column) const {
  return InRange(item, column) ? rows_[static_cast<std::size_t>(item)].texts.value(column) : QString();
}

bool CXListModel::SetCellCheck(int item, int column, int state) {
  const CellData* cell = Cell(item, column);
  if (!cell) return false;
  // Anything else than a set or clear box means no box.
  const int stored = state == kCheckClear || state == kCheckSet ? state : int{kNoCheckBox};
  rows_[static_cast<std::size_t>(item)].cells[static_cast<std::size_t>(column)].check = stored;
  CellChanged(item, column);
  return true;
}

int CXListModel::GetCellCheck(int item, int column) const {
  const CellData* cell = Cell(item, column);
  return cell ? cell->check : int{kNoCheckBox};
}

bool CXListModel::DeleteItem(int item) {
  // Pending rows are announced first, so the views know every row and the removed index matches
  // theirs.
  if (bulk_) EndBulkAppend();
  if (item < 0 || item >= rowCount()) return false;
  beginRemoveRows({}, item, item);
  rows_.erase(rows_.begin() + item);
  endRemoveRows();
  return true;
}

void CXListModel::DeleteAllItems() {
  beginResetModel();
  rows_.clear();
  // A running bulk append then counts from zero again.
  shown_ = 0;
  endResetModel();
}

void CXListModel::BeginBulkAppend() {
  if (bulk_) return;
  // Rows already present count as announced.
  shown_ = Rows();
  bulk_ = true;
}

void CXListModel::EndBulkAppend() {
  if (!bulk_) return;
  if (Rows() > shown_) {
    beginInsertRows({}, shown_, Rows() - 1);
    // bulk_ is cleared before endInsertRows, so rowCount already reports every row when the views
    // update.
    bulk_ = false;
    endInsertRows();
  }
  // With nothing pending, the flag is cleared without any signal.
  bulk_ = false;
}

}  // namespace motion
