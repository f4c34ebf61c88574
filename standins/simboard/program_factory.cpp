#include "program_factory.h"

#include <fstream>
#include <iterator>

#include "debug_script.h"

namespace simboard {

ProgramFactory MakeProgramFactory(const BoardOptions& options, std::string& error) {
  if (options.scriptPath.empty()) return [](const std::vector<std::uint8_t>&) { return nullptr; };
  std::ifstream in(options.scriptPath, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + options.scriptPath;
    return nullptr;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto events = ParseDebugScript(text, error);
  if (!events) {
    error = options.scriptPath + ": " + error;
    return nullptr;
  }
  return [events = std::move(*events)](const std::vector<std::uint8_t>&) -> std::unique_ptr<BoardProgram> {
    return std::make_unique<ScriptProgram>(events);
  };
}

}  // namespace simboard
