/*
 * Lets only one export run at a time through a process-wide mutex taken without waiting, and
 * prepares a model in a fixed order: read the option file, load the chip configuration, expand
 * pins, then either map the file's values or fit the default clock, and finally initialize and
 * store the selections.
 */
#include "session.h"

#include <mutex>

#include "chipconfig.h"
#include "optionfile.h"
#include "selections.h"
#include "texts.h"

namespace options {
namespace {
std::mutex& ExportLock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

ExportGuard::ExportGuard() : held_(ExportLock().try_lock()) {
  if (!held_) ReportResult(kErrInternal);
}

ExportGuard::~ExportGuard() {
  if (held_) ExportLock().unlock();
}

int PrepareModel(OptionModel& model, const std::string& configFolder, std::string_view body,
                 const std::string& optionPath, int socketFilter) {
  model.socketFilter = socketFilter;
  const bool fromFile = ReadOptionFile(model, body, optionPath) == 1;
  // A missing option file is not reported and just sends the model down the default-clock path;
  // other read failures are shown, yet loading still continues.
  if (!fromFile && model.errorCode != kErrOpenOpt) ReportResult(model.errorCode);
  if (!LoadChipConfig(model, configFolder, body)) {
    ReportResult(model.errorCode);
    return 0;
  }
  ExpandPins(model);
  if (fromFile) {
    MapOptionFile(model);
  } else {
    FitDefaultClock(model);
  }
  InitSelections(model, fromFile);
  StoreSelections(model);
  return 1;
}

int SaveOptionFile(const std::string& configFolder, std::string_view body, const std::string& optionPath,
                   int socketFilter) {
  OptionModel model;
  if (!PrepareModel(model, configFolder, body, optionPath, socketFilter)) return 0;
  if (!WriteOptionFile(model, optionPath)) {
    ReportResult(model.errorCode, model.writeFailure);
    return 0;
  }
  return 1;
}

}  // namespace options
