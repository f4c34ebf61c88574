// The report-view grid of the continuous-frames page: a table view over
// CXListModel whose cells carry their own colours and check boxes. A click on
// a cell with a check box toggles it (anywhere in the cell) and tells the
// parent through checkBoxClicked before the row is selected.
#pragma once
#include <QTableView>

#include "grid/x_list_model.h"

namespace motion {

class CXHeaderCtrl;

inline constexpr char kEmptyGridText[] = "There are no items to show in this view.";

class CXListCtrl : public QTableView {
  Q_OBJECT
 public:
  explicit CXListCtrl(QWidget* parent = nullptr);

  CXListModel* Model() const { return model_; }
  CXHeaderCtrl* Header() const { return header_; }

  int InsertColumn(int column, const QString& title, Qt::Alignment alignment, int width);
  int GetItemCount() const { return model_->ItemCount(); }
  int InsertItem(int index, const QString& text, CellColor textColor = {}, CellColor backgroundColor = {});
  bool SetItemText(int item, int column, const QString& text);
  bool SetItemText(int item, int column, const std::optional<QString>& text, CellColor textColor,
                   CellColor backgroundColor);
  QString GetItemText(int item, int column) const { return model_->ItemText(item, column); }
  bool SetCellCheck(int item, int column, int state);
  int GetCellCheck(int item, int column) const { return model_->GetCellCheck(item, column); }
  bool DeleteItem(int item);
  void DeleteAllItems();
  void RedrawCell(int item, int column);
  QRect GetCellRect(int item, int column) const;

  // The first selected row, or -1.
  int SelectedRow() const;
  void SelectRow(int row);  // -1 clears the selection

  void SetShowSelectionAlways(bool on) { showSelectionAlways_ = on; }
  bool ShowSelectionAlways() const { return showSelectionAlways_; }
  bool FullRowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }
  const GridColors& Colors() const { return model_->DefaultColors(); }

 signals:
  void checkBoxClicked(int item, int column);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  CXListModel* model_;
  CXHeaderCtrl* header_;
  bool showSelectionAlways_ = false;
};

}  // namespace motion
