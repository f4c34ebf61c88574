// The object module of one C file: a section per definition ("@" and its
// name: functions and constants in class CODE, so the linker places them in
// ROM, other globals in class DATA), a public for each definition that is not
// static, for each function one ROM word per source line, derived from that
// line's text, and for each constant its bytes, derived from its declaration.
// No real machine code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "c_source.h"
#include "toolshared/objectmodule.h"
#include "toolshared/objectwriter.h"

namespace crucible {

// The code bytes of a function: per line, FNV-1a over the function's name, a
// line feed and the line's text, its low `width` bytes, low byte first.
std::vector<std::uint8_t> FunctionCode(const std::string& name, const std::vector<std::string>& lines, int firstLine,
                                       int lastLine, unsigned width);

// The ROM bytes of a constant: its size rounded up to whole ROM words, each
// byte derived from the constant's name and its declaration's lines.
std::vector<std::uint8_t> ConstantData(const std::string& name, const std::vector<std::string>& lines, int firstLine,
                                       int lastLine, unsigned size, unsigned width);

toolshared::ObjectModuleWriter BuildObjectModule(const std::string& moduleName, const std::string& chipName,
                                                 const toolshared::McuInformation& chip, const CSource& source);

// The listing that stands for the assembly file: each section's words or size.
std::string AssemblyListing(const std::string& sourceName, const toolshared::McuInformation& chip,
                            const CSource& source);

}  // namespace crucible
