/*
 * Finds the motion editor's window by class and title and sends it a two-byte request tagged as a
 * USB release, waiting for its reply.
 */
#include "app/motion_editor_link.h"

#include <cstdint>

#include "platform/message.h"
#include "platform/toolreport.h"

namespace studio {

bool NotifyMotionEditor(std::chrono::milliseconds limit) {
  const plat::msg::Handle editor = plat::msg::FindWindow(kMotionEditorClass, kMotionEditorTitle);
  if (editor == 0) return false;
  const std::uint8_t request[2] = {0, 0};
  const auto word = plat::report::DataWord(plat::report::kUsbRelease, plat::report::kMotionEditor);
  // True only when the send produced a reply within `limit`.
  return plat::msg::SendCopyData(editor, editor, word, request, sizeof request, limit).has_value();
}

}  // namespace studio
