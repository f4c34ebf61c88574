// Files named after a chip in Mintor32's folder: its configuration (.CFG)
// and its conversion library for OTP files.
#pragma once
#include <string>
#include <string_view>

namespace mintor {

// A chip name names a file only when it is letters, digits, '_' and '-'.
bool IsSafeChipName(std::string_view chip);

// 1 when the chip's configuration holds "OTPNODLL", 0 when not, -1 (message
// sent) when the configuration cannot be read.
int OtpNoDllCheck(const std::string& programFolder, const std::string& chip);

// "<chip>.DLL" in the folder, as a shared library here: lib<chip>.so.
std::string ChipLibraryPath(const std::string& programFolder, const std::string& chip);

}  // namespace mintor
