// C exports of libTrellisUI.so; texts are narrow (UTF-8) strings.
#pragma once

extern "C" {
// Writes the option file of chip `body` without a dialog, keeping the choices
// of an existing file that still fit the chip's configuration.
__attribute__((visibility("default"))) void SaveOption(const char* body, const char* optionPath, int socketFilter);
}
