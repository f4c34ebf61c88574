// Asks for a frame number, preset by the caller. OK closes only for a number
// the modules can hold; Cancel gives nothing.
#pragma once
#include <QDialog>

class QLineEdit;

namespace motion {

// The largest frame number modules of these versions hold. Requests carry the
// frame number in one byte, so no version goes beyond 249.
int LargestFrameId(int version0, int version1);
// The same for the modules the robot link last read.
int LargestFrameId();

class CFrameID : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 139;
  static constexpr int kNumberEdit = 1250;

  // `largest` < 0: the bound of the robot link's modules.
  explicit CFrameID(int number, QWidget* parent = nullptr, int largest = -1);

  int Number() const { return number_; }
  int Largest() const { return largest_; }
  QLineEdit* NumberEdit() const { return edit_; }

  void accept() override;

 private:
  QLineEdit* edit_ = nullptr;
  int number_ = 0;
  int largest_ = 0;
};

}  // namespace motion
