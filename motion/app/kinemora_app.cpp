#include "app/kinemora_app.h"

#include <QDir>

#include "app/servo_sheet.h"
#include "common/motion_paths.h"
#include "common/motion_strings.h"
#include "common/resource_pack.h"
#include "kits/kit_preset.h"
#include "kits/preset_dialog.h"
#include "kits/rob_version_dialog.h"
#include "link/robot_link.h"
#include "platform/message.h"
#include "common/motion_box.h"

namespace motion {

CKinemoraApp::CKinemoraApp() = default;
CKinemoraApp::~CKinemoraApp() = default;

bool CKinemoraApp::InitInstance() {
  // A message folder that is not this user's alone may be another user's trap:
  // the editor neither looks for windows there nor opens one.
  std::string why;
  if (!plat::msg::UsableEndpointFolder(&why)) {
    plat::qt::MessageBoxRequest box;
    box.caption = QString::fromLatin1(kAppTitle);
    box.text = QStringLiteral("The motion editor cannot start: %1.").arg(QString::fromStdString(why));
    box.icon = plat::qt::BoxIcon::Error;
    plat::qt::CurrentPrompts().ShowMessageBox(box);
    return false;
  }
  // Another editor runs, whatever it shows (its sheet's window comes only
  // after the kit is chosen): end without showing anything or disturbing it.
  instance_ = plat::msg::UserLock::TryTake(kInstanceLock);
  if (!instance_ || plat::msg::FindWindow({}, kEditorTitle) != 0) return false;

  packInstalled_ = InstallResourcePack(ProgramFolder());

  const QString workFolder = ProgramFolderPath(QString::fromLatin1(kWorkFolder));
  if (!IsDirectory(workFolder)) QDir().mkdir(workFolder);  // the frame page reports what fails later

  const bool english = LanguageIsEnglish();

  CPresetDlg preset;
  if (preset.exec() != QDialog::Accepted) return false;

  kitIndex_ = preset.KitIndex();
  if (kitIndex_ == kit::kRobot) {
    if (english || RobotVersion2Preset()) {
      kitIndex_ = kit::kRobotV2;
    } else {
      CRobVersion version;
      kitIndex_ = version.exec() == CRobVersion::kVersion1 ? kit::kRobot : kit::kRobotV2;
      if (version.AlwaysVersion2()) WriteRobotVersion2Preset();
    }
  }
  selection_ = preset.Result();
  selection_.kit = kitIndex_;

  CServoSheet sheet(selection_, &ReleaseDeviceForIde);
  sheetShown_ = true;
  sheet.exec();
  return false;
}

int CKinemoraApp::ExitInstance(int code) {
  // The link's worker is joined and the board, with libusb, closed before the program ends.
  RobotLink::Instance().ReleaseDeviceForIde();
  RemoveResourcePack();
  instance_.reset();
  return code;
}

}  // namespace motion
