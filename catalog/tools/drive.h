// modcat commands that drive modcatalog's exports from the shell.
#pragma once
#include <string>
#include <vector>

namespace modcat {

// Each takes the arguments after the command word and returns the exit status.
int CallCommand(const std::vector<std::string>& args);
int EventCommand(const std::vector<std::string>& args);
int VariableCommand(const std::vector<std::string>& args);
int ArgDefineCommand(const std::vector<std::string>& args);
int DebugCreateCommand(const std::vector<std::string>& args);
int DebugLoadCommand(const std::vector<std::string>& args);

}  // namespace modcat
