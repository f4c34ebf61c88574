/*
 * Builds the builder's error lines. Each text comes from ErrorText, has its first "%s" replaced
 * when it has one, and gets the "Error(B<code>) : " prefix from ErrorLine. ReportBuilderError
 * sends the finished line as a text report.
 */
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
  // Reached only for a value outside the enum, and the line then has an empty text.
  return {};
}

std::string ErrorLine(BuilderError error, const std::string& text) {
  // The codes 1001 to 1008 are all four digits, so no padding is needed.
  return "Error(B" + std::to_string(static_cast<int>(error)) + ") : " + text;
}

}  // namespace

std::string FormatBuilderError(BuilderError error, std::string_view name) {
  std::string text(ErrorText(error));
  // Only the first "%s" is filled; for example, kOpenError with "x.mak" gives "Error(B1001) :
  // 'x.mak' open error".
  if (std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return ErrorLine(error, text);
}

std::string FormatEndedWithoutReport(std::string_view path, int exitStatus, std::optional<int> signal) {
  const std::string quoted = "'" + std::string(path) + "'";
  // A signal wins over the exit status, and both lines carry code B1005.
  return ErrorLine(BuilderError::kTimeOut, signal ? quoted + " was killed by signal " + std::to_string(*signal)
                                                  : quoted + " ended without reporting, exit status " +
                                                        std::to_string(exitStatus));
}

std::string FormatLineTooLong(int lineNumber, std::size_t longest) {
  return ErrorLine(BuilderError::kInvalidFormat, "Line " + std::to_string(lineNumber) + " is too long (more than " +
                                                     std::to_string(longest) + " characters)");
}

void ReportBuilderError(BuilderError error, std::string_view name) {
  toolshared::ReportToolText(FormatBuilderError(error, name));
}

}  // namespace ferrule
