/*
 * Builds a system-modal message box from a string number, captioned with the program's name. It is
 * shown through the shared prompts.
 */
#include "common/motion_box.h"

#include "common/motion_strings.h"

namespace motion {

plat::qt::Button StringBox(unsigned id, plat::qt::BoxButtons buttons, plat::qt::BoxIcon icon) {
  plat::qt::MessageBoxRequest r;
  r.caption = QString::fromLatin1(kAppTitle);
  r.text = LoadString(id);
  r.buttons = buttons;
  r.icon = icon;
  // Only the Question and Error icons sound a beep.
  r.beep = icon == plat::qt::BoxIcon::Question ? plat::qt::Beep::Question
           : icon == plat::qt::BoxIcon::Error  ? plat::qt::Beep::Error
                                               : plat::qt::Beep::None;
  r.systemModal = true;
  return plat::qt::CurrentPrompts().ShowMessageBox(r);
}

}  // namespace motion
