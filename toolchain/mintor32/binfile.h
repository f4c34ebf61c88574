// The raw image (.bin): the task file from offset 32 to its end.
#pragma once
#include <string>

namespace mintor {

// The task file's name with its extension replaced by ".bin" (added when it has none).
std::string BinFileName(const std::string& taskFile);

// Gives 0, or a message number with the error line set when the output
// cannot be made; a task file that cannot be read is left to the later steps.
int WriteBinFile(const std::string& taskFile, std::string& errorLine);

}  // namespace mintor
