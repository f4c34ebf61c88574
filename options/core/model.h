// OptionModel: one chip's configuration options as parsed from its chip
// configuration file, with the choices being edited and written.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "token.h"

namespace options {

// Limits of the model; a configuration line that would pass one is rejected.
inline constexpr std::size_t kMaxText = 127;  // characters of a name or description
inline constexpr std::size_t kMaxWarningText = 511;
inline constexpr std::size_t kMaxRegName = 19;
inline constexpr std::size_t kMaxRegDescription = 255;
inline constexpr std::size_t kMaxFpgaName = 255;
inline constexpr std::size_t kMaxExprTokens = 64;
inline constexpr std::size_t kMaxMiscDependencyTokens = 20;
inline constexpr std::size_t kMaxEvChips = 5;
inline constexpr std::size_t kMaxEvOptionBytes = 256;
inline constexpr std::size_t kMaxOptionBytes = 1024;
inline constexpr std::size_t kMaxLoadedOptionBytes = 1030;

enum OptionKind : int {
  kNonIoItem = 1,
  kIoItem = 2,
  kIo2Item = 3,
  kInternalItem = 7,
  kNonDisplay = 8,
};

enum MiscMode : int {
  kTypeInMode = 4,
  kNonTypeInMode = 5,
  kMultipleMode = 6,
};

enum ClockMode : std::uint8_t { kClockDivided = 0, kClock32K = 1, kClockExternal = 2 };

struct OptionSelection {
  std::uint16_t value = 0;
  std::string description;
  std::int32_t computed = 0;
  bool enabled = true;
  TokenList valueExpression;
  TokenList dependency;
};

struct BodyOption {
  std::string name;
  std::string description;
  std::uint16_t mask = 0;
  std::uint32_t offset = 0;
  int kind = kNonIoItem;
  std::int32_t selected = -1;
  std::int32_t internalValue = 0;
  int pinStart = -1;  // from '%' and digits in the name; -1 without
  int pinCount = 0;
  std::string pinTemplate;  // the name as written, kept by the pin expansion
  std::vector<OptionSelection> selections;
};

struct MiscSelection {
  std::int32_t minimum = 0;
  std::int32_t maximum = 0;
  std::string description;
  bool enabled = true;
  bool marked = false;  // the recovery library's own choice marks
  TokenList dependency;
};

struct MiscItem {
  int mode = kNonTypeInMode;
  std::string name;
  std::string description;
  std::string unit;
  std::int32_t value = 0;
  std::int32_t selected = 0;
  std::vector<MiscSelection> selections;
};

struct EvCodePair {
  std::uint16_t evValue = 0;
  std::uint16_t mcuValue = 0;
};

struct EvOption {
  std::string name;
  std::uint32_t offset = 0;
  std::uint16_t mask = 0;
  int kind = kNonIoItem;
  std::int32_t selectionCount = 0;
  int pinStart = -1;
  int pinCount = 0;
  int bitIndex = -1;  // the pin's bit, for per-pin options
  std::vector<EvCodePair> pairs;
};

struct EvChip {
  std::string name;
  std::uint8_t socket = 0;
  std::uint8_t id = 0;
  std::uint8_t version = 0;
  std::uint16_t type = 0;
  std::vector<std::uint8_t> optionBytes;  // at most kMaxEvOptionBytes
  std::vector<EvOption> options;
};

struct BankEntry {
  std::int32_t number = 0, start = 0, end = 0;
};

struct RegEntry {
  std::string name;
  std::int32_t address = 0;
  std::string description;
};

struct DisplayEntry {
  std::string name;
  std::string description;
  int kindOrMode = 0;
  bool misc = false;
  std::size_t index = 0;  // into the body options or the misc items
};

struct Area {
  bool present = false;
  std::uint32_t offset = 0, size = 0;
};

struct OptionModel {
  std::time_t configTime = 0;
  std::array<std::uint32_t, 4> fileVersions{};  // CFG major, minor, OPN major, minor of an option file
  std::vector<std::uint8_t> loadedOptionBytes;  // at most kMaxLoadedOptionBytes
  std::int32_t cfgMajor = 0, cfgMinor = 0;
  std::int32_t opnMajor = 0, opnMinor = 0;
  std::array<std::uint8_t, kMaxOptionBytes> optionBytes{};
  std::uint16_t optionSize = 0;
  std::int32_t releaseKind = 0;
  std::optional<std::string> optionText;  // the 62H record's body
  std::string warningText;
  std::map<std::uint32_t, std::string> warningTable;
  std::string chipName;
  std::uint32_t programOffset = 0, programSize = 0, optionOffset = 0;
  Area voice, remote;
  bool eedataPresent = false;
  std::array<std::uint32_t, 2> eedata{};
  std::vector<BodyOption> bodyOptions;
  std::vector<MiscItem> miscItems;
  std::vector<DisplayEntry> display;
  std::int32_t romStart = -1, romEnd = -1, romWidth = -1;
  std::int32_t stackDepth = -1;
  bool otpOnly = false;
  std::string fpgaName;
  std::int32_t fpgaNumber = -1;
  std::array<std::int32_t, 3> lcd{-1, -1, -1};
  std::vector<BankEntry> banks;
  std::vector<RegEntry> registers;
  std::vector<EvChip> evChips;  // at most kMaxEvChips
  std::uint16_t clockDivisor = 0;
  std::uint8_t crystalSelect = 0;
  std::uint8_t clockMode = kClockExternal;
  std::int32_t sysFreqSource = kClockExternal;
  std::int32_t socketFilter = 0;
  int errorCode = 0;
  std::string writeFailure;  // the platform writer's reason when the option file was not written
  int lineNumber = 0;  // the last configuration line read, for messages
  // The records the dependency lexer met last.
  const BodyOption* currentBody = nullptr;
  const MiscItem* currentMisc = nullptr;

  int EvChipCount() const { return static_cast<int>(evChips.size()) - 1; }

  // Option bytes as little-endian 16-bit fields under a mask.
  std::uint16_t LoadedCode(std::uint32_t offset, std::uint16_t mask) const;
  std::uint16_t CurrentCode(std::uint32_t offset, std::uint16_t mask) const;
  void WriteCode(std::uint32_t offset, std::uint16_t mask, std::uint16_t value);
};

// Option kind and misc mode keywords as the keyword table codes them; 0 for
// any other word.
int KeywordCode(std::string_view word);

// Names compare without regard to case.
BodyOption* FindBodyOption(OptionModel& model, std::string_view name);
const BodyOption* FindBodyOption(const OptionModel& model, std::string_view name);
const MiscItem* FindMiscItem(const OptionModel& model, std::string_view name);

// The selected selection of a body option: the one at its selected index,
// counting enabled selections only (all of them for I/O options); the first
// selection when the index has none; null without selections.
const OptionSelection* SelectedSelection(const BodyOption& option);
// The selection at a position counting every selection; null when none.
const OptionSelection* SelectionAt(const BodyOption& option, std::int32_t position);

}  // namespace options
