// The target image (.MTP): information, image records, option record, the
// memory data when a data file is given, and the trailer.
#include <cstdio>

#include "datafile.h"
#include "imagerecords.h"
#include "inputs.h"
#include "messages.h"
#include "platform/binio.h"
#include "toolshared/report.h"
#include "writers.h"

namespace mintor {
namespace {

// Writes the MTP records in this order: the head from the task image, then the body option at the
// OID option address, then the memory data if a data file is named, then the trailer. The first
// nonzero step result ends the run and is returned, with errorLine already filled.
int WriteRecords(const WriterContext& context, const std::string& output, std::FILE* file, const TaskImage& task,
                 const OptionInfo& info, std::string& errorLine) {
  const MintorArguments& args = context.args;
  ImageRecordWriter records(file, output, errorLine);
  OidInfo oid{};
  if (int r = records.Head(args.formatId, task, oid)) return r;
  if (!info.bodyOption.empty())
    if (int r = records.Load(oid.optionAddress, MoveOddBytes(info.bodyOption))) return r;
  if (!args.dataFile.empty()) {
    std::vector<std::uint8_t> memory;
    if (int r = ReadDataFile(args.dataFile, memory, errorLine)) {
      // Only an open error is reported at once here; any other read failure just fills errorLine
      // for the caller.
      if (r == kOpenError) toolshared::ReportToolText(errorLine);
      return r;
    }
    // The data file must match the option file's memory size exactly; a mismatch gives C0099
    // naming the data file.
    if (memory.size() != info.memorySize) {
      errorLine = ErrorLine(kMemoryLength, {args.dataFile});
      return kMemoryLength;
    }
    // A matching but empty data file writes no memory record.
    if (!memory.empty())
      if (int r = records.Load(kMemoryAddress, memory)) return r;
  }
  return records.Trailer(info.cfgVersion);
}

}  // namespace

int WriteMtpFile(const WriterContext& context, const std::string& output, std::string& errorLine) {
  TaskImage task;
  OptionInfo info;
  if (int r = ReadInputs(context.args.taskFile, context.args.optionFile, false, task, info, errorLine)) return r;
  // Replaced whole through the platform's writer, never through another user's link.
  plat::AtomicFile out(output);
  std::FILE* file = out.Stream();
  if (!file) {
    errorLine = WriteErrorLine(kCannotCreate, output);
    return kCannotCreate;
  }
  int result = WriteRecords(context, output, file, task, info, errorLine);
  // Commit runs only when every record step returned 0, and its failure is reported as C0006 with
  // the writer's reason.
  if (result == 0 && !out.Commit(plat::Flush::kNone)) {
    errorLine = WriteErrorLine(kCannotWrite, output);
    result = kCannotWrite;
  }
  return result;
}

}  // namespace mintor
