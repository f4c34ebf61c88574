// The editor's start-up: one editor per user, the resource pack, the working
// folder, the kit, then the main sheet until the user leaves it.
#pragma once
#include <QString>
#include <memory>

#include "kits/kit_table.h"
#include "platform/message.h"

namespace motion {

class CServoSheet;

inline constexpr char kWorkFolder[] = "ServoFrame";
// The per-user lock an editor holds from its start to its end.
inline constexpr char kInstanceLock[] = "KinemoraIII";

class CKinemoraApp {
 public:
  CKinemoraApp();
  ~CKinemoraApp();

  // The whole run; false in every case (the program then ends), as the
  // framework's start-up does for a dialog program.
  bool InitInstance();
  // Releases the board, the resource pack and the editor's lock; returns `code`.
  int ExitInstance(int code);

  // The kit start-up settled, after the robot version question.
  int KitIndex() const { return kitIndex_; }
  const KitSelection& Selection() const { return selection_; }
  // Whether the run got as far as the sheet.
  bool SheetShown() const { return sheetShown_; }
  bool PackInstalled() const { return packInstalled_; }

 private:
  int kitIndex_ = kit::kDefault;
  KitSelection selection_;
  bool sheetShown_ = false;
  bool packInstalled_ = false;
  std::unique_ptr<plat::msg::UserLock> instance_;  // held while this editor runs
};

}  // namespace motion
