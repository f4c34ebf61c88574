// Which mechanical version of the robot kit is built. Ends with the number of
// the button pressed; Escape and the close box do nothing.
#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace motion {

class CRobVersion : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 157;
  enum Control : int {
    kAlwaysVersion2 = 1500,
    kVersion1 = 1516,
    kVersion2 = 1517,
    kPicture1 = 1518,
    kPicture2 = 1519,
  };

  explicit CRobVersion(QWidget* parent = nullptr);

  bool AlwaysVersion2() const;
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void EndWith(int code);

  QCheckBox* always_ = nullptr;
  QPushButton* version1_ = nullptr;
  QPushButton* version2_ = nullptr;
  QLabel* pictures_[2] = {};
};

}  // namespace motion
