// The frame match dialog's three small questions: which module's slot a file
// records (CChooseID), whether an existing file may be replaced (COverWrite),
// and which folder to show (CDirDialog).
#pragma once
#include <QDialog>
#include <QString>

namespace motion {

// "Save Frame ID as": each button ends the dialog with its own id.
class CChooseID : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 147;
  static constexpr int kFirstModule = 1261;
  static constexpr int kSecondModule = 1262;
  static constexpr int kCancel = 2;
  CChooseID(int slot0, int slot1, QWidget* parent = nullptr);
};

// "File has existed, overwrite it?" with All, Yes, No and Cancel.
class COverWrite : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 141;
  static constexpr int kAll = 1269;
  static constexpr int kYes = 6;
  static constexpr int kNo = 7;
  static constexpr int kCancel = 2;
  explicit COverWrite(QWidget* parent = nullptr);
};

// The folder chooser over the shared prompts.
class CDirDialog {
 public:
  virtual ~CDirDialog() = default;
  QString title;
  QString initialSelection;
  QString chosenPath;
  // 1 with chosenPath set, or 0 when cancelled or without a file-system path.
  int DoBrowse();
};

}  // namespace motion
