// Print Setup: the printer and the page that later printing uses. It prints
// nothing and writes no file; OK keeps the choice, Cancel drops it.
#pragma once
#include <QDialog>

class QComboBox;
class QPrinter;
class QRadioButton;

namespace studio {

class CPrintSetupDlg : public QDialog {
  Q_OBJECT
 public:
  CPrintSetupDlg(QPrinter& printer, QWidget* parent = nullptr);

  QComboBox* Printers() const { return printers_; }
  QComboBox* PaperSizes() const { return paper_; }
  QRadioButton* Landscape() const { return landscape_; }

 public slots:
  void accept() override;

 private:
  QPrinter& printer_;
  QComboBox* printers_;
  QComboBox* paper_;
  QRadioButton* portrait_;
  QRadioButton* landscape_;
};

}  // namespace studio
