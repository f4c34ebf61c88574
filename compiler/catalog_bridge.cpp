#include "catalog_bridge.h"

#include <vector>

// The exports of modcatalog as it declares them.
extern "C" {
void InitialGlobalList(void);
void SaveRunTimeList(void);
void FreeRunTimeEventList(void);
std::int32_t GetVariableDefine(const char* name, char* typeText);
std::int32_t WriteGlobalDefine(const char* text);
std::int32_t WriteFunctionName(const char* name);
std::int32_t GetArgDefine(const char* moduleName, const char* callText, char* definition);
std::int32_t WritePeripheralName(const char* typeName, const char* name, std::int32_t nameLength, std::uint16_t id);
std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length);
std::int32_t GetEventFunction(const char* typeName, const char* instanceName, const char* eventName, std::int32_t id,
                              char* functionName);
// Status of the last SaveRunTimeList: 1 when every list file was written.
// Optional: a catalog without it is taken to have saved its lists.
std::int32_t GetSaveListResult(void) __attribute__((weak));
}

namespace brisbc::catalog {

namespace {
// The catalog copies a System variable's type text into the caller's buffer;
// type texts are short words, the buffer leaves ample room.
constexpr std::size_t kTypeTextBuffer = 1024;
// An argument definition holds at most 4095 characters.
constexpr std::size_t kDefinitionBuffer = 4096;
}  // namespace

void InitialGlobalList() { ::InitialGlobalList(); }
void SaveRunTimeList() { ::SaveRunTimeList(); }
void FreeRunTimeEventList() { ::FreeRunTimeEventList(); }

bool ListsSaved() { return ::GetSaveListResult == nullptr || ::GetSaveListResult() == kDone; }

std::int32_t GetVariableDefine(const std::string& name, std::string& typeText) {
  std::vector<char> buffer(kTypeTextBuffer, '\0');
  const std::int32_t result = ::GetVariableDefine(name.c_str(), buffer.data());
  buffer.back() = '\0';
  typeText = result == kDone ? std::string(buffer.data()) : std::string();
  return result;
}

std::int32_t WriteGlobalDefine(const std::string& text) { return ::WriteGlobalDefine(text.c_str()); }
std::int32_t WriteFunctionName(const std::string& name) { return ::WriteFunctionName(name.c_str()); }

}  // namespace brisbc::catalog

namespace brisbc::catalog {

std::int32_t GetArgDefine(const std::string& moduleName, const std::string& callText, std::string& definition) {
  std::vector<char> buffer(kDefinitionBuffer, '\0');
  const std::int32_t result = ::GetArgDefine(moduleName.c_str(), callText.c_str(), buffer.data());
  buffer.back() = '\0';
  definition = result == kDone ? std::string(buffer.data()) : std::string();
  return result;
}

}  // namespace brisbc::catalog

namespace brisbc::catalog {

namespace {
// The C name of an event function is short ("__M31E_8_H()"); the buffer is
// the one the event procedure keeps for it.
constexpr std::size_t kEventNameBuffer = 4096;
}  // namespace

std::int32_t WritePeripheralName(const std::string& typeName, const std::string& name, std::uint16_t id) {
  return ::WritePeripheralName(typeName.c_str(), name.c_str(), static_cast<std::int32_t>(name.size()), id);
}

std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length) {
  return ::WriteROMData(address, data, length);
}

std::int32_t GetEventFunction(const std::string& typeName, const std::string& instanceName,
                              const std::string* eventName, std::int32_t id, std::string& functionName) {
  std::vector<char> buffer(kEventNameBuffer, '\0');
  const std::int32_t result = ::GetEventFunction(typeName.c_str(), instanceName.c_str(),
                                                 eventName ? eventName->c_str() : nullptr, id, buffer.data());
  buffer.back() = '\0';
  functionName = result == kDone ? std::string(buffer.data()) : std::string();
  return result;
}

}  // namespace brisbc::catalog
