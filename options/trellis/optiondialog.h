// The configuration-option dialog: the option list on the left, one of four
// pages (bit grid, list, frequency, voltage) on the right.
#pragma once
#include <QDialog>
#include <string>

#include "model.h"
#include "selections.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace trellis {

class OptionDialog : public QDialog {
 public:
  OptionDialog(options::OptionModel& model, const std::string& body, const std::string& optionPath);

  // Shows the configuration's warning, when it has one (the dialog's opening step).
  void ShowWarning();
  // Whether OK wrote the option file.
  bool Written() const { return written_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void accept() override;

 private:
  enum Page { kGridPage, kListPage, kFrequencyPage, kVoltagePage, kNoPage };

  void BuildGridPage();
  void BuildListPage();
  void BuildFrequencyPage();
  void BuildVoltagePage();
  void SelectEntry(int row);
  void ShowPage(Page page);
  void FillList();
  void FillGrid();
  void ListLineChosen(int line);
  void GridClicked(int column, int row);
  void RowButton(int row);
  void InternalClicked(bool checked);
  bool ApplyFrequency();
  bool ApplyVoltage();
  void Reinit();
  options::MiscItem* CurrentMisc();
  options::BodyOption* CurrentBody();
  // The clock a value takes under `range` (its own frequency only for a range of 0 Hz).
  std::uint32_t NearestInRange(std::uint32_t value, const options::MiscSelection& range) const;
  void StoreFit(const options::ClockFit& fit);

  options::OptionModel& model_;
  std::string optionPath_;
  int entry_ = -1;
  QListWidget* entries_;
  QLabel* name_;
  QLabel* description_;
  QStackedWidget* pages_;
  // bit grid
  QRadioButton* cells_[8][4] = {};
  QButtonGroup* columns_[8] = {};
  QLabel* headers_[8] = {};
  QLabel* rowLabels_[4] = {};
  QPushButton* rowButtons_[4] = {};
  std::size_t gridOptions_[8] = {};  // per-pin option of each column, or SIZE_MAX
  // list page
  QListWidget* list_;
  QCheckBox* listInternal_;
  std::vector<std::size_t> listSelections_;  // selection index of each line
  // frequency and voltage pages
  QLineEdit* frequency_;
  QCheckBox* frequencyInternal_;
  QLineEdit* voltage_;
  bool filling_ = false;
  bool written_ = false;
};

// Text of a thousandths value with three decimals ("4000.000").
QString Thousandths(std::int32_t value);
// The dialog's title: text 7 with the body name and the option file path.
QString MicFigCaption(const std::string& body, const std::string& optionPath);

}  // namespace trellis
