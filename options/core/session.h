// What every export does first: one model filled from the option file and
// the chip configuration, made ready for editing and writing.
#pragma once
#include <string>
#include <string_view>

#include "model.h"

namespace options {

// Every export holds this while it works on its models: the library keeps
// one current model and process-wide lists, so a second call that arrives
// while one runs is refused ("Internal fatal error!") instead of sharing them.
class ExportGuard {
 public:
  ExportGuard();
  ~ExportGuard();
  ExportGuard(const ExportGuard&) = delete;
  ExportGuard& operator=(const ExportGuard&) = delete;
  bool Held() const { return held_; }

 private:
  bool held_;
};

// Reads the option file (a missing one silently), loads "<body>.cfg" from
// `configFolder`, expands, maps or fits the clock, and fills the selections.
// 1 when the model is ready; 0 when the configuration could not be loaded
// (its message shown, the code in model.errorCode).
int PrepareModel(OptionModel& model, const std::string& configFolder, std::string_view body,
                 const std::string& optionPath, int socketFilter);

// PrepareModel, then the option file written back. 1 when it was written.
int SaveOptionFile(const std::string& configFolder, std::string_view body, const std::string& optionPath,
                   int socketFilter);

}  // namespace options
