// The frame page's frame buttons: frames to and from files on this computer
// (the "PC" group) and frames stored in the servo modules (the "Module" group).
// Both loads play the frame they bring in.
#include <QLineEdit>
#include <array>
#include <QPushButton>

#include "common/motion_box.h"
#include "common/motion_strings.h"
#include "frame/frame_id_dialog.h"
#include "frame/frame_requests.h"
#include "frame/servo_check.h"
#include "frames/frame_file.h"
#include "frames/frame_file_commands.h"
#include "link/qt_robot_link_ui.h"
#include "link/robot_link.h"

namespace motion {
namespace {

namespace str {
constexpr unsigned kSendFrameToModule = 117;
}  // namespace str

}  // namespace

FrameFileHooks CServoCheck::FileHooks() {
  FrameFileHooks hooks;
  hooks.takeFields = [this] { TakeFields(); };
  hooks.enableSave = [this](bool on) { pcSave_->setEnabled(on); };
  hooks.showModel = [this] { ShowModel(); };
  hooks.playLoaded = [this] {
    ShowModel();
    for (int m = 0; m < kModules; ++m) {
      for (int r = 0; r < kRows; ++r) {
        SetBarPosition(m, r, model_.rows[m][r].position);
        ShowModeButtons(m, r);
        RefreshRowControls(r, m);
      }
    }
    PlayFrame();
    OnModuleEnable();
  };
  hooks.askFrameNumber = [this](int number) -> std::optional<int> {
    CFrameID ask(number, window(), LargestFrameId(link_.ModuleVersion(0), link_.ModuleVersion(1)));
    if (ask.exec() != QDialog::Accepted) return std::nullopt;
    return ask.Number();
  };
  return hooks;
}

void CServoCheck::SaveFrameFile() { motion::SaveFrameFile(model_, FileHooks()); }

void CServoCheck::LoadFrameFile() {
  // The page's own field holds no number beyond what the modules take.
  const int largest = LargestFrameId(link_.ModuleVersion(0), link_.ModuleVersion(1));
  motion::LoadFrameFile(model_, FileHooks(), std::min(link_.MaxFrameId(), largest + 1));
}

void CServoCheck::StoreFrameInModule() {
  if (!TakeFields()) return;
  const std::vector<LinkItem> items = StoreFrameRequest(model_, model_.frameId);
  if (!link_.EnsureServoManager()) return;
  linkUi_->ShowWait(str::kSendFrameToModule, model_.frameId);
  const int stored = Post(items);
  linkUi_->CloseWait();
  // A store that did not reach the modules must not look like one that did;
  // the link's own box, when it failed with one, has said so already.
  if (!stored && !link_.LastPostFailureTold()) ShowBoxText(StringWithNumber(ids::kFrameNotStored, model_.frameId));
}

void CServoCheck::FetchFrameFromModule() {
  if (!TakeFields() || !link_.EnsureServoManager()) return;
  CFrameID ask(0, window(), LargestFrameId(link_.ModuleVersion(0), link_.ModuleVersion(1)));
  if (ask.exec() != QDialog::Accepted) return;
  const int frameId = ask.Number();
  LinkItem read[2 * kFrameReplyItems];
  const bool both = model_.module1InUse != 0;
  {
    // Both modules' reads under one box.
    const WaitRun run(link_);
    if (!link_.ReadFrameFromModule(frameId, 0, read)) return;
    if (both && !link_.ReadFrameFromModule(frameId, 1, read)) return;
  }

  for (int m = 0; m < (both ? 2 : 1); ++m) {
    std::array<bool, kChannels> unticked{};
    for (int c = 0; c < kChannels; ++c) {
      const StoredChannel stored = DecodeStoredChannel(read + m * kFrameReplyItems, c);
      FrameRow& row = model_.rows[m][c];
      if (stored.mode > kModeFull) {
        // Sits this frame out: its zero position is no target, so the row
        // keeps its own and is not enabled, and the frame play moves nothing there.
        unticked[c] = row.enabled != 0;
        row.enabled = 0;
        continue;
      }
      row.position = ClampToLimits(m, stored.position);
      SetBarPosition(m, c, row.position);
      // Every stored mode but time moves by speed; nothing to move by means full speed.
      row.mode = stored.mode == kModeTime ? kModeTime : kModeSpeed;
      row.time = row.mode == kModeTime ? stored.value : 0;
      row.speed = row.mode == kModeTime ? 0 : stored.value;
      if (row.speed == 0 && row.time == 0) row.mode = kModeFull;
      ShowModeButtons(m, c);
    }
    // The fetched values go to the controls first: refreshing a row takes the controls back.
    ShowModel();
    for (int c = 0; c < kChannels; ++c)
      if (model_.rows[m][c].enabled || unticked[c]) RefreshRowControls(c, m);
    if (model_.rows[m][kAllRow].enabled) {
      model_.rows[m][kAllRow].enabled = 0;
      ShowModel();
      RefreshRowControls(kAllRow, m);
    }
  }
  model_.frameId = frameId;
  ShowModel();
  PlayFrame();
}

}  // namespace motion
