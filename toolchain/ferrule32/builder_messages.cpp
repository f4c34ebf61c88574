#include "builder_messages.h"

#include "toolshared/report.h"

namespace ferrule {
namespace {

// The string table; "%s" marks where the name goes.
std::string_view ErrorText(BuilderError error) {
  switch (error) {
    case BuilderError::kOpenError: return "'%s' open error";
    case BuilderError::kCommandNotFound: return "Command file '%s' not found";
    case BuilderError::kUnableToExecute: return "Unable to execute '%s'";
    case BuilderError::kArgumentTooLong: return "Command argument too long";
    case BuilderError::kTimeOut: return "'%s' time out";
    case BuilderError::kInvalidFormat: return "Invalid format";
    case BuilderError::kUnrecognizedCommand: return "Unrecognized command";
    case BuilderError::kNoExecutionLine: return "No execution line";
  }
  return {};
}

}  // namespace

std::string FormatBuilderError(BuilderError error, std::string_view name) {
  std::string text(ErrorText(error));
  if (std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return "Error(B" + std::to_string(static_cast<int>(error)) + ") : " + text;
}

void ReportBuilderError(BuilderError error, std::string_view name) {
  toolshared::ReportToolText(FormatBuilderError(error, name));
}

}  // namespace ferrule
