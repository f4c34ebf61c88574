// The grid's data: rows of cell texts, and per row one CellData record for
// each column that existed when the row was inserted. Rows of the page are
// always made after its columns; a column added later has text but no record,
// and every record operation checks the row's own records.
#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <optional>
#include <vector>

#include "grid/cell_data.h"

namespace motion {

// A colour argument: nullopt stands for the grid's current default colour.
using CellColor = std::optional<QColor>;

class CXListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kCheckRole = Qt::UserRole + 1;     // int: CellCheck
  static constexpr int kHasRecordRole = Qt::UserRole + 2;  // bool

  explicit CXListModel(QObject* parent = nullptr);

  // The rows the views know of; ItemCount counts those of a bulk append too.
  int rowCount(const QModelIndex& parent = {}) const override;
  int ItemCount() const { return Rows(); }
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

  // Columns: title and the alignment of the column's texts.
  int InsertColumn(int column, const QString& title, Qt::Alignment alignment);
  QString ColumnTitle(int column) const;
  Qt::Alignment ColumnAlignment(int column) const;

  void SetDefaultColors(const GridColors& colors) { colors_ = colors; }
  const GridColors& DefaultColors() const { return colors_; }

  // The index of the new row (appended when `index` is past the end); -1 for
  // a negative index. The row's records take the given column-0 colours.
  int InsertItem(int index, const QString& text, CellColor textColor = {}, CellColor backgroundColor = {});
  bool SetItemText(int item, int column, const QString& text);
  // Sets the text when one is given and the colours of the cell's record.
  bool SetItemText(int item, int column, const std::optional<QString>& text, CellColor textColor,
                   CellColor backgroundColor);
  QString ItemText(int item, int column) const;
  bool SetCellCheck(int item, int column, int state);
  int GetCellCheck(int item, int column) const;
  // The record of a cell; nullptr when the row has none for that column.
  const CellData* Cell(int item, int column) const;
  bool DeleteItem(int item);
  void DeleteAllItems();

  // Rows appended between the two reach the views in one insertion at the
  // end, so that a list of many thousand rows loads in one pass of the views.
  // Meanwhile the model's own calls see every row; an insertion before the
  // end hands the rows so far to the views first.
  void BeginBulkAppend();
  void EndBulkAppend();

 private:
  struct Column {
    QString title;
    Qt::Alignment alignment;
  };
  struct Row {
    QStringList texts;             // one per column
    std::vector<CellData> cells;   // one per column present at insertion
  };
  bool InRange(int item, int column) const;
  CellData NewRecord() const;
  void CellChanged(int item, int column);

  int Rows() const { return static_cast<int>(rows_.size()); }

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  bool bulk_ = false;
  int shown_ = 0;  // while a bulk append runs: the rows the views know of
  GridColors colors_;
};

}  // namespace motion
