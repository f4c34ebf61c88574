// Stand-in for the module catalog while it is not part of the tree. It keeps
// no lists: it appends the name of every call (and its text argument) to the
// file named by BRISBC_STANDIN_LOG, knows the System variables listed in
// BRISBC_STANDIN_VARIABLES ("name=type;name=type"), and reports a failed list
// save when BRISBC_STANDIN_SAVE_FAILS is set. It knows no module: an event
// asked of it is missing (2013). System functions and their answers come from
// BRISBC_STANDIN_SYSTEM, one per line: "name|argument definition|result|type
// id|C text" (a bar inside brackets of the definition belongs to it); a call
// of any other name gets 2012.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "catalog/modcatalog.h"

namespace {

void Log(const std::string& line) {
  const char* path = std::getenv("BRISBC_STANDIN_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

struct SystemEntry {
  std::string definition;
  std::int32_t result = 2012;
  std::int32_t typeId = -1;
  std::string text;
};

// The entry of the function a call text names (up to its "(").
bool FindSystemEntry(const char* callText, SystemEntry& entry) {
  const char* list = std::getenv("BRISBC_STANDIN_SYSTEM");
  if (!list) return false;
  std::string name = callText;
  name = name.substr(0, name.find('('));
  const std::string lines = list;
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    std::string fields[5];
    std::size_t at = start;
    for (int i = 0; i < 5; ++i) {
      std::size_t bar = i < 4 ? lines.find('|', at) : end;
      // A bar inside brackets separates the words of a choice, not fields.
      for (std::size_t open = lines.find('[', at); i == 1 && open < bar && bar != std::string::npos;
           open = lines.find('[', bar))
        bar = lines.find('|', lines.find(']', open));
      const std::size_t stop = bar == std::string::npos || bar > end ? end : bar;
      fields[i] = lines.substr(at, stop - at);
      at = stop < end ? stop + 1 : end;
    }
    if (strcasecmp(fields[0].c_str(), name.c_str()) == 0) {
      entry.definition = fields[1];
      entry.result = std::atoi(fields[2].c_str());
      entry.typeId = std::atoi(fields[3].c_str());
      entry.text = fields[4];
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" {

void InitialGlobalList(void) { Log("InitialGlobalList"); }
void SaveRunTimeList(void) {
  Log("SaveRunTimeList");
  // As the catalog does: errno is 0 when every list file was written.
  errno = std::getenv("BRISBC_STANDIN_SAVE_FAILS") ? EACCES : 0;
}
void FreeRunTimeEventList(void) { Log("FreeRunTimeEventList"); }

std::int32_t WriteGlobalDefine(const char* text) {
  Log(std::string("WriteGlobalDefine ") + text);
  return 1;
}

std::int32_t WriteFunctionName(const char* name) {
  Log(std::string("WriteFunctionName ") + name);
  return 1;
}

std::int32_t GetArgDefine(const char* moduleName, const char* callText, char* definition) {
  Log(std::string("GetArgDefine ") + moduleName + " " + callText);
  definition[0] = '\0';
  SystemEntry entry;
  if (!FindSystemEntry(callText, entry)) return 2012;
  std::snprintf(definition, 4096, "%s", entry.definition.c_str());
  return 1;
}

std::int32_t GetMethodFunctionEx2(const char* moduleName, const char* callText, const char* target,
                                  const std::int32_t* typeList, std::int32_t moduleId, char* out,
                                  std::int32_t* returnType, const char* signs) {
  std::string line = std::string("GetMethodFunctionEx2 ") + (moduleName ? moduleName : "(null)") + " " + callText +
                     " target=" + target + " id=" + std::to_string(moduleId) + " signs=" + (signs ? signs : "(null)") +
                     " types=";
  for (int i = 0; i < 15; ++i) line += (i ? "," : "") + std::to_string(typeList[i]);
  Log(line);
  out[0] = '\0';
  SystemEntry entry;
  if (moduleName || !FindSystemEntry(callText, entry)) return 2012;
  *returnType = entry.typeId;
  std::snprintf(out, 4096, "%s", entry.text.c_str());
  return entry.result;
}

std::int32_t IsOptionListArgument(const char*, std::int32_t) { return 0; }

// The stand-in's functions check no argument types.
std::int32_t GetParamCheck(const char*, const char*, char* types) {
  types[0] = '\0';
  return 2012;
}

std::int32_t GetMethodFunctionEx3(const char* moduleName, const char* methodName, const char* const* arguments,
                                  std::int32_t argumentCount, const char* target, const std::int32_t* typeList,
                                  std::int32_t moduleId, char* out, std::int32_t*) {
  std::string line = std::string("GetMethodFunctionEx3 ") + moduleName + " " + methodName + " [";
  for (std::int32_t i = 0; i < argumentCount; ++i) line += (i ? "|" : "") + std::string(arguments[i]);
  line += "] target=" + std::string(target) + " id=" + std::to_string(moduleId) + " types=";
  for (int i = 0; i < 15; ++i) line += (i ? "," : "") + std::to_string(typeList[i]);
  Log(line);
  out[0] = '\0';
  return 2012;
}

std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, const char16_t* commandText,
                             const char16_t* dataTypeText) {
  const auto narrow = [](const char16_t* text) {
    std::string s;
    for (; *text; ++text) s += static_cast<char>(*text);
    return s;
  };
  Log("CreateDebugInfo " + std::to_string(id) + " " + std::to_string(kind) + " " + narrow(commandText) + " | " +
      narrow(dataTypeText));
  return 1;
}

std::int32_t WritePeripheralName(const char* typeName, const char* name, std::int32_t nameLength, std::uint16_t id) {
  Log(std::string("WritePeripheralName ") + typeName + " " + std::string(name, static_cast<std::size_t>(nameLength)) +
      " " + std::to_string(id));
  return 1;
}

std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length) {
  std::string line = "WriteROMData " + std::to_string(address);
  char hex[4];
  for (int i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, " %02X", data[i]);
    line += hex;
  }
  Log(line);
  return 1;
}

std::int32_t GetEventFunction(const char* typeName, const char* instanceName, const char* eventName, std::int32_t id,
                              char* functionName) {
  Log(std::string("GetEventFunction ") + typeName + " " + instanceName + " " + (eventName ? eventName : "(null)") +
      " " + std::to_string(id));
  functionName[0] = '\0';
  return 2013;
}

std::int32_t GetVariableDefine(const char* name, char* typeText) {
  Log(std::string("GetVariableDefine ") + name);
  typeText[0] = '\0';
  const char* list = std::getenv("BRISBC_STANDIN_VARIABLES");
  std::string entries = list ? list : "";
  std::size_t start = 0;
  while (start <= entries.size()) {
    std::size_t end = entries.find(';', start);
    if (end == std::string::npos) end = entries.size();
    const std::string entry = entries.substr(start, end - start);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos && strcasecmp(entry.substr(0, eq).c_str(), name) == 0) {
      std::strcpy(typeText, entry.substr(eq + 1).c_str());
      return 1;
    }
    start = end + 1;
  }
  return 2034;
}

}  // extern "C"
