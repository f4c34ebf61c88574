// The preset dialog: which robot kit is edited and which modules, with which
// ids, drive it. The pairing rules keep the choices within what the module
// family allows.
#pragma once
#include <QDialog>
#include <QPixmap>
#include <array>

#include "kits/kit_table.h"

class QButtonGroup;
class QComboBox;
class QLabel;

namespace motion {

class CPresetDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr unsigned kDialogId = 156;
  enum Control : int {
    kPicture = 1511,
    kKitName = 1494,
    kLeftKind = 1543,
    kRightKind = 1544,
    kLeftId = 1545,
    kRightId = 1546,
  };

  explicit CPresetDlg(QWidget* parent = nullptr);
  ~CPresetDlg() override;

  // Valid once the dialog ended with OK.
  const KitSelection& Result() const { return result_; }
  int KitIndex() const { return kit_; }

  void accept() override;

 private:
  enum Side { kLeft = 0, kRight = 1 };

  void OnKitButton(int kitIndex);
  void OnKindChanged(Side side);
  void OnLeftKindChanged(const QString& text);
  void OnRightKindChanged(const QString& text);
  void OnIdChanged(Side side);

  void RefillModuleKindLists();
  void FillModuleIdList(Side side);
  bool IsStandardModuleChoice(const QString& text) const;
  int KindOf(Side side) const;
  int IdOf(Side side) const;
  void RememberIds();
  void ShowPicture(int kitIndex);

  QButtonGroup* kits_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* kitName_ = nullptr;
  std::array<QComboBox*, 2> kind_{};
  std::array<QComboBox*, 2> id_{};
  std::array<QString, 2> remembered_;  // the last kind text taken from each list
  std::array<QString, 2> shownId_;     // the id each list showed before a change
  std::array<QPixmap, kKitButtons> pictures_;
  int kit_ = kit::kDefault;
  KitSelection result_;
};

}  // namespace motion
