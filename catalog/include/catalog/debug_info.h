// The debug information of a compile: records in global list 4, written by the
// compiler, and look-up tables by debug id, filled by a load and read by the
// IDE's debug terminal and the motion editor (also from a worker thread).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace catalog {

// Appends a record to list 4: 1, or 2020 when a text exceeds 8191 units.
std::int32_t CreateDebugInfo(std::uint16_t id, std::int32_t kind, std::u16string_view command,
                             std::u16string_view dataType);

// Empties list 4 and loads "debug.tmp" from the folder of `path` (the
// temporary folder when it is empty), then enters every record into the
// tables; with `freeRecords` the records are freed afterwards. 1, or 2019
// when the file cannot be opened or ends early (complete records still count).
std::int32_t LoadDebugInfoEx(bool freeRecords, const std::string& path);
// The IDE's loader: the temporary folder, a path that list 4 already has stays.
std::int32_t LoadDebugInfoFromTemp(bool freeRecords);

// The text of an id (kind 0 and an empty text for an id never loaded). A
// returned text stays valid until a load replaces that id's entry, and on the
// calling thread at least until its next call of the same function.
const char16_t* GetDebugCommand(std::uint16_t id, std::int32_t* kind);
const char16_t* GetDebugDataType(std::uint16_t id);

// The UTF-16 units of every text the tables hold: what the store costs.
std::size_t DebugTextUnits();

}  // namespace catalog
