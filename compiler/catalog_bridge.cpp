#include "catalog_bridge.h"

#include <cerrno>
#include <vector>

#include "catalog/modcatalog.h"
#include "platform/text.h"

namespace brisbc::catalog {

namespace {
// The catalog writes its texts into caller buffers of 4096 bytes.
constexpr std::size_t kTypeTextBuffer = 4096;
constexpr std::size_t kDefinitionBuffer = 4096;
int g_listsError = 0;  // errno of the first list that could not be written
}  // namespace

void InitialGlobalList() { ::InitialGlobalList(); }

void SaveRunTimeList() {
  // The export has no result; errno tells whether every list was written.
  errno = 0;
  ::SaveRunTimeList();
  g_listsError = errno;
}

void FreeRunTimeEventList() { ::FreeRunTimeEventList(); }

bool ListsSaved() { return g_listsError == 0; }
int ListsSaveError() { return g_listsError; }

std::int32_t GetVariableDefine(const std::string& name, std::string& typeText) {
  // Asked at almost every name: a buffer on the stack, not one allocated and cleared per call.
  char buffer[kTypeTextBuffer];
  buffer[0] = '\0';
  const std::int32_t result = ::GetVariableDefine(name.c_str(), buffer);
  buffer[kTypeTextBuffer - 1] = '\0';
  typeText = result == kDone ? std::string(buffer) : std::string();
  return result;
}

std::int32_t WriteGlobalDefine(const std::string& text) { return ::WriteGlobalDefine(text.c_str()); }
std::int32_t WriteFunctionName(const std::string& name) { return ::WriteFunctionName(name.c_str()); }

}  // namespace brisbc::catalog

namespace brisbc::catalog {

std::int32_t GetArgDefine(const std::string& moduleName, const std::string& callText, std::string& definition) {
  char buffer[kDefinitionBuffer];
  buffer[0] = '\0';
  const std::int32_t result = ::GetArgDefine(moduleName.c_str(), callText.c_str(), buffer);
  buffer[kDefinitionBuffer - 1] = '\0';
  definition = result == kDone ? std::string(buffer) : std::string();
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

namespace brisbc::catalog {

namespace {
// The catalog writes expansions of any length up to its 4096-byte limit.
constexpr std::size_t kCallTextBuffer = 4096;
}  // namespace

MethodText GetMethodFunctionEx2(const std::string* moduleName, const std::string& callText, const std::string& target,
                                const std::int32_t* typeList, std::int32_t id, const std::string* signs) {
  std::vector<char> buffer(kCallTextBuffer, '\0');
  MethodText r;
  r.result = ::GetMethodFunctionEx2(moduleName ? moduleName->c_str() : nullptr, callText.c_str(), target.c_str(),
                                    typeList, id, buffer.data(), &r.typeId, signs ? signs->c_str() : nullptr);
  buffer.back() = '\0';
  r.text = buffer.data();
  return r;
}

std::vector<std::string> GetParamCheck(const std::string& moduleName, const std::string& function) {
  std::vector<char> buffer(kDefinitionBuffer, '\0');
  std::vector<std::string> words;
  if (::GetParamCheck(moduleName.c_str(), function.c_str(), buffer.data()) != kDone) return words;
  buffer.back() = '\0';
  // Split as the catalog reads the entry: at each comma, repeated ones as one.
  std::string_view rest = buffer.data();
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    if (comma != 0) words.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return words;
}

bool IsOptionListArgument(const std::string& function, std::size_t position) {
  return ::IsOptionListArgument(function.c_str(), static_cast<std::int32_t>(position)) == 1;
}

MethodText GetMethodFunctionEx3(const std::string& moduleName, const std::string& method,
                                const std::vector<std::string>& arguments, const std::string& target,
                                const std::int32_t* typeList, std::int32_t id) {
  std::vector<const char*> texts;
  for (const std::string& a : arguments) texts.push_back(a.c_str());
  std::vector<char> buffer(kCallTextBuffer, '\0');
  MethodText r;
  r.result = ::GetMethodFunctionEx3(moduleName.c_str(), method.c_str(), texts.data(),
                                    static_cast<std::int32_t>(texts.size()), target.c_str(), typeList, id,
                                    buffer.data(), &r.typeId);
  buffer.back() = '\0';
  r.text = buffer.data();
  return r;
}

std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, const std::string& commandText,
                             const std::string& typeText) {
  const std::u16string command = plat::Utf8ToUtf16(commandText);
  const std::u16string types = plat::Utf8ToUtf16(typeText);
  return ::CreateDebugInfo(id, kind, command.c_str(), types.c_str());
}

}  // namespace brisbc::catalog
