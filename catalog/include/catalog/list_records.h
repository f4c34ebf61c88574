// The records of the global lists of a compile, as the IDE and the motion
// editor read them back. Name fields hold 8-bit text (low bytes of UTF-16).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace catalog {

enum ListType : std::int32_t {
  kRunTimeEventList = 0,
  kEventGroupList = 1,
  kGlobalDefineList = 2,
  kFunctionNameList = 3,
  kDebugInfoList = 4,
  kRomDataList = 5,
  kPeripheralNameList = 6,
  kKeywordList = 7,
};

// Widths of the fixed fields in the files, terminating zero included.
inline constexpr std::size_t kModuleTypeNameWidth = 128;
inline constexpr std::size_t kEventFunctionNameWidth = 256;
inline constexpr std::size_t kInstanceNameWidth = 256;
inline constexpr std::size_t kPeripheralNameWidth = 64;
inline constexpr std::size_t kTextRecordUnits = 2048;   // lists 2 and 3: 2047 units of text
inline constexpr std::size_t kDebugTextMaxUnits = 8191; // debug texts and keywords
inline constexpr std::size_t kRomDataSize = 256;

struct RunTimeEventRecord {            // list 0
  std::string moduleTypeName;
  std::string eventFunctionName;       // "_M%dE%d()"
  std::string instanceName;
  std::uint16_t eventNumber = 0;
  std::uint16_t eventGroup = 0;
  std::uint8_t moduleId = 0;
  std::uint8_t eventCount = 0;
  std::uint16_t groupMask = 0;
  bool operator==(const RunTimeEventRecord&) const = default;
};

struct EventGroupRecord {              // list 1
  std::string moduleTypeName;
  std::string eventFunctionPrefix;
  std::string instanceName;
  std::uint16_t firstEventNumber = 0;
  std::uint16_t moduleId = 0;
  std::array<std::uint32_t, 8> eventFlags{};
  // Sets flag k for k from 0 to 7; other numbers set nothing.
  void SetEventFlag(int k) {
    if (k >= 0 && k < 8) eventFlags[static_cast<std::size_t>(k)] = 1;
  }
  bool operator==(const EventGroupRecord&) const = default;
};

struct TextRecord {                    // lists 2, 3 and 7
  std::u16string text;
  bool operator==(const TextRecord&) const = default;
};

struct DebugInfoRecord {               // list 4
  std::uint16_t debugId = 0;
  std::int32_t kind = 0;
  std::u16string command;
  std::u16string dataType;
  bool operator==(const DebugInfoRecord&) const = default;
};

struct RomDataRecord {                 // list 5
  std::uint8_t address = 0;
  // Held apart: inline, its bytes would widen every record of every list.
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(kRomDataSize);
  std::uint8_t length = 0;
  bool operator==(const RomDataRecord&) const = default;
};

struct PeripheralNameRecord {          // list 6
  std::string name;
  std::string moduleTypeName;
  std::uint16_t id = 0;
  bool operator==(const PeripheralNameRecord&) const = default;
};

using ListRecord = std::variant<RunTimeEventRecord, EventGroupRecord, TextRecord, DebugInfoRecord,
                                RomDataRecord, PeripheralNameRecord>;

// True when a record of this kind belongs in a list of this type.
bool RecordFitsList(std::int32_t listType, const ListRecord& record);

}  // namespace catalog
