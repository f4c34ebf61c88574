// C exports of libTrellisUI.so; texts are narrow (UTF-8) strings.
#pragma once

extern "C" {
// Writes the option file of chip `body` without a dialog, keeping the choices
// of an existing file that still fit the chip's configuration.
__attribute__((visibility("default"))) void SaveOption(const char* body, const char* optionPath, int socketFilter);
// Shows the option dialog of chip `body` and writes the option file on OK.
// 1 OK, 2 Cancel, 8 OK whose write failed, -1 without a display to show it
// on, or 4/14 when the chip configuration cannot be loaded.
__attribute__((visibility("default"))) int MicFig(void* reserved, const char* body, const char* optionPath,
                                                  int socketFilter);
}
