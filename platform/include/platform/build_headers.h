// The headers the final C file of a build includes, from the installation's
// Include folder: the compiler's C and the event-OS source agree on them.
#pragma once
#include <string>
#include <vector>

namespace plat {

// The target header the final C file always includes first.
inline constexpr const char* kTargetHeader = "_Header16.H";

// The target header, then every other plain, writable "*.h" of the Include
// folder under `programFolder`, sorted by name.
std::vector<std::string> BuildHeaderNames(const std::string& programFolder);

}  // namespace plat
