// The builder's own texts: errors B1001 to B1008 and "Building...".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ferrule {

enum class BuilderError {
  kOpenError = 1001,          // the make file (its name)
  kCommandNotFound = 1002,    // the program name as written
  kUnableToExecute = 1003,    // the program's full path
  kArgumentTooLong = 1004,
  kTimeOut = 1005,            // the program's full path
  kInvalidFormat = 1006,
  kUnrecognizedCommand = 1007,
  kNoExecutionLine = 1008,
};

inline constexpr std::string_view kBuildingText = "Building...";

// "Error(B%04d) : %s" with the text's "%s" filled with `name`.
std::string FormatBuilderError(BuilderError error, std::string_view name = {});
// Reports that line as a text report.
void ReportBuilderError(BuilderError error, std::string_view name = {});

// B1005 for a program that ended without its finished report, saying how it
// ended: "'%s' ended without reporting, exit status N" or "'%s' was killed by signal N".
std::string FormatEndedWithoutReport(std::string_view path, int exitStatus, std::optional<int> signal);

// B1006 for a make-file line longer than the builder takes: "Line N is too long (more than M characters)".
std::string FormatLineTooLong(int lineNumber, std::size_t longest);

}  // namespace ferrule
