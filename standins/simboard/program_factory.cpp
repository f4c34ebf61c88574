/*
 * Builds the closure the board calls with each loaded image to pick the program it runs. The
 * script is read and parsed once, here, so a bad script fails at start-up with its path in
 * `error`. A shared servo model is built from the option lists. The returned lambda prefers a
 * matching servo manager image from the Lib folder, falls back to the script, and otherwise
 * returns nullptr.
 */
#include "program_factory.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "debug_script.h"
#include "platform/binio.h"
#include "servo_image_match.h"
#include "servo_manager_program.h"

namespace simboard {

ProgramFactory MakeProgramFactory(const BoardOptions& options, std::string& error, PacketLog* log) {
  std::optional<std::vector<ScriptEvent>> events;
  if (!options.scriptPath.empty()) {
    std::string text;
    // Scripts longer than 16 MiB (16 << 20 bytes) are refused as unreadable.
    if (!plat::ReadTextFile(options.scriptPath, text, std::size_t{16} << 20)) {
      error = "cannot read the script " + options.scriptPath;
      return nullptr;
    }
    events = ParseDebugScript(text, error);
    if (!events) {
      error = options.scriptPath + ": " + error;
      return nullptr;
    }
  }
  auto model = std::make_shared<ServoModel>();
  for (std::size_t i = 0; i < options.servoModuleIds.size(); ++i) {
    ServoModule module;
    module.id = options.servoModuleIds[i];
    // Module i takes version i, or the last version when fewer versions are given: ids {1, 2, 3}
    // with versions {"a"} all get "a".
    module.version = options.servoVersions[std::min(i, options.servoVersions.size() - 1)];
    model->modules.push_back(module);
  }
  // The model and the alarms are shared by every program the factory makes, so module state lasts
  // across images, and an alarm that fires once (EndRequest erases it) stays gone.
  auto alarms = std::make_shared<std::vector<BoardOptions::Alarm>>(options.servoAlarms);
  const std::string lib = options.servoLibPath.empty() ? DefaultServoLibFolder() : options.servoLibPath;
  return [events = std::move(events), model, alarms, lib, log](
             const std::vector<std::uint8_t>& image) -> std::unique_ptr<BoardProgram> {
    // A servo image match wins over the script.
    if (auto servo = MatchServoImage(lib, image)) {
      if (log)
        log->Note("servo manager image " + servo->libImage + ", module ids " + std::to_string(servo->id0) + " and " +
                  std::to_string(servo->id1));
      return std::make_unique<ServoManagerProgram>(servo->kind == servoimage::ImageKind::Stop,
                                                   std::array<std::uint8_t, kServoModules>{servo->id0, servo->id1},
                                                   model, alarms, log);
    }
    // Each call copies the parsed events into a new ScriptProgram, so every image starts the
    // script afresh.
    if (events) return std::make_unique<ScriptProgram>(*events);
    return nullptr;
  };
}

}  // namespace simboard
