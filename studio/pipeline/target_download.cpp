/*
 * Reads the last compile's EEPROM records out of the shared global list and drives the board link
 * for a Build's download or a Compile's size report. DownloadToTarget releases the device, opens
 * the link and writes each record with WriteBlock, sending the .MTP image only when every record
 * was taken. Without a board, or after a refused record, it reads the image's size from the file
 * instead. When there is a project, each path prints one size line through appendLine, and a
 * failing status shows the download-failed box only when a target id is set.
 */
#include "target_download.h"

#include <mutex>

#include "catalog/global_lists.h"
#include "common/message_box.h"
#include "common/string_table.h"
#include "ide_link_host.h"

namespace studio::build {

namespace {
constexpr unsigned kDownloadFailed = 4353;
constexpr unsigned kSizeUsed = 4354;
constexpr unsigned kSizeFailed = 4355;
}  // namespace

std::vector<catalog::RomDataRecord> LoadCompiledRomData() {
  std::vector<catalog::RomDataRecord> records;
  // The list is filled before the lock is taken, and each record is copied out under it, so
  // callers keep no reference into the shared list.
  catalog::LoadROMData();
  std::lock_guard lock(catalog::GlobalListsMutex());
  if (const catalog::CExPtrList* list = catalog::GlobalList(catalog::kRomDataList)) {
    // An entry that Get does not give back as a RomDataRecord is skipped.
    for (std::size_t i = 0; i < list->Count(); ++i)
      if (const auto* r = list->Get<catalog::RomDataRecord>(i)) records.push_back(*r);
  }
  return records;
}

// The share goes in place of "%0.1f"; the text itself is never used as a
// printf format, so a translated string cannot ask for arguments that are not there.
QString SizeReport(int usedSize) {
  QString text = LoadString(kSizeUsed);
  text.replace(QStringLiteral("%0.1f"), QString::number(usb::ImageSizeShare(usedSize), 'f', 1));
  return text.replace(QStringLiteral("%%"), QStringLiteral("%"));
}

usb::UsbStatusWord DownloadToTarget(const DownloadContext& c, bool sizeOnly) {
  usb::CTargetLink& link = *c.link;
  const auto print = [&](const QString& line) {
    if (c.appendLine) c.appendLine(line);
  };
  if (c.releaseDevice) c.releaseDevice();
  // With no project nothing is opened, sent or printed, and kSuccess is returned.
  if (!c.projectPath) return usb::status::kSuccess;
  link.Open();
  const std::string image = (*c.projectPath + QStringLiteral(".MTP")).toStdString();
  int used = 0;
  usb::UsbStatusWord result = usb::status::kSuccess;

  if (!sizeOnly) {
    if (link.IsOpen() && c.romData) {
      for (const catalog::RomDataRecord& r : c.romData()) {
        // A link that closes partway stops the writes, and result keeps the last success; the test
        // at the next step then sends the run to the size-from-file branch.
        if (!link.IsOpen()) break;
        result = link.WriteBlock(r.address, r.data.data(), r.length);
        if (result != usb::status::kSuccess) break;
      }
    }
    if (result == usb::status::kSuccess && link.IsOpen()) {
      result = link.DownloadFile(image, used);
    } else if (!link.LoadDownloadFile(image, used)) {
      // No board, or EEPROM data it did not take: the size still comes from the file.
      print(LoadString(kSizeFailed));
      if (c.host) c.host->ProgressRemove();
      // Reached only after a refused record or an unopened link whose image also could not be
      // read.
      if (result != usb::status::kSuccess && c.targetId != -1) MessageBoxFmt(kDownloadFailed);
      return result;
    }
    if (c.host) c.host->ProgressRemove();
  } else if (!link.LoadDownloadFile(image, used)) {
    print(LoadString(kSizeFailed));
    return result;
  }

  // Without NoDebugCommands the link stays open after the download.
  if (c.noDebugCommands) link.Close();
  // A used size of 0 prints the failure text rather than a share of 0.0.
  print(used == 0 ? LoadString(kSizeFailed) : SizeReport(used));
  if (result != usb::status::kSuccess && c.targetId != -1) MessageBoxFmt(kDownloadFailed);
  return result;
}

}  // namespace studio::build
