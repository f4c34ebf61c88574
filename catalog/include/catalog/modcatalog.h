// The exported interface of the shared library modcatalog (libmodcatalog.so).
// Narrow texts are 8-bit: widened byte by byte (signed), narrowed by keeping
// the low byte of each unit. The four debug-information functions take and
// return UTF-16. Output buffers are the caller's, 4096 bytes; a result that
// would not fit is refused with 2021 and an empty text.
//
// SaveRunTimeList and SaveList return nothing; afterwards errno is 0 when
// every list was written, else the error of the first list that was not.
#pragma once
#include <cstdint>

namespace catalog {
class CExPtrList;
}

extern "C" {

std::int32_t GetMethodFunction(const char* moduleName, const char* callText, std::int32_t moduleId, char* out);
std::int32_t GetEventFunction(const char* typeName, const char* instanceName, const char* eventName, std::int32_t id,
                              char* functionName);
void FreeRunTimeEventList(void);
void SaveRunTimeList(void);
std::int32_t WriteGlobalDefine(const char* text);
std::int32_t WriteFunctionName(const char* name);
std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, const char16_t* commandText,
                             const char16_t* dataTypeText);
const char16_t* GetDebugCommand(std::uint16_t id, std::int32_t* kind);
catalog::CExPtrList* GetDebugInfoList(void);
const char16_t* GetDebugDataType(std::uint16_t id);
void SaveList(std::int32_t listType);
void FreeList(std::int32_t listType);
std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length);
std::int32_t LoadROMData(void);
void InitialGlobalList(void);
std::int32_t LoadDebugInfoEx(std::int32_t freeRecords, const char16_t* path);
std::int32_t GetMethodFunctionEx(const char* moduleName, const char* callText, const char* target,
                                 std::int32_t moduleId, char* out, std::int32_t* returnType, const char* signs);
std::int32_t GetArgDefine(const char* moduleName, const char* callText, char* definition);
std::int32_t GetVariableDefine(const char* name, char* typeText);
std::int32_t GetMethodFunctionEx2(const char* moduleName, const char* callText, const char* target,
                                  const std::int32_t* typeList, std::int32_t moduleId, char* out,
                                  std::int32_t* returnType, const char* signs);
// As GetMethodFunctionEx2 for a peripheral method, with the method's name and
// its arguments apart: `arguments` holds `argumentCount` C texts.
std::int32_t GetMethodFunctionEx3(const char* moduleName, const char* methodName, const char* const* arguments,
                                  std::int32_t argumentCount, const char* target, const std::int32_t* typeList,
                                  std::int32_t moduleId, char* out, std::int32_t* returnType);
// 1 when the System function's argument at `position` (from 0) is an option
// list, 0 otherwise.
std::int32_t IsOptionListArgument(const char* functionName, std::int32_t position);
// 1 with the [Param Check] entry of the module's method or System function
// `functionName` (its typeof words, one per argument, separated by commas);
// 2012 when the module has no entry for it, 2000 when its archive is missing.
std::int32_t GetParamCheck(const char* moduleName, const char* functionName, char* types);
std::int32_t WritePeripheralName(const char* typeName, const char* name, std::int32_t nameLength, std::uint16_t id);

}  // extern "C"
