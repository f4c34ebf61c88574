/*
 * Drives one Kindle32 run. It parses the line, points reports at the window, reports the start and
 * the generating line, builds the BOT, then reports any failure text and the finish status.
 */
#include "run.h"

#include "bot_generator.h"
#include "bot_messages.h"
#include "command_line.h"
#include "platform/toolreport.h"
#include "toolshared/report.h"

namespace kindle {

int RunKindle(std::string_view commandText) {
  const auto command = ParseCommandLine(commandText);
  if (!command) return 1;  // rejected: no report at all
  toolshared::SetReportTarget(toolshared::kBotGeneratorProfile, command->window);
  toolshared::ReportToolStatus(plat::report::kStarted, 0);
  toolshared::ReportToolText(GeneratingLine(command->botFile));
  const int failure = GenerateBotFile(command->optionFile, command->binFile, command->botFile);
  if (failure != kBotOk) toolshared::ReportToolText(FailureText(failure));
  // Every failure number maps to exit code 1, and the same value goes into the finished report.
  const int result = failure == kBotOk ? 0 : 1;
  toolshared::ReportToolStatus(plat::report::kFinished, static_cast<std::uint16_t>(result));
  return result;
}

}  // namespace kindle
