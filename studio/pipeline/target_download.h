// The build's download: after a Build the program's EEPROM data and its
// image go to the board and the output pane reports how much program memory
// the image uses; after a Compile only the size is reported.
#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "catalog/list_records.h"
#include "usb/target_link.h"

namespace studio::build {

class IdeLinkHost;

struct DownloadContext {
  usb::CTargetLink* link = nullptr;
  IdeLinkHost* host = nullptr;                      // removes the progress bar; may be null
  std::optional<QString> projectPath;               // the build project's path without extension; none: no project
  bool noDebugCommands = false;                     // the frame's NoDebugCommands
  int targetId = -1;                                // the frame's TargetId
  std::function<void(const QString&)> appendLine;   // the output pane
  std::function<void()> releaseDevice;              // the motion editor's release request
  std::function<std::vector<catalog::RomDataRecord>()> romData;  // the compile's EEPROM data
};

// The ROM-data records of the last compile (global list 5 loaded from its file).
std::vector<catalog::RomDataRecord> LoadCompiledRomData();

// Runs the download (sizeOnly false, Build) or the size report (true,
// Compile). Returns the download's status (kSuccess when nothing was sent).
// An EEPROM record the board does not take fails the download: the image is
// then not sent.
usb::UsbStatusWord DownloadToTarget(const DownloadContext& context, bool sizeOnly);

// "Program size used %0.1f%%." for a used size.
QString SizeReport(int usedSize);

}  // namespace studio::build
