// The frame page's PC Save and PC Load: the file dialogs, the questions and the
// messages around the frame files. The page hands in what only it can do
// (take its fields, show the model, play the loaded frame, ask a frame number).
#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "frames/frame_file.h"
#include "platform_qt/prompts.h"

namespace motion {

struct FrameFileHooks {
  // Takes the page's fields into the model (a validation failure does not stop a save).
  std::function<void()> takeFields;
  // Enables or disables PC Save while a save runs.
  std::function<void(bool)> enableSave;
  // Shows the model after a save.
  std::function<void()> showModel;
  // After a load was committed: show the model, set the bars and buttons,
  // send the frame to the modules and enable module 1's rows.
  std::function<void()> playLoaded;
  // The frame number dialog preset with `number`; nullopt when cancelled.
  std::function<std::optional<int>(int number)> askFrameNumber;
};

// Both return true when the model changed.
bool SaveFrameFile(FrameModel& model, const FrameFileHooks& hooks);
bool LoadFrameFile(FrameModel& model, const FrameFileHooks& hooks, int maxFrameId,
                   const FrameLimits& limits = FrameLimits::FromKit());

// A box of the editor with `text`, captioned with the program's name.
plat::qt::Button TextBox(const QString& text, plat::qt::BoxButtons buttons = plat::qt::BoxButtons::Ok,
                         plat::qt::BoxIcon icon = plat::qt::BoxIcon::None);

}  // namespace motion
