// The robot kits the editor knows, the module kinds that drive them, and the
// selection that start-up hands to the frame page.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace motion {

// Module kinds are the string numbers of their names.
namespace kind {
constexpr int kOff = 499;
constexpr int kStriderA = 500;
constexpr int kHelmsman16 = 501;
constexpr int kHelmsman32 = 502;
constexpr int kStrider8 = 503;
constexpr int kHelmsman8 = 504;
constexpr int kUnknown = 599;  // a text that names no kind
}  // namespace kind

// Kit indexes; 6 is the robot of version 2, which only start-up chooses.
namespace kit {
constexpr int kDefault = 0;
constexpr int kRobot = 3;
constexpr int kHexapod = 4;
constexpr int kMiniHexapod = 5;
constexpr int kRobotV2 = 6;
constexpr int kCount = 7;
}  // namespace kit

struct KitInfo {
  int button = 0;            // control number of its button in the preset dialog
  const char* name = "";     // shown in the dialog; also the button's text
  const char* picture = "";  // relative to the program folder
  int leftKind = kind::kStriderA;
  int rightKind = kind::kOff;
  std::vector<int> rightKinds;  // the right list's kinds; empty: every kind
  int leftIdIndex = -1;         // id entries a kit button selects (-1: unchanged)
  int rightIdIndex = -1;
  int rightIdEnabled = -1;      // 1 enabled, 0 disabled, -1 unchanged
  const char* section0 = "";    // sections of Preset.ini for module 0 and 1
  const char* section1 = "";
};

// The kit of `index` (0..6); nullptr for any other index.
const KitInfo* FindKit(int index);
// The kits that have a button, in the dialog's order (indexes 0..5).
constexpr int kKitButtons = 6;

// The first kind from 499 up to 598 whose name equals `text` without regard to
// case; kind::kUnknown when none does.
int ModuleKindOfText(const QString& text);
// The name of a kind, as the string tables give it.
QString ModuleKindText(int kindId);
// The kit's own left module kind.
int DefaultLeftModuleKind(int kitIndex);
// True when the modules are the kit's own.
bool IsStandardKit(int kitIndex, int leftKind, int rightKind);

// What start-up copies from the preset dialog into the frame page.
struct KitSelection {
  int kit = kit::kDefault;
  int leftKind = kind::kStriderA;
  int rightKind = kind::kOff;
  int standardKit = 1;
  int module0InUse = 1;
  int module1InUse = 0;
  std::uint8_t moduleId0 = 0;
  std::uint8_t moduleId1 = 0;
};

}  // namespace motion
