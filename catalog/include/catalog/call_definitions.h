// The parsed [Arg Define] entries of "System": one record per bus statement
// definition, and one per parameter item of every System function.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/module.h"

namespace catalog {

// Room in a record: a definition that needs more is refused, never cut.
inline constexpr std::size_t kCallDefSlots = 10;
inline constexpr std::size_t kSizeLetterPlaces = 10;

struct BusParamSlot {
  std::int32_t isPlain = 0;
  std::int32_t hasFlagSpec = 0;
  std::u16string paramName;
  std::u16string flagSpec;     // non-empty: the argument may carry "\flag"
  std::int32_t isDefined = 0;  // 1 where the definition lists a parameter
  std::int32_t paramTypeCode = 0;
};

struct FormatterSlot {
  std::u16string typeName;   // "INT", "STRING", "ARRAY", "%SKIP", "%REP" ...
  std::u16string countSpec;  // non-empty: an item of this type may carry "\count"
  std::int32_t braced = 0;
  std::int32_t typeCode = 0;  // 5 INT, 10 STRING, 11 ARRAY, -1 other; 0 ends the list
  std::int32_t filled = 0;
};

struct BusCallDef {
  std::u16string name;  // the statement, e.g. "SEROUT"
  std::int32_t plainParamCount = 0;
  std::array<BusParamSlot, kCallDefSlots> params{};
  std::array<FormatterSlot, kCallDefSlots> formatters{};
};

struct SystemParamDef {
  std::u16string name;      // the function; empty in the placeholder of a choice item
  std::u16string typeWord;  // upper case, or one choice of a choice list
  std::int32_t hasSizeSuffix = 0;
  std::int32_t fromChoice = 0;
  std::array<char, kSizeLetterPlaces> sizeLetters{};  // accepted "\x" letters, upper case
  std::int32_t typeId = -1;
  std::int32_t isBare = 0;
  std::int32_t argNumber = 0;  // running item number over all entries, from 1
  std::u16string function;     // the entry the record belongs to, also for a placeholder
};

struct SystemParamLists {
  std::vector<SystemParamDef> params;   // one per item; a placeholder for a choice item
  std::vector<SystemParamDef> choices;  // every choice of every choice item
};

enum class BusFamily { kI2C, kSerial };

// The [Arg Define] entries whose names begin "I2C" or "SER", in definition
// order. Returns 1, or 2014 when an entry has more parameters or formatter
// types than a record holds.
std::uint32_t ParseBusCallDefs(const CModule& system, BusFamily family, std::vector<BusCallDef>& defs);

// Every [Arg Define] entry that is not a bus statement. Returns 1; 2027 when a
// choice holds a space; 2014 when a braced item lists more size letters than
// a record holds. On failure the lists are empty.
std::uint32_t ParseSystemParamDefs(const CModule& system, SystemParamLists& lists);

}  // namespace catalog
