// The C exports of modcatalog: narrow/wide conversion and caller buffers
// around the catalog code.
#include "catalog/modcatalog.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "catalog/debug_info.h"
#include "catalog/event_translation.h"
#include "catalog/global_lists.h"
#include "catalog/method_call.h"
#include "catalog/string_parser.h"
#include "catalog/system_lookups.h"
#include "platform/text.h"

namespace {

// Null pointers become empty views, so every export that takes its names through these accepts a
// null text and treats it as empty.
std::string_view Narrow(const char* text) { return text ? std::string_view(text) : std::string_view(); }

std::u16string_view Wide(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Every caller buffer holds 4096 bytes; the texts put here were checked to fit.
void CopyOut(char* buffer, std::u16string_view text) {
  // With no buffer the text is dropped, but the caller still gets the result code.
  if (!buffer) return;
  // Each character's low byte, as NarrowCopy keeps it, written in place.
  for (const char16_t c : text) *buffer++ = static_cast<char>(c & 0xFF);
  *buffer = '\0';
}

// Copies the translated text only when the translation produced one; otherwise the caller's buffer
// is left as it was, and the result code is passed back unchanged either way.
std::int32_t Deliver(const catalog::CallText& call, char* out) {
  if (call.out) CopyOut(out, *call.out);
  return call.result;
}

}  // namespace

extern "C" {

// The module name stays narrow, while the call text is widened with each byte taken as signed, so
// a byte such as 0xE9 arrives as 0xFFE9.
std::int32_t GetMethodFunction(const char* moduleName, const char* callText, std::int32_t moduleId, char* out) {
  return Deliver(catalog::TranslateMethodCall(Narrow(moduleName), catalog::WidenCopy(callText), moduleId), out);
}

// The last parameter is unnamed and never read; the target is widened like the call text, and
// returnType is passed through for the translation to fill.
std::int32_t GetMethodFunctionEx(const char* moduleName, const char* callText, const char* target,
                                 std::int32_t moduleId, char* out, std::int32_t* returnType, const char*) {
  return Deliver(catalog::TranslateMethodCallEx(Narrow(moduleName), catalog::WidenCopy(callText),
                                                catalog::WidenCopy(target), moduleId, returnType),
                 out);
}

std::int32_t GetMethodFunctionEx2(const char* moduleName, const char* callText, const char* target,
                                  const std::int32_t* typeList, std::int32_t moduleId, char* out,
                                  std::int32_t* returnType, const char*) {
  return Deliver(catalog::TranslateMethodCallEx2(Narrow(moduleName), catalog::WidenCopy(callText),
                                                 catalog::WidenCopy(target), typeList, moduleId, returnType),
                 out);
}

std::int32_t GetMethodFunctionEx3(const char* moduleName, const char* methodName, const char* const* arguments,
                                  std::int32_t argumentCount, const char* target, const std::int32_t* typeList,
                                  std::int32_t moduleId, char* out, std::int32_t* returnType) {
  std::vector<std::u16string> wide;
  // A null argument array gives an empty list whatever argumentCount says, and a count of zero or
  // less gives one too.
  for (std::int32_t i = 0; arguments && i < argumentCount; ++i) wide.push_back(catalog::WidenCopy(arguments[i]));
  return Deliver(catalog::TranslateMethodArguments(Narrow(moduleName), catalog::WidenCopy(methodName), wide,
                                                   catalog::WidenCopy(target), typeList, moduleId, returnType),
                 out);
}

std::int32_t GetEventFunction(const char* typeName, const char* instanceName, const char* eventName, std::int32_t id,
                              char* functionName) {
  const auto event = catalog::TranslateEvent(Narrow(typeName), Narrow(instanceName), catalog::WidenCopy(eventName), id);
  // The function name is written only on result 1; on any other code the caller's buffer is
  // untouched.
  if (event.result == 1) CopyOut(functionName, event.functionName);
  return event.result;
}

void InitialGlobalList(void) { catalog::InitialGlobalLists(); }

std::int32_t WriteGlobalDefine(const char* text) { return catalog::WriteGlobalDefine(catalog::WidenCopy(text)); }

std::int32_t WriteFunctionName(const char* name) { return catalog::WriteFunctionName(catalog::WidenCopy(name)); }

std::int32_t WritePeripheralName(const char* typeName, const char* name, std::int32_t nameLength, std::uint16_t id) {
  return catalog::WritePeripheralName(Narrow(typeName), Narrow(name), nameLength, id);
}

std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length) {
  return catalog::WriteROMData(address, data, length);
}

std::int32_t LoadROMData(void) { return catalog::LoadROMData(); }

void SaveRunTimeList(void) {
  const int status = catalog::SaveRunTimeLists();
  // The export returns nothing, so the save status reaches the C caller only through errno.
  errno = status;
}

void SaveList(std::int32_t listType) {
  const int status = catalog::SaveGlobalList(listType);
  errno = status;
}

void FreeList(std::int32_t listType) { catalog::FreeGlobalList(listType); }

void FreeRunTimeEventList(void) { catalog::FreeRunTimeEventLists(); }

std::int32_t GetVariableDefine(const char* name, char* typeText) {
  std::u16string type;
  const std::int32_t result = catalog::GetVariableDefine(Narrow(name), type);
  // Unlike GetEventFunction, the buffer is written whatever the result, so even on 2034 or 2000 it
  // receives the look-up's text and at least a terminating zero.
  CopyOut(typeText, type);
  return result;
}

std::int32_t GetArgDefine(const char* moduleName, const char* callText, char* definition) {
  std::u16string text;
  const std::int32_t result = catalog::GetArgDefine(Narrow(moduleName), Narrow(callText), text);
  CopyOut(definition, text);
  return result;
}

std::int32_t GetParamCheck(const char* moduleName, const char* functionName, char* types) {
  std::u16string text;
  const std::int32_t result = catalog::GetParamCheck(Narrow(moduleName), Narrow(functionName), text);
  CopyOut(types, text);
  return result;
}

std::int32_t IsOptionListArgument(const char* functionName, std::int32_t position) {
  // The C caller gets 1 or 0, not a C++ bool.
  return catalog::IsOptionListArgument(catalog::WidenCopy(functionName), position) ? 1 : 0;
}

std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, const char16_t* commandText,
                             const char16_t* dataTypeText) {
  return catalog::CreateDebugInfo(id, kind, Wide(commandText), Wide(dataTypeText));
}

std::int32_t LoadDebugInfoEx(std::int32_t freeRecords, const char16_t* path) {
  // Any nonzero freeRecords counts as true; the UTF-16 path is converted to UTF-8 before the
  // catalog sees it.
  return catalog::LoadDebugInfoEx(freeRecords != 0, plat::Utf16ToUtf8(Wide(path)));
}

const char16_t* GetDebugCommand(std::uint16_t id, std::int32_t* kind) { return catalog::GetDebugCommand(id, kind); }

const char16_t* GetDebugDataType(std::uint16_t id) { return catalog::GetDebugDataType(id); }

catalog::CExPtrList* GetDebugInfoList(void) { return catalog::GlobalList(catalog::kDebugInfoList); }

}  // extern "C"
