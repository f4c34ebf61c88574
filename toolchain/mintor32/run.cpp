/*
 * Runs Mintor32 once: it parses the command line, reads the argument file, reports the started
 * status, writes the .bin from the task file, then writes each requested COD, CV, OTP and MTP
 * output in that order, and reports finished. A refused line or argument file ends the run with 2
 * before the started status. A failing step is reported, its output is removed, and the remaining
 * steps still run, ending with finished 1.
 */
#include "run.h"

#include <cstdio>

#include "arguments.h"
#include "binfile.h"
#include "messages.h"
#include "platform/toolreport.h"
#include "toolshared/report.h"
#include "toolshared/reportprofile.h"
#include "writers.h"

namespace mintor {
namespace {

constexpr int kRejected = 2;

using Writer = int (*)(const WriterContext&, const std::string&, std::string&);

void ReportFailure(const std::string& errorLine) {
  if (!errorLine.empty()) toolshared::ReportToolText(errorLine);
  toolshared::ReportToolText("\n");
}

}  // namespace

int RunMintor(const std::string& commandText, const std::string& programFolder) {
  std::string argumentFile;
  const auto line = ParseCommandLine(commandText, &argumentFile);
  if (!line) {
    // An unreadable window handle: there is nobody to tell.
    if (!argumentFile.empty()) std::remove(argumentFile.c_str());
    return kRejected;
  }
  toolshared::SetReportTarget(toolshared::kCodeGeneratorProfile, line->window);
  // Written to the debugger output even when the reports go to the window.
  if (line->window) std::fprintf(stderr, "%s : hWnd = %x\n", "MINTOR32.EXE", *line->window);

  MintorArguments args;
  std::string refusal = line->errorLine;
  if (refusal.empty()) ReadArgumentFile(line->argumentFile, args, &refusal);
  // The argument file is deleted once read, whether or not it was usable.
  if (!argumentFile.empty()) std::remove(argumentFile.c_str());
  if (!refusal.empty()) {
    // Refused before any work: the parent hears why instead of waiting for a report that never comes.
    toolshared::ReportToolText(refusal);
    toolshared::ReportToolStatus(plat::report::kFinished, kRejected);
    return kRejected;
  }
  toolshared::ReportToolStatus(plat::report::kStarted, 0);

  bool failed = false;
  std::string errorLine;
  // A failed .bin does not stop the outputs below.
  if (WriteBinFile(args.taskFile, errorLine) != 0) {
    ReportFailure(errorLine);
    failed = true;
  }

  const WriterContext context{args, programFolder};
  // The CV output goes through the same writer as COD; an output whose name is empty is skipped.
  const struct {
    const std::string& output;
    Writer writer;
  } steps[] = {
      {args.codFile, WriteCodFile},
      {args.cvFile, WriteCodFile},
      {args.otpFile, WriteOtpFile},
      {args.mtpFile, WriteMtpFile},
  };
  for (const auto& step : steps) {
    if (step.output.empty()) continue;
    toolshared::ReportToolText(FormatText(MessageText(kGenerating), {step.output}));
    // Cleared for each step, so a writer that fails without setting a line does not repeat the
    // previous step's message.
    errorLine.clear();
    if (step.writer(context, step.output, errorLine) != 0) {
      ReportFailure(errorLine);
      std::remove(step.output.c_str());
      failed = true;
    }
  }
  const int finished = failed ? 1 : 0;
  toolshared::ReportToolStatus(plat::report::kFinished, static_cast<std::uint16_t>(finished));
  return finished;
}

}  // namespace mintor
