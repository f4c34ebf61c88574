// The BOT file: its start-up block goes to the emulator's stand-alone area.
#include <cstdio>

#include "downloads.h"
#include "loader_messages.h"
#include "platform/binio.h"
#include "toolshared/botfile.h"
#include "toolshared/record.h"
#include "toolshared/taskfile.h"

namespace ferry {

int DownloadBotFile(spindle::Machine& machine, const std::string& path) {
  std::FILE* file = plat::OpenFileToRead(path, toolshared::kMostTaskFileBytes);
  if (file == nullptr) return kOpenError;
  int result = kBinaryRecordNotFound;
  toolshared::ToolRecord record;
  if (toolshared::ReadToolRecord(file, record) != toolshared::kRecordOk) {
    result = kFirstRecordUnreadable;
  } else if (record.Type() != toolshared::kBotMarkRecord) {
    result = kInvalidFileType;
  } else {
    while (toolshared::ReadToolRecord(file, record) == toolshared::kRecordOk) {
      if (record.Type() != toolshared::kBotStartUpRecord) continue;
      // The emulator takes exactly one start-up block; a shorter body would be read past its end.
      const bool whole = record.Body().size() == toolshared::kBotStartUpSize;
      result = whole && machine.STAND_ALONE(record.Body().data()) != 0 ? kLoaded : kStandAloneFailure;
      break;
    }
  }
  if (std::fclose(file) != 0 && result == kLoaded) result = kCloseError;
  return result;
}

}  // namespace ferry
