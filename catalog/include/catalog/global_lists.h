// The seven process-global lists of one compile (types 0 to 6) and the
// operations that feed, save and free them.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "catalog/ex_ptr_list.h"

namespace catalog {

// The order in which the global lists are set up and saved.
inline constexpr std::array<std::int32_t, 7> kGlobalListOrder = {0, 1, 6, 2, 3, 4, 5};

// The global list of a type from 0 to 6, or null for any other type.
CExPtrList* GlobalList(std::int32_t listType);
// Held by every operation below, so that a reader on another thread (the
// motion editor's) never sees a list half changed.
std::mutex& GlobalListsMutex();

// Gives every global list its type and its path in the temporary folder.
void InitialGlobalLists();

// Writers: 1, or 2020 when the text or name does not fit its record. The
// record takes the text itself.
std::int32_t WriteGlobalDefine(std::u16string text);
std::int32_t WriteFunctionName(std::u16string name);
std::int32_t WritePeripheralName(std::string_view typeName, std::string_view name, std::int32_t nameLength,
                                 std::uint16_t id);
std::int32_t WriteROMData(std::uint8_t address, const std::uint8_t* data, std::uint8_t length);

// Frees list 5 and loads it from "~$$tmp.dat" in the temporary folder
// (a path the list already has stays): 1, or 2019 when it cannot be read whole.
std::int32_t LoadROMData();

// Saving reports its status as an errno value: 0 when every list was
// written, else the error of the first list that was not.
int SaveRunTimeLists();
int SaveGlobalList(std::int32_t listType);  // 0 to 6, or -1 for all seven

void FreeGlobalList(std::int32_t listType);  // 0 to 5, or -1 for those six
void FreeRunTimeEventLists();                // all seven

}  // namespace catalog
