// The compiler's only door into the module catalog: the exports that one
// compile calls, with the catalog's 8-bit strings.
#pragma once
#include <cstdint>
#include <string>

namespace brisbc::catalog {

constexpr std::int32_t kDone = 1;

void InitialGlobalList();
void SaveRunTimeList();
// False when the catalog told that a list file of the last save was not written.
bool ListsSaved();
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
