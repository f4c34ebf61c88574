// The writers of the code file, the target image and the OTP image. Each
// reads the task and option files itself and gives 0 or a message number
// with its error line ready (possibly empty when the message went out already).
#pragma once
#include <string>

#include "arguments.h"

namespace mintor {

// What every writer needs beside its output: the run's arguments and
// Mintor32's own folder (toolchain INI, chip configurations, chip libraries).
struct WriterContext {
  const MintorArguments& args;
  std::string programFolder;  // ends in '/'
};

int WriteCodFile(const WriterContext& context, const std::string& output, std::string& errorLine);
int WriteMtpFile(const WriterContext& context, const std::string& output, std::string& errorLine);
int WriteOtpFile(const WriterContext& context, const std::string& output, std::string& errorLine);

}  // namespace mintor
