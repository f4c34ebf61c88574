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

int LimitOrDefault(std::uint32_t read, int defaultValue) {
  const auto value = static_cast<std::int32_t>(read);
  return value >= kLowestAccepted && value <= kHighestAccepted ? value : defaultValue;
}

std::string PresetFile() { return ProgramFolderPath(QString::fromLatin1(kKitPresetFile)).toStdString(); }

// A decimal number at the start of the text, after blanks; nullopt when there is none.
std::optional<int> LeadingNumber(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  const qsizetype start = i;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
  const qsizetype digits = i;
  long long value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = std::min<long long>(value * 10 + (text[i].unicode() - u'0'), 1LL << 31);
    ++i;
  }
  if (i == digits) return std::nullopt;
  if (text[start] == u'-') value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void ReadRow(const std::string& file, const char* section, const char* key, int module, int row,
             KitEnableFlags& flags) {
  QString value = QString::fromStdString(plat::ini::ReadString(file, section, key, "1500,0"));
  const QString position = SplitAtSeparator(value, QStringLiteral(","));
  if (auto p = LeadingNumber(position)) StartPositions()[module][row] = *p;
  if (value.isEmpty()) return;  // no comma: the flag stays as it was
  if (auto e = LeadingNumber(value)) {
    flags.enabled[module][row] = *e;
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
    limits.lowest[m] = LimitOrDefault(plat::ini::ReadInt(file, "Limitation", "min" + suffix, kDefaultLowest), kDefaultLowest);
    limits.highest[m] =
        LimitOrDefault(plat::ini::ReadInt(file, "Limitation", "max" + suffix, kDefaultHighest), kDefaultHighest);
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
      if (position < limits.lowest[m] || position > limits.highest[m])
        position = (limits.lowest[m] + limits.highest[m]) / 2;
    }
  }
}

bool RobotVersion2Preset() { return plat::ini::ReadInt(PresetFile(), "Setting", "RobV2", 0) != 0; }

void WriteRobotVersion2Preset() { plat::ini::WriteString(PresetFile(), "Setting", "RobV2", "1"); }

}  // namespace motion
