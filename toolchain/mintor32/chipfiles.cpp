/*
 * Decides whether a chip's configuration carries the OTPNODLL flag, and finds the chip's
 * conversion library. OtpNoDllCheck first checks that the chip name can only name a file inside
 * the program folder. It then descrambles the .CFG into a temporary copy, scans that copy line by
 * line and removes the copy afterwards. Failures are reported through the shared tool report and
 * shown to the caller only as -1.
 */
#include "chipfiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "messages.h"
#include "platform/paths.h"
#include "platform/temp_folder.h"
#include "platform/text.h"
#include "toolshared/report.h"
#include "toolshared/cfgcontainer.h"

namespace mintor {
namespace {

// The first blank-separated word of a line, in upper case, begins with OTPNODLL.
bool IsOtpNoDllLine(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  // The first word ends at a blank, a line end, or the terminator that fgets leaves.
  std::size_t n = 0;
  while (line[n] && line[n] != ' ' && line[n] != '\t' && line[n] != '\r' && line[n] != '\n') ++n;
  return plat::ToUpperAscii(std::string_view(line, n)).starts_with("OTPNODLL");
}

int ScanPlainCopy(const std::string& plainPath, const std::string& configPath) {
  std::FILE* plain = std::fopen(plainPath.c_str(), "rb");
  if (!plain) {
    toolshared::ReportToolText(FormatText(MessageText(kOpenError), {configPath}));
    return -1;
  }
  // A line longer than 259 characters arrives in pieces, and each later piece is then tested as if
  // it were a line of its own.
  char line[260];
  int found = 0;
  while (!found && std::fgets(line, sizeof line, plain)) found = IsOtpNoDllLine(line) ? 1 : 0;
  std::fclose(plain);
  return found;
}

}  // namespace

bool IsSafeChipName(std::string_view chip) {
  if (chip.empty()) return false;
  for (char c : chip)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

int OtpNoDllCheck(const std::string& programFolder, const std::string& chip) {
  if (!IsSafeChipName(chip)) {
    toolshared::ReportToolText(MessageText(kInvalidCfg));
    return -1;
  }
  // The name has passed IsSafeChipName, so the name alone cannot lead outside the program folder.
  const std::string configPath = plat::ResolveFixedName(programFolder, chip + ".CFG");
  const auto plainPath = plat::CreateTempFile("~cfg");
  if (!plainPath) {
    toolshared::ReportToolText(FormatText(MessageText(kOpenError), {configPath}));
    return -1;
  }
  int result = -1;
  if (toolshared::DescrambleCfgFile(configPath, *plainPath) != toolshared::kCfgOk)
    toolshared::ReportToolText(MessageText(kInvalidCfg));
  else
    result = ScanPlainCopy(*plainPath, configPath);
  // The temporary copy is removed whether descrambling or scanning failed or succeeded.
  std::remove(plainPath->c_str());
  return result;
}

std::string ChipLibraryPath(const std::string& programFolder, const std::string& chip) {
  return plat::ResolveFixedName(programFolder, "lib" + chip + ".so");
}

}  // namespace mintor
