// Stand-in for the module catalog while it is not part of the tree. It keeps
// no lists: it appends the name of every call (and its text argument) to the
// file named by BRISBC_STANDIN_LOG, knows the System variables listed in
// BRISBC_STANDIN_VARIABLES ("name=type;name=type"), and reports a failed list
// save when BRISBC_STANDIN_SAVE_FAILS is set. It knows no module: an event
// asked of it is missing (2013).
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
  return 2012;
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
