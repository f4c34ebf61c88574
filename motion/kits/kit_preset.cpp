/*
 * Loads the kit start values from the preset file in the program folder into two process-wide
 * tables and the caller's enable flags, and reads and writes that file's version-2 setting.
 * LoadKitPreset reads both modules' limits first, then each row of the kit's two sections, and
 * last pulls each start position back inside its module's limits, so the limits must be in place
 * before the rows are checked.
 */
#include "kits/kit_preset.h"

#include <optional>

#include "common/motion_paths.h"
#include "kits/kit_table.h"
#include "platform/ini.h"

namespace motion {
namespace {

// The servos' whole range: a limit outside it, on either side, is no limit
// and takes its default, so every position clamped to the limits lies in it.
constexpr int kLowestAccepted = 499;
constexpr int kHighestAccepted = 2500;

// A missing or non-numeric text gives no value and so the default, as does a number like 450 or
// 2600.
int LimitOrDefault(const std::string& file, const std::string& key, int defaultValue) {
  const auto value = LeadingInteger(QString::fromStdString(plat::ini::ReadString(file, "Limitation", key)));
  return value && *value >= kLowestAccepted && *value <= kHighestAccepted ? *value : defaultValue;
}

std::string PresetFile() { return ProgramFolderPath(QString::fromLatin1(kKitPresetFile)).toStdString(); }

void ReadRow(const std::string& file, const char* section, const char* key, int module, int row,
             KitEnableFlags& flags) {
  // Without the key, the text "1500,0" is parsed, which gives the same values a kit without
  // sections gets.
  QString value = QString::fromStdString(plat::ini::ReadString(file, section, key, "1500,0"));
  const QString position = SplitAtSeparator(value, QStringLiteral(","));
  if (auto p = LeadingInteger(position)) StartPositions()[module][row] = *p;
  if (value.isEmpty()) return;  // no comma: the flag stays as it was
  if (auto e = LeadingInteger(value)) {
    flags.enabled[module][row] = *e;
    // Any enabled row of module 1 sets this flag, and nothing here clears it, so it keeps whatever
    // the caller had set before.
    if (module == 1) flags.module1Enabled |= *e;
  }
}

}  // namespace

KitPositionLimits& PositionLimits() {
  static KitPositionLimits limits;
  return limits;
}

KitStartPositions& StartPositions() {
  static KitStartPositions positions{};
  return positions;
}

void LoadKitPreset(int kitIndex, KitEnableFlags& flags) {
  const std::string file = PresetFile();
  KitPositionLimits& limits = PositionLimits();
  for (int m = 0; m < 2; ++m) {
    const std::string suffix = std::to_string(m);
    limits.lowest[m] = LimitOrDefault(file, "min" + suffix, kDefaultLowest);
    limits.highest[m] = LimitOrDefault(file, "max" + suffix, kDefaultHighest);
  }
  const KitInfo* info = FindKit(kitIndex);
  const char* sections[2] = {info ? info->section0 : "", info ? info->section1 : ""};
  for (int m = 0; m < 2; ++m) {
    for (int r = 0; r < kRows; ++r) {
      const std::string key = r == kAllRow ? std::string("all") : "ch" + std::to_string(r);
      // A kit without sections reads nothing: every row takes the defaults.
      if (*sections[m]) {
        ReadRow(file, sections[m], key.c_str(), m, r, flags);
      } else {
        StartPositions()[m][r] = 1500;
        flags.enabled[m][r] = 0;
      }
      int& position = StartPositions()[m][r];
      // With the default limits of 800 and 2200, a start of 2300 becomes (800 + 2200) / 2 = 1500.
      if (position < limits.lowest[m] || position > limits.highest[m])
        position = (limits.lowest[m] + limits.highest[m]) / 2;
    }
  }
}

// A missing key reads as 0, so the setting is off until WriteRobotVersion2Preset stores "1"; any
// other non-zero number also counts as on.
bool RobotVersion2Preset() { return plat::ini::ReadInt(PresetFile(), "Setting", "RobV2", 0) != 0; }

void WriteRobotVersion2Preset() { plat::ini::WriteString(PresetFile(), "Setting", "RobV2", "1"); }

}  // namespace motion
