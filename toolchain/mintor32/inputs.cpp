/*
 * Reads the task and option files in the order the caller chooses and stops at the first failure.
 * It then requires both files to name the same chip, compared without regard to case.
 */
#include "inputs.h"

#include "messages.h"
#include "platform/text.h"

namespace mintor {

int ReadInputs(const std::string& taskPath, const std::string& optionPath, bool optionFirst, TaskImage& task,
               OptionInfo& info, std::string& errorLine) {
  int result = optionFirst ? ReadOptionFile(optionPath, info, errorLine) : ReadTaskFile(taskPath, task, errorLine);
  if (result == 0)
    result = optionFirst ? ReadTaskFile(taskPath, task, errorLine) : ReadOptionFile(optionPath, info, errorLine);
  if (result != 0) return result;
  if (!plat::EqualsNoCase(info.chipName, task.chipName)) {
    errorLine = ErrorLine(kMcuMismatch, {optionPath, info.chipName, taskPath, task.chipName});
    return kMcuMismatch;
  }
  return 0;
}

}  // namespace mintor
