// The compiler's only door into the module catalog: the exports that one
// compile calls, with the catalog's 8-bit strings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace brisbc::catalog {

constexpr std::int32_t kDone = 1;
constexpr std::int32_t kNoSuchMethod = 2012;
constexpr std::int32_t kNoSuchEvent = 2013;
// The codes of a call or event whose arguments do not fit their definition.
inline bool IsArgumentError(std::int32_t r) { return (r >= 2003 && r <= 2010) || r == 2021; }

void InitialGlobalList();
void SaveRunTimeList();
// False when the catalog told that a list file of the last save was not written.
bool ListsSaved();
int ListsSaveError();  // the reason (an errno value) when they were not
void FreeRunTimeEventList();
// 1 with the type name of a System variable in `typeText`; a catalog code otherwise.
std::int32_t GetVariableDefine(const std::string& name, std::string& typeText);
std::int32_t WriteGlobalDefine(const std::string& text);

}  // namespace brisbc::catalog

namespace brisbc::catalog {
std::int32_t WriteFunctionName(const std::string& name);
// 1 with the argument definition of a System function (possibly empty); a catalog code otherwise.
std::int32_t GetArgDefine(const std::string& moduleName, const std::string& callText, std::string& definition);
}  // namespace brisbc::catalog

namespace brisbc::catalog {
std::int32_t WritePeripheralName(const std::string& typeName, const std::string& name, std::uint16_t id);
std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length);
// 1 with the C function name of an event procedure; a catalog code and an empty name otherwise.
// A null `eventName` asks without an event name.
std::int32_t GetEventFunction(const std::string& typeName, const std::string& instanceName,
                              const std::string* eventName, std::int32_t id, std::string& functionName);

// The C text of a method call (a System call when `moduleName` is null) and
// the catalog type id of its value (-1 without one).
struct MethodText {
  std::int32_t result = 0;
  std::string text;
  std::int32_t typeId = -1;
};
MethodText GetMethodFunctionEx2(const std::string* moduleName, const std::string& callText, const std::string& target,
                                const std::int32_t* typeList, std::int32_t id, const std::string* signs);
// The typeof words of the [Param Check] entry of a module's method or a
// System function (module "System"), one per argument; none without an entry.
std::vector<std::string> GetParamCheck(const std::string& moduleName, const std::string& function);
// Whether the System function's argument at `position` is an option list.
bool IsOptionListArgument(const std::string& function, std::size_t position);
// The same for a peripheral method whose arguments are given one by one.
MethodText GetMethodFunctionEx3(const std::string& moduleName, const std::string& method,
                                const std::vector<std::string>& arguments, const std::string& target,
                                const std::int32_t* typeList, std::int32_t id);
// Records how the debug terminal shows or reads the bytes of one debug statement.
std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, const std::string& commandText,
                             const std::string& typeText);
}  // namespace brisbc::catalog
