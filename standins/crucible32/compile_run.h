// One run of the compiler: command text in, object module, listing, error
// log and reports out.
#pragma once
#include <string>
#include <string_view>

#include "toolshared/reportprofile.h"

namespace crucible {

// The C compiler's reports: sender kind 256; "/HIDE=" only at the very start.
inline constexpr toolshared::ToolProfile kCompilerProfile{
    plat::report::kCCompiler, "CRUCIBLE", true, false,
    {false, 0, toolshared::UnreadableHandle::kReject, toolshared::RestStart::kAfterDigits, 0}};

// The exit status: the finished result, or 2 when the command line was
// rejected before any report. The chip configuration is looked up in `chipFolder`.
int RunCompiler(std::string_view commandText, const std::string& chipFolder);

}  // namespace crucible
