// The IDE's side of sharing the USB device with the motion editor.
#pragma once
#include <chrono>

namespace studio {

inline constexpr char kMotionEditorClass[] = "#32770";
inline constexpr char kMotionEditorTitle[] = "Brisvane Motion Editor";
// A hung motion editor may not hold the IDE longer than this.
inline constexpr std::chrono::milliseconds kMotionEditorReplyLimit{5000};

// Asks a running motion editor to release the USB device and waits, at most
// `limit`, until it has. Returns whether an editor answered; nothing is shown.
bool NotifyMotionEditor(std::chrono::milliseconds limit = kMotionEditorReplyLimit);

}  // namespace studio
