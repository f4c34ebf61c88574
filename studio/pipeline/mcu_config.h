// CMCUConfig: the IDE's description of the target microcontroller, read from
// the chip configuration file (<chip>.CFG in the toolchain's Bin folder) at
// every Compile and Build. A build uses its EEPROM-data mode; the rest is
// kept as the chip's description.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cfg_reader.h"
#include "ram_map.h"

namespace studio {

// Load results; 4 and 8 are added to 0.
enum McuLoadStatus : std::int32_t {
  kMcuLoaded = 0,
  kMcuNoRom = 4,         // the ROM line is missing or incomplete
  kMcuNoStack = 8,       // the STACK line is missing
  kMcuBadRegister = 16,  // a REG line did not read; no registers are kept
  kMcuNoFile = 64,       // missing, damaged or not descrambled
  kMcuBadText = 255,     // no [Version] header, or no [PROGRAM] after it
};

// The longest register name and bit text a chip file may hold.
inline constexpr std::size_t kRegisterNameMax = 19;
inline constexpr std::size_t kRegisterBitsMax = 107;

struct McuRegister {
  std::string name;
  std::uint16_t address = 0;
  cfg::RegisterBits bits;  // bit 0 to 7, each possibly absent
};

// What a load reads from the file, with the values before any load.
struct McuDescription {
  std::int32_t voicePresent = 0;
  std::int32_t voiceValue = 0;
  std::int32_t lcdPresent = 0;
  std::array<std::uint16_t, 2> lcdValues{};
  std::int32_t fpgaPresent = 0;
  std::string fpgaName;
  std::uint16_t fpgaValue = 0;
  std::int32_t remotePresent = 0;
  std::int32_t remoteValue = 0;
  std::int32_t otpOnly = 0;
  std::int32_t padAndRegInit = 0;
  std::int32_t eepromDataMode = -1;
  std::uint32_t eepromDataThird = 0;
  std::array<std::uint16_t, 16> evChipIds{};
  QStringList conversionNames;
  CRamMap ramMap;
  std::vector<McuRegister> registers;
  QString optionToolName = QStringLiteral("TRELLIS32.EXE");
  std::uint16_t romStart = 0, romEnd = 0, romBitWidth = 0;
  std::uint16_t stackDepth = 0;
  std::array<std::uint16_t, 2> eepromDataValues{};
  std::uint32_t highestBank = 0;
  std::uint16_t version = 0;
  std::uint32_t versionNumber = 2;

  McuDescription() { evChipIds.fill(0xFFFF); }
};

class CMCUConfig {
 public:
  CMCUConfig() = default;

  // binFolder/<chip>.CFG; empty for a chip name that is no plain file name.
  static QString GetConfigPath(const QString& chipName, const QString& binFolder);

  // Reads the chip's file; returns and keeps the load status. A load that
  // fails before the [PROGRAM] section keeps the description of the last one.
  std::int32_t Load(const QString& chipName, const QString& binFolder);

  void FreeRegisterList() { d_.registers.clear(); }

  std::optional<std::int32_t> LoadStatus() const { return loadStatus_; }
  const QString& ChipName() const { return chipName_; }
  std::int32_t EepromDataMode() const { return d_.eepromDataMode; }
  const McuDescription& Description() const { return d_; }

 private:
  std::int32_t ReadPlainText(std::FILE* file);

  std::optional<std::int32_t> loadStatus_;
  QString chipName_;
  McuDescription d_;
};

}  // namespace studio
