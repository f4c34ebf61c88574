/*
 * PC Save and PC Load for the frame page. Saving takes the page's fields, keeps PC Save disabled
 * through a scoped guard, asks for a path and an overwrite confirmation, then writes and names the
 * frame after the file. Loading reads into a scratch frame, questions an unusable frame id, and
 * only then commits and plays it.
 */
#include "frames/frame_file_commands.h"

#include <QDir>
#include <QFileInfo>

#include "common/file_dialogs.h"
#include "common/motion_box.h"
#include "platform/binio.h"

namespace motion {
namespace {

using plat::qt::BoxButtons;
using plat::qt::BoxIcon;
using plat::qt::Button;

// An unset hook is skipped, so a page may leave any hook empty.
void Call(const std::function<void()>& f) {
  if (f) f();
}

// PC Save stays disabled for the length of a save.
class SaveButtonOff {
 public:
  explicit SaveButtonOff(const FrameFileHooks& hooks) : hooks_(hooks) {
    if (hooks_.enableSave) hooks_.enableSave(false);
  }
  // Runs on every return path, including a cancelled dialog, so PC Save is always re-enabled.
  ~SaveButtonOff() {
    if (hooks_.enableSave) hooks_.enableSave(true);
  }

 private:
  const FrameFileHooks& hooks_;
};

}  // namespace

Button TextBox(const QString& text, BoxButtons buttons, BoxIcon icon) {
  plat::qt::MessageBoxRequest r;
  r.caption = QString::fromLatin1(kAppTitle);
  r.text = text;
  r.buttons = buttons;
  r.icon = icon;
  return plat::qt::CurrentPrompts().ShowMessageBox(r);
}

bool SaveFrameFile(FrameModel& model, const FrameFileHooks& hooks) {
  Call(hooks.takeFields);
  SaveButtonOff off(hooks);
  const QString path =
      AskSaveFileName(kFrameFileFilter, QDir::currentPath(), QString(), QString::fromLatin1(kFrameTextExtension));
  if (path.isEmpty()) return false;
  // An existing file is replaced only after a Yes to string 118.
  if (QFileInfo::exists(path) && StringBox(118, BoxButtons::YesNo, BoxIcon::Question) != Button::Yes) return false;
  const FrameFileStatus status = WriteFrameFile(path, model);
  if (status != FrameFileStatus::kOk) {
    TextBox(FrameFileMessage(status, path, QString::fromStdString(plat::WriteFailureReason())));
    return false;
  }
  // Set only after a successful write, so a failed save keeps the old name.
  model.frameName = QFileInfo(path).fileName();
  Call(hooks.showModel);
  return true;
}

bool LoadFrameFile(FrameModel& model, const FrameFileHooks& hooks, int maxFrameId, const FrameLimits& limits) {
  const QString path = AskOpenFileName(kFrameFileFilter);
  if (path.isEmpty()) return false;
  FrameReadResult read = ReadFrameFile(path, limits);
  if (read.status != FrameFileStatus::kOk) {
    TextBox(FrameFileMessage(read.status, path));
    return false;
  }
  // With maxFrameId 8, ids 8 and -1 ask, while 7 loads directly.
  if (FrameIdNeedsAsking(read.frame.frameId, maxFrameId)) {
    if (StringBox(137, BoxButtons::YesNo, BoxIcon::Question) != Button::Yes) return false;
    // A missing hook counts as a cancel.
    const std::optional<int> number = hooks.askFrameNumber ? hooks.askFrameNumber(0) : std::nullopt;
    if (!number) return false;
    read.frame.frameId = *number;
  }
  // Every refusal above returns before this point, leaving the model untouched.
  ApplyLoadedFrame(model, read.frame, path);
  Call(hooks.playLoaded);
  return true;
}

}  // namespace motion
